#pragma once

#include "platform/base/Bytes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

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

// Bytes that hold key material: wiped when destroyed or replaced.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(Bytes bytes) : _bytes(std::move(bytes)) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    SecretBytes(SecretBytes&& other) noexcept : _bytes(std::move(other._bytes)) {
        other._bytes.clear();
    }
    SecretBytes& operator=(SecretBytes&& other) noexcept {
        if (this != &other) {
            Wipe();
            _bytes = std::move(other._bytes);
            other._bytes.clear();
        }
        return *this;
    }
    ~SecretBytes() { Wipe(); }

    const Bytes& Get() const { return _bytes; }
    Bytes& Mutable() { return _bytes; }
    std::size_t Size() const { return _bytes.size(); }
    void Wipe() {
        SecureWipe(_bytes.data(), _bytes.capacity());
        _bytes.clear();
    }

private:
    Bytes _bytes;
};

}  // namespace golfview::platform
