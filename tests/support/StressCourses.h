/*
 * Builds three on-disk course folders and the key strings that go with them, for tests that load,
 * decrypt and reject courses. The plain course is written first because the encrypted folder is
 * made from its file list, one file at a time, under the same names.
 */
#pragma once

#include "demo/CourseGenerator.h"
#include "demo/LifecycleStress.h"
#include "platform/crypto/Crypto.h"
#include "platform/io/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace golfview::testing {

// A small plain course, the same encrypted for a fresh key pair (the key also wrapped for a
// second pair, as a wrong key), and a folder of files that are no course, under `root`.
inline demo::StressCourses MakeStressCourses(const std::string& root) {
    namespace fs = std::filesystem;
    demo::StressCourses courses;
    courses.Plain = (fs::path(root) / "plain").string();
    courses.Encrypted = (fs::path(root) / "encrypted").string();
    courses.Foreign = (fs::path(root) / "foreign").string();
    demo::CourseOptions options;
    options.Holes = 3;
    options.ElevationPoints = 800;
    options.Seed = 9;
    demo::WriteCourse(courses.Plain, options);

    const platform::RsaKeyPair pair = platform::GenerateRsaKeyPair();
    const platform::RsaKeyPair other = platform::GenerateRsaKeyPair();
    // 32 bytes select AES-256 and 16 match its block size; the one pair serves every encrypted
    // file.
    const platform::Bytes key = platform::RandomBytes(32);
    const platform::Bytes iv = platform::RandomBytes(16);
    // Copied into a string of its own, since the key pair ends with this function.
    courses.PrivateKeyXml = std::string(pair.PrivateXml.View());
    courses.EncryptedKey = platform::Base64Encode(platform::RsaOaepEncrypt(key, pair.PublicPem));
    courses.EncryptedIV = platform::Base64Encode(platform::RsaOaepEncrypt(iv, pair.PublicPem));
    // The same AES key under the second public key, so the private key handed out above cannot
    // unwrap it.
    courses.OtherKey = platform::Base64Encode(platform::RsaOaepEncrypt(key, other.PublicPem));
    fs::create_directories(courses.Encrypted);
    for (const std::string& name : platform::ListFiles(courses.Plain)) {
        const fs::path from = fs::path(courses.Plain) / name;
        const fs::path to = fs::path(courses.Encrypted) / name;
        // Just the geometry and attribute tables are encrypted; other files stay readable.
        if (from.extension() == ".shp" || from.extension() == ".dbf") {
            const platform::Bytes cipher =
                platform::AesCbcEncrypt(*platform::ReadWholeFile(from.string()).Data, key, iv);
            std::ofstream(to, std::ios::binary)
                .write(reinterpret_cast<const char*>(cipher.data()),
                       static_cast<std::streamsize>(cipher.size()));
        } else {
            // Throws if the target exists, so root must not hold an earlier run's encrypted
            // folder.
            fs::copy_file(from, to);
        }
    }
    fs::create_directories(courses.Foreign);
    for (int i = 0; i < 5; ++i)
        std::ofstream(fs::path(courses.Foreign) / ("note" + std::to_string(i) + ".txt")) << i;
    // Plain text behind a shapefile extension: a check by extension alone would accept it.
    std::ofstream(fs::path(courses.Foreign) / "perimeter.shp") << "not a shapefile at all";
    return courses;
}

}  // namespace golfview::testing
