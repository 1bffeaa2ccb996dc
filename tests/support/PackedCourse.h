#pragma once

#include "coursedata/CourseIntegrity.h"
#include "platform/crypto/Crypto.h"
#include "platform/io/FileSystem.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace golfview::testing {

inline platform::Bytes ReadBytes(const std::filesystem::path& path) {
    platform::FileRead read = platform::ReadWholeFile(path.string());
    if (!read.Data) throw std::runtime_error(read.Error);
    return *read.Data;
}

inline void WriteBytes(const std::filesystem::path& path, const platform::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Writes the integrity record of a packed folder as pack does; its own MAC.
inline std::string WriteRecord(const std::string& folder, const platform::Bytes& key) {
    const CourseIntegrity::Written record = CourseIntegrity::Write(folder, key);
    std::ofstream(std::filesystem::path(folder) / CourseIntegrity::kFileName) << record.Text;
    return record.Mac;
}

// The record packs wrote before records had a MAC of their own: each file's bytes alone.
inline void WriteVersion1Record(const std::string& folder, const platform::Bytes& key) {
    namespace fs = std::filesystem;
    const platform::SecretBytes macKey = CourseIntegrity::MacKey(key);
    nlohmann::ordered_json files = nlohmann::ordered_json::object();
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == CourseIntegrity::kFileName)
            continue;
        files[fs::relative(entry.path(), folder).generic_string()] =
            platform::HmacSha256Hex(macKey.Get(), ReadBytes(entry.path()));
    }
    std::ofstream(fs::path(folder) / CourseIntegrity::kFileName)
        << nlohmann::ordered_json{{"version", 1}, {"files", files}}.dump(1);
}

// A plain course folder packed into `packed` as `golfview pack` packs it, with a key and IV the
// test chose: layer files encrypted, elevation and .prj files copied, the record written. The
// record's own MAC.
inline std::string PackCourse(const std::string& plain, const std::string& packed,
                              const platform::Bytes& key, const platform::Bytes& iv) {
    namespace fs = std::filesystem;
    fs::create_directories(packed);
    for (const std::string& name : platform::ListFiles(plain)) {
        const fs::path from = fs::path(plain) / name;
        const std::string ext = from.extension().string();
        if (ext == ".shp" || ext == ".dbf") {
            WriteBytes(fs::path(packed) / name, platform::AesCbcEncrypt(ReadBytes(from), key, iv));
        } else if (ext == ".prj" || name == "elevation_data.json") {
            fs::copy_file(from, fs::path(packed) / name);
        }
    }
    return WriteRecord(packed, key);
}

}  // namespace golfview::testing
