/*
 * Makes and checks a record that maps each file of a course folder to a keyed hash of its
 * contents. Write produces the text, Load reads it back, and Mismatch compares one file's bytes
 * with its entry. Both sides need the key from MacKey and name files through Relative, so a change
 * to either makes existing records fail.
 */
#include "coursedata/CourseIntegrity.h"

#include "platform/crypto/Crypto.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Json.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace golfview {
namespace {

namespace fs = std::filesystem;

// Works on the text of the paths alone, without the disk: "course/./front/h1.shp" under "course"
// gives "front/h1.shp".
std::string Relative(const std::string& path, const std::string& folder) {
    return fs::path(path)
        .lexically_normal()
        .lexically_relative(fs::path(folder).lexically_normal())
        .generic_string();
}

}  // namespace

// The hash gets a key of its own instead of the AES key. The two labels are part of the derivation
// and must stay as they are for old records to match.
platform::SecretBytes CourseIntegrity::MacKey(const platform::Bytes& aesKey) {
    return platform::HkdfSha256(aesKey, "golfview", "course integrity", 32);
}

std::string CourseIntegrity::Write(const std::string& folder, const platform::Bytes& macKey) {
    nlohmann::ordered_json files = nlohmann::ordered_json::object();
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The record cannot hold a hash of itself, so it is left out.
        if (entry.is_regular_file() && entry.path().filename() != kFileName)
            paths.push_back(entry.path());
    }
    // Directory order is unspecified and the ordered JSON keeps insertion order, so sorting makes
    // the same files give the same text.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        platform::FileRead read = platform::ReadWholeFile(path.string());
        if (!read.Data) throw std::runtime_error(read.Error);
        files[Relative(path.string(), folder)] = platform::HmacSha256Hex(macKey, *read.Data);
    }
    return nlohmann::ordered_json{
        {"version", 1}, {"mac", "HMAC-SHA256, key HKDF-SHA256 of the AES key"}, {"files", files}}
        .dump(1);
}

std::shared_ptr<const CourseIntegrity> CourseIntegrity::Load(const std::string& courseFolder) {
    const std::string path = platform::JoinPath(courseFolder, kFileName);
    // Does not follow links, so a broken link counts as a record that is there and goes on to the
    // read instead of passing as none.
    if (!fs::exists(fs::symlink_status(path))) return nullptr;
    platform::FileRead read = platform::ReadWholeFile(path, 4 * 1024 * 1024);
    if (!read.Data) throw std::runtime_error(read.Error);
    auto record = std::make_shared<CourseIntegrity>();
    record->_folder = courseFolder;
    try {
        const auto json =
            platform::ParseJson(std::string(read.Data->begin(), read.Data->end()), 100000);
        const auto* files = platform::FindMember(json, "files");
        if (files == nullptr || !files->is_object()) throw platform::JsonError("no files object");
        for (const auto& [name, mac] : files->items()) {
            if (!mac.is_string())
                throw platform::JsonError("the entry of " + name + " is not a text");
            record->_macs.emplace(name, mac.get<std::string>());
        }
    } catch (const platform::JsonError& e) {
        throw std::runtime_error("The integrity record " + path + " cannot be read: " + e.what());
    }
    return record;
}

std::optional<std::string> CourseIntegrity::Mismatch(const std::string& path,
                                                     const platform::Bytes& data,
                                                     const platform::Bytes& macKey) const {
    const auto it = _macs.find(Relative(path, _folder));
    // A file without an entry is a mismatch too, so one added after the record was made is
    // refused.
    if (it == _macs.end()) return path + " is not in the course's " + kFileName;
    if (it->second != platform::HmacSha256Hex(macKey, data)) {
        return path + " does not match the course's " + kFileName + ": it was changed or damaged";
    }
    return std::nullopt;
}

}  // namespace golfview
