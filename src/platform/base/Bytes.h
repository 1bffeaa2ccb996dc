/*
 * Defines the plain byte vector and a move-only owner for key bytes, which overwrites its buffer
 * before giving it up.
 */
#pragma once

#include "platform/crypto/Secret.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace golfview::platform {

using Bytes = std::vector<std::uint8_t>;

// Bytes that hold key material: wiped when destroyed or replaced.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(Bytes bytes) : _bytes(std::move(bytes)) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    // A moved-from object is left empty, so only one object holds the key.
    SecretBytes(SecretBytes&& other) noexcept : _bytes(std::move(other._bytes)) {
        other._bytes.clear();
    }
    SecretBytes& operator=(SecretBytes&& other) noexcept {
        if (this != &other) {
            // The old key must be overwritten before the move assignment releases its buffer.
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
        // Covers the capacity, not the size, because bytes cut off by a shrinking resize still lie
        // past the end.
        SecureWipe(_bytes.data(), _bytes.capacity());
        _bytes.clear();
    }

private:
    Bytes _bytes;
};

}  // namespace golfview::platform
