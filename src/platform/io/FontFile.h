#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace golfview::platform {

// The bytes of a TrueType font, shared by everything that draws text with it: the world's
// labels bake their distance fields from them and the screen's texts their atlas, which keeps
// pointing into them.
class FontFile {
public:
    // DejaVu Sans Bold, compiled into the library: no file is read for it.
    static std::shared_ptr<const FontFile> BuiltIn();
    // The file's bytes, or null with the reason (naming the file) in `error`. Whether they are
    // a font is for the reader that bakes them to say. A file holding exactly the built-in
    // font's bytes gives those compiled-in bytes, trusted, under the file's name.
    static std::shared_ptr<const FontFile> Read(const std::string& path, std::string& error);

    // The file's path, or a name for the built-in font.
    const std::string& Name() const { return _name; }
    std::span<const std::uint8_t> Bytes() const { return _bytes; }
    // The compiled-in bytes, known sound: the readers that check no bounds (stb_truetype) may
    // parse them. Any other bytes are parsed only by a reader built for hostile input.
    bool Trusted() const { return _trusted; }

    FontFile(std::string name, std::span<const std::uint8_t> bytes,
             std::shared_ptr<const void> storage, bool trusted = false)
        : _name(std::move(name)), _bytes(bytes), _storage(std::move(storage)), _trusted(trusted) {}

private:
    std::string _name;
    std::span<const std::uint8_t> _bytes;
    std::shared_ptr<const void> _storage;  // what _bytes point into; none for the built-in font
    bool _trusted = false;
};

}  // namespace golfview::platform
