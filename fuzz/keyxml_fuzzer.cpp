// The private key text: any input must give a key or a CryptoError, never a crash.
#include "platform/crypto/Crypto.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const golfview::platform::Bytes ciphertext(256, 0x5A);
    try {
        golfview::platform::RsaOaepDecrypt(
            ciphertext, std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const golfview::platform::CryptoError&) {
    }
    return 0;
}
