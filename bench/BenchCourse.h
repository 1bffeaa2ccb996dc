#pragma once

// The benchmarks' course: 18 synthetic holes with 50,000 measured elevation points, its shapes
// and tables encrypted with AES-256 under a wrapped key, made once per run.
#include "platform/crypto/Crypto.h"

#include <filesystem>
#include <string>

namespace golfview::bench {

struct EncryptedCourse {
    std::filesystem::path plain;
    std::filesystem::path encrypted;
    platform::RsaKeyPair keys;
    std::string wrappedKey;
    std::string wrappedIV;
};

const EncryptedCourse& Course();

}  // namespace golfview::bench
