/*
 * Builds the benchmarks' course on disk at the first call of Course() and hands later callers the
 * same object. The generator writes the plain files into this process's folder; shapes and tables
 * are then encrypted into a second folder under one random AES key and IV, which are wrapped with
 * a new RSA public key. The paths in the result hold until the static objects are destroyed at
 * exit.
 */
#include "BenchCourse.h"

#include "demo/CourseGenerator.h"
#include "platform/io/FileSystem.h"

#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace golfview::bench {

namespace fs = std::filesystem;

namespace {

// A folder of this process's own, so that benchmarks run at once (another worktree's, say) do
// not rewrite each other's course under a load; removed when the process ends.
struct CourseFolder {
    CourseFolder()
        : root(fs::temp_directory_path() /
               ("golfview-bench-course-" + std::to_string(::getpid()))) {
        // A killed process leaves its folder behind and process ids come round again, so leftovers
        // go first.
        fs::remove_all(root);
    }
    ~CourseFolder() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

}  // namespace

const EncryptedCourse& Course() {
    // Declared before the course, so it is constructed first and destroyed last.
    static const CourseFolder folder;
    static const EncryptedCourse course = [] {
        EncryptedCourse c;
        const fs::path& root = folder.root;
        c.plain = root / "plain";
        c.encrypted = root / "encrypted";
        demo::CourseOptions options;
        options.Holes = 18;
        options.ElevationPoints = 50'000;
        options.Seed = 1;
        demo::WriteCourse(c.plain.string(), options);
        c.keys = platform::GenerateRsaKeyPair(2048);
        // One pair serves every file, so a load can unwrap it once; 32 bytes select AES-256, 16
        // are one block.
        const platform::Bytes key = platform::RandomBytes(32);
        const platform::Bytes iv = platform::RandomBytes(16);
        c.wrappedKey = platform::Base64Encode(platform::RsaOaepEncrypt(key, c.keys.PublicPem));
        c.wrappedIV = platform::Base64Encode(platform::RsaOaepEncrypt(iv, c.keys.PublicPem));
        fs::create_directories(c.encrypted);
        for (const auto& entry : fs::directory_iterator(c.plain)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".shp" || ext == ".dbf") {
                const platform::Bytes plainBytes =
                    *platform::ReadWholeFile(entry.path().string()).Data;
                const platform::Bytes cipher = platform::AesCbcEncrypt(plainBytes, key, iv);
                std::ofstream(c.encrypted / entry.path().filename(), std::ios::binary)
                    .write(reinterpret_cast<const char*>(cipher.data()),
                           static_cast<long>(cipher.size()));
            } else if (entry.path().filename() == "elevation_data.json") {
                fs::copy_file(entry.path(), c.encrypted / entry.path().filename());
            }
        }
        return c;
    }();
    return course;
}

}  // namespace golfview::bench
