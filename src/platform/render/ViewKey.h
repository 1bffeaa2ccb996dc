#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace golfview::platform {

// Everything a picture is drawn from, in drawing order: values by their bytes, shared things
// (meshes, materials, terrain data, fonts) by identity. Two equal keys draw the same picture, so
// a view whose key has not changed need not be drawn again. Things are held weakly: a key never
// keeps one alive, and one that has expired matches nothing, even one made at its address.
class ViewKey {
public:
    template <typename T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        _bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Add(std::string_view text) {
        Add(text.size());
        _bytes.append(text);
    }
    void Add(const std::string& text) { Add(std::string_view(text)); }
    template <typename T>
    void Add(const std::shared_ptr<T>& thing) {
        Add(thing != nullptr);
        if (thing) _things.emplace_back(std::shared_ptr<const void>(thing));
    }
    bool operator==(const ViewKey& other) const;

private:
    std::string _bytes;
    std::vector<std::weak_ptr<const void>> _things;
};

}  // namespace golfview::platform
