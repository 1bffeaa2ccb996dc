#pragma once

#include "platform/base/Bytes.h"
#include "platform/crypto/Secret.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace golfview {

// AES-CBC alone cannot tell a flipped bit: a packed course carries integrity.json, an
// HMAC-SHA256 of every one of its files keyed by a key derived (HKDF-SHA256) from the course's
// AES key, so only a holder of the key can make one that matches. Paths are relative to the
// course folder, with "/" between folders.
//
// Version 1 MACs each file's bytes alone, so files could trade places with their entries, and
// the record itself could be cut down unnoticed. Version 2 MACs each file's path, a NUL byte and
// its bytes, and carries a MAC of its own over its version and entries (with a key derived apart
// from the files' key), which `pack` prints so that a host can insist on this very record.
class CourseIntegrity {
public:
    static constexpr const char* kFileName = "integrity.json";
    // The version Write makes; Load reads 1 and 2.
    static constexpr int kVersion = 2;

    // The key of the file MACs, and the key of the record's own MAC, of a course's AES key.
    static platform::SecretBytes MacKey(const platform::Bytes& aesKey);
    static platform::SecretBytes RecordKey(const platform::Bytes& aesKey);

    struct Written {
        std::string Text;  // the record, as JSON
        std::string Mac;   // its own MAC, lower-case hex
    };
    // The record of the files under `folder` (all of them, recursively).
    static Written Write(const std::string& folder, const platform::Bytes& aesKey);

    // The record of a course folder; none when it has none. Throws std::runtime_error, naming
    // the file, when it is there but cannot be read.
    static std::shared_ptr<const CourseIntegrity> Load(const std::string& courseFolder);

    int Version() const { return _version; }
    // None when the record can be relied on: its own MAC is right (version 2) and is the one the
    // host expects, when it gave one (hex, either case); else why not, naming the record. A
    // version 1 record has no MAC of its own and so cannot be the one a host expects.
    std::optional<std::string> Untrusted(const platform::Bytes& recordKey,
                                         const std::optional<std::string>& expectedMac) const;
    // The paths of the files the record lists that are not in the folder as regular files.
    std::vector<std::string> Missing() const;
    // None when `data`, the contents of `path` (a file of the course folder), matches its entry;
    // else why not.
    std::optional<std::string> Mismatch(const std::string& path, const platform::Bytes& data,
                                        const platform::Bytes& macKey) const;

    // The record's own MAC over its version and entries.
    static std::string RecordMac(const platform::Bytes& recordKey, int version,
                                 const std::map<std::string, std::string>& macs);
    // The MAC of one file of a version 2 record, from its relative path and its bytes.
    static std::string FileMac(const platform::Bytes& macKey, std::string_view name,
                               const platform::Bytes& data);

private:
    std::string _folder;
    std::string _path;
    int _version = 1;
    std::string _mac;  // version 2: the record's own MAC, as it states it
    std::map<std::string, std::string> _macs;
};

}  // namespace golfview
