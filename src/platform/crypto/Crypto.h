#pragma once

#include "platform/base/Bytes.h"
#include "platform/crypto/Secret.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace golfview::platform {

// A cryptographic operation failed. Messages never hold key material.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not strict base64: white space is skipped, the length must be a multiple of
// four and '=' may only end it.
class Base64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Bytes Base64Decode(std::string_view text);
std::string Base64Encode(const std::uint8_t* data, std::size_t size);
inline std::string Base64Encode(const Bytes& bytes) {
    return Base64Encode(bytes.data(), bytes.size());
}

// RSAES-OAEP (SHA-1, MGF1 with SHA-1, empty label) with the private key given in the XML
// key-value form (Modulus, Exponent, P, Q, DP, DQ, InverseQ, D as base64). Throws CryptoError.
SecretBytes RsaOaepDecrypt(const Bytes& ciphertext, std::string_view keyXml);

// The number of RSA private-key operations run in this process so far.
std::uint64_t RsaPrivateOperationCount();

// Decrypts AES-CBC with PKCS #7 padding, the variant chosen by the key length (16, 24 or 32
// bytes), reading `readChunk` bytes at a time. Plaintext is appended to `out` as it is
// produced, so after a failure `out` holds what was decrypted before it. Throws CryptoError.
class AesCbcDecryptor {
public:
    AesCbcDecryptor(const Bytes& key, const Bytes& iv);
    ~AesCbcDecryptor();
    AesCbcDecryptor(const AesCbcDecryptor&) = delete;
    AesCbcDecryptor& operator=(const AesCbcDecryptor&) = delete;

    void Update(const std::uint8_t* data, std::size_t size, Bytes& out);
    // Verifies and removes the padding of the last block.
    void Final(Bytes& out);

    // The whole ciphertext at once: one update over the buffer and the final block, so the
    // cipher runs at the library's bulk pace. `out` (room for `size` bytes) may be `data`
    // itself. Returns the plaintext's length; on a failure `decrypted` is the length of the
    // plaintext before it.
    std::size_t DecryptWhole(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                             std::size_t& decrypted);

private:
    void* _context;
};

// For tools and tests: a fresh 2048-bit (or other) key pair, the private half in the XML form,
// the public half as PEM; RSA-OAEP SHA-1 encryption with a PEM public key; AES-CBC encryption.
struct RsaKeyPair {
    SecretString PrivateXml;
    std::string PublicPem;
};
RsaKeyPair GenerateRsaKeyPair(int bits = 2048);
Bytes RsaOaepEncrypt(const Bytes& plaintext, std::string_view publicPem);
Bytes AesCbcEncrypt(const Bytes& plaintext, const Bytes& key, const Bytes& iv);
Bytes RandomBytes(std::size_t count);

// HKDF with SHA-256 (RFC 5869): `length` bytes derived from `key` with a salt and an info text.
SecretBytes HkdfSha256(const Bytes& key, std::string_view salt, std::string_view info,
                       std::size_t length);
// HMAC-SHA256 of `data`, as lower-case hex.
std::string HmacSha256Hex(const Bytes& key, const std::uint8_t* data, std::size_t size);
inline std::string HmacSha256Hex(const Bytes& key, const Bytes& data) {
    return HmacSha256Hex(key, data.data(), data.size());
}

}  // namespace golfview::platform
