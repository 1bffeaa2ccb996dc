// AES-CBC decryption of a packed file: any bytes, under a key and IV taken from the input, give a
// plaintext or a CryptoError, never more plaintext than ciphertext.
#include "platform/crypto/Crypto.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 48) return 0;
    const golfview::platform::Bytes key(data, data + 32);
    const golfview::platform::Bytes iv(data + 32, data + 48);
    golfview::platform::Bytes out;
    try {
        golfview::platform::AesCbcDecryptor decryptor(key, iv);
        // In uneven steps, as files are read in buffers.
        for (std::size_t at = 48, step = 1; at < size; at += step, step = step * 3 % 4099 + 1) {
            decryptor.Update(data + at, std::min(step, size - at), out);
        }
        decryptor.Final(out);
    } catch (const golfview::platform::CryptoError&) {
    }
    if (out.size() > size - 48) std::abort();
    return 0;
}
