#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace golfview::platform {

// Overwrites memory in a way the compiler may not drop.
void SecureWipe(void* data, std::size_t size);

// Text that must not outlive its use: wiped when replaced or destroyed, never printed.
class SecretString {
public:
    SecretString() = default;
    explicit SecretString(std::string_view text) : _text(text) {}
    SecretString(const SecretString& other) : _text(other._text) {}
    SecretString& operator=(const SecretString& other);
    ~SecretString() { Wipe(); }

    std::string_view View() const { return _text; }
    bool Empty() const { return _text.empty(); }
    void Wipe();

private:
    std::string _text;
};

}  // namespace golfview::platform
