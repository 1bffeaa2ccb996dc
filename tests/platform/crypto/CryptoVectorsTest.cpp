// The course integrity record's primitives against their published test vectors.
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace golfview::platform {
namespace {

// Two digits per byte, high half first: 0x3c gives 3 and 12, so "3c", and 0x0b keeps its leading
// zero.
std::string Hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) hex += {kDigits[b >> 4], kDigits[b & 15]};
    return hex;
}

TEST(CryptoVectorsTest, HkdfSha256MatchesRfc5869CaseOne) {
    const Bytes ikm(22, 0x0b);
    std::string salt, info;
    // Built byte by byte because the salt, 00 to 0c, starts with a zero byte, at which a string
    // made from a literal would end.
    for (int i = 0; i <= 0x0c; ++i) salt += static_cast<char>(i);
    for (int i = 0xf0; i <= 0xf9; ++i) info += static_cast<char>(i);
    // 42 bytes is more than one 32-byte SHA-256 output, so the expansion must chain a second block
    // and cut it.
    EXPECT_EQ(
        Hex(HkdfSha256(ikm, salt, info, 42).Get()),
        "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
}

TEST(CryptoVectorsTest, HmacSha256MatchesRfc4231CaseTwo) {
    const std::string key = "Jefe", data = "what do ya want for nothing?";
    EXPECT_EQ(HmacSha256Hex(Bytes(key.begin(), key.end()), Bytes(data.begin(), data.end())),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

}  // namespace
}  // namespace golfview::platform
