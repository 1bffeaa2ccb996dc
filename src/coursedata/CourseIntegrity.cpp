/*
 * Makes the integrity record of a packed course and checks a course against one. Write walks a
 * folder, computes a MAC for each file but the record, and puts them out as JSON; Load turns such
 * JSON back into an object that the checks then use. Both file MACs and the record's own MAC start
 * from the course's AES key, through two separately derived keys. Untrusted belongs before Missing
 * and Mismatch, since those two take the entries as they stand. A record that cannot be read
 * throws, while a check that fails returns its reason as text.
 */
#include "coursedata/CourseIntegrity.h"

#include "platform/crypto/Crypto.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Json.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace golfview {
namespace {

namespace fs = std::filesystem;

// SHA-256 gives 32 bytes, and each takes two hex digits: 32 * 2 = 64.
constexpr std::size_t kMacHexLength = 64;

// Works on the text of the paths alone, so links are not resolved: "c/back/../front/h1.shp" under
// "c" gives "front/h1.shp". Write and Mismatch both name files through it, which is what makes a
// file's name at checking equal its key in the record.
std::string Relative(const std::string& path, const std::string& folder) {
    return fs::path(path)
        .lexically_normal()
        .lexically_relative(fs::path(folder).lexically_normal())
        .generic_string();
}

// Upper-case digits are refused, because SameMac compares character by character with MACs in
// lower case.
bool IsMacHex(std::string_view text) {
    return text.size() == kMacHexLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Equal texts, in a time that does not tell how much of them agrees.
bool SameMac(std::string_view a, std::string_view b) {
    // Version 1 entries are not checked for their form on loading, so one of the wrong length ends
    // here as a plain mismatch.
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    // The differing bits are gathered with OR, so the loop runs to the end even after a difference
    // is found.
    for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

}  // namespace

// Differs from RecordKey only in its label, which is enough for HKDF to give an unrelated key.
// Changing a label or the length would make existing records stop matching.
platform::SecretBytes CourseIntegrity::MacKey(const platform::Bytes& aesKey) {
    return platform::HkdfSha256(aesKey, "golfview", "course integrity", 32);
}

platform::SecretBytes CourseIntegrity::RecordKey(const platform::Bytes& aesKey) {
    return platform::HkdfSha256(aesKey, "golfview", "course integrity record", 32);
}

std::string CourseIntegrity::FileMac(const platform::Bytes& macKey, std::string_view name,
                                     const platform::Bytes& data) {
    // A path holds no NUL, so the name ends where the bytes begin.
    platform::Bytes message;
    // Without the separator "ab" with the bytes "c" and "a" with the bytes "bc" would both be
    // "abc"; with it they stay apart.
    message.reserve(name.size() + 1 + data.size());
    message.insert(message.end(), name.begin(), name.end());
    message.push_back(0);
    message.insert(message.end(), data.begin(), data.end());
    return platform::HmacSha256Hex(macKey, message);
}

std::string CourseIntegrity::RecordMac(const platform::Bytes& recordKey, int version,
                                       const std::map<std::string, std::string>& macs) {
    // Each entry as path, NUL, MAC, newline: the MACs are of fixed length, so no two records
    // give the same text.
    std::string text = fmt::format("golfview {} version {}\n", kFileName, version);
    // The map iterates in name order, so the MAC does not depend on the order of the entries in
    // the JSON or of the files on disk.
    for (const auto& [name, mac] : macs) {
        text += name;
        text += '\0';
        text += mac;
        text += '\n';
    }
    // The length is passed along because the text holds NUL bytes, at which a C string would end.
    return platform::HmacSha256Hex(recordKey, reinterpret_cast<const std::uint8_t*>(text.data()),
                                   text.size());
}

CourseIntegrity::Written CourseIntegrity::Write(const std::string& folder,
                                                const platform::Bytes& aesKey) {
    const platform::SecretBytes macKey = MacKey(aesKey);
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The record cannot hold a MAC of itself. Only the file name is compared, so a file of
        // that name in a subfolder is left out too.
        if (entry.is_regular_file() && entry.path().filename() != kFileName)
            paths.push_back(entry.path());
    }
    std::map<std::string, std::string> macs;
    for (const fs::path& path : paths) {
        platform::FileRead read = platform::ReadWholeFile(path.string());
        // One unreadable file fails the whole record, rather than leaving it out of the list
        // unnoticed.
        if (!read.Data) throw std::runtime_error(read.Error);
        const std::string name = Relative(path.string(), folder);
        macs[name] = FileMac(macKey.Get(), name, *read.Data);
    }
    Written written;
    written.Mac = RecordMac(RecordKey(aesKey).Get(), kVersion, macs);
    // The ordered JSON keeps the order of insertion, so the files are written sorted by path.
    nlohmann::ordered_json files = nlohmann::ordered_json::object();
    for (const auto& [name, mac] : macs) files[name] = mac;
    written.Text = nlohmann::ordered_json{
        {"version", kVersion},
        {"mac",
         "HMAC-SHA256 of each file's path, a NUL byte and its bytes; recordMac of the version "
         "and the entries; keys HKDF-SHA256 of the AES key"},
        {"files", files},
        {"recordMac",
         written.Mac}}.dump(1);
    return written;
}

std::shared_ptr<const CourseIntegrity> CourseIntegrity::Load(const std::string& courseFolder) {
    const std::string path = platform::JoinPath(courseFolder, kFileName);
    // symlink_status does not follow a link, so a broken link counts as present and goes on to the
    // read below, instead of passing for a course without a record.
    if (!fs::exists(fs::symlink_status(path))) return nullptr;
    platform::FileRead read = platform::ReadWholeFile(path, 4 * 1024 * 1024);
    if (!read.Data) throw std::runtime_error(read.Error);
    auto record = std::make_shared<CourseIntegrity>();
    record->_folder = courseFolder;
    record->_path = path;
    try {
        const auto json =
            platform::ParseJson(std::string(read.Data->begin(), read.Data->end()), 100000);
        if (!json.is_object()) throw platform::JsonError("it is no JSON object");
        // Records from before versions were told apart carry version 1 or none.
        if (const auto* version = platform::FindMember(json, "version")) {
            if (!version->is_number_integer())
                throw platform::JsonError("its version is not a whole number");
            // Read as 64 bits and checked before it is narrowed: 4294967298 would become 2 in 32
            // bits.
            const auto number = version->get<std::int64_t>();
            if (number != 1 && number != 2) {
                throw platform::JsonError(fmt::format(
                    "it is of version {}, and this viewer reads versions 1 and 2", number));
            }
            record->_version = static_cast<int>(number);
        }
        const auto* files = platform::FindMember(json, "files");
        if (files == nullptr || !files->is_object()) throw platform::JsonError("no files object");
        for (const auto& [name, mac] : files->items()) {
            if (!mac.is_string())
                throw platform::JsonError("the entry of " + name + " is not a text");
            if (record->_version >= 2 && !IsMacHex(mac.get<std::string>()))
                throw platform::JsonError("the entry of " + name + " is no MAC");
            record->_macs.emplace(name, mac.get<std::string>());
        }
        if (record->_version >= 2) {
            const auto* own = platform::FindMember(json, "recordMac");
            if (own == nullptr || !own->is_string() || !IsMacHex(own->get<std::string>()))
                throw platform::JsonError("it has no recordMac");
            record->_mac = own->get<std::string>();
        }
    } catch (const platform::JsonError& e) {
        throw std::runtime_error("The integrity record " + path + " cannot be read: " + e.what());
    }
    return record;
}

std::optional<std::string> CourseIntegrity::Untrusted(
    const platform::Bytes& recordKey, const std::optional<std::string>& expectedMac) const {
    if (_version < 2) {
        if (!expectedMac) return std::nullopt;
        return _path +
               " is a version 1 record, which has no MAC of its own to match the IntegrityMAC "
               "given: the course is refused";
    }
    // This comes before the host's MAC is looked at: _mac is only what the record states until
    // recomputing it shows that the entries belong to it.
    if (!SameMac(RecordMac(recordKey, _version, _macs), _mac)) {
        return _path +
               " does not match its own MAC: it was changed or damaged, or it is not this key's";
    }
    if (expectedMac && !SameMac(Lower(*expectedMac), _mac)) {
        return _path +
               " is not the record the IntegrityMAC given names: it is stale or was replaced";
    }
    return std::nullopt;
}

// Goes from the entries to the disk only; a file on disk without an entry is met in Mismatch, once
// its contents are read.
std::vector<std::string> CourseIntegrity::Missing() const {
    std::vector<std::string> missing;
    for (const auto& [name, mac] : _macs) {
        const std::string path = (fs::path(_folder) / fs::path(name)).string();
        if (!platform::IsRegularFile(path)) missing.push_back(path);
    }
    return missing;
}

std::optional<std::string> CourseIntegrity::Mismatch(const std::string& path,
                                                     const platform::Bytes& data,
                                                     const platform::Bytes& macKey) const {
    // The path has to be built on the folder as it was given to Load. An absolute path against a
    // relative folder gives an empty name, which is then reported as not in the record.
    const std::string name = Relative(path, _folder);
    const auto it = _macs.find(name);
    if (it == _macs.end()) return path + " is not in the course's " + kFileName;
    const std::string mac =
        _version >= 2 ? FileMac(macKey, name, data) : platform::HmacSha256Hex(macKey, data);
    if (!SameMac(it->second, mac)) {
        return path + " does not match the course's " + kFileName + ": it was changed or damaged";
    }
    return std::nullopt;
}

}  // namespace golfview
