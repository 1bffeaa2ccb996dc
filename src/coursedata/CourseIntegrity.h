#pragma once

#include "platform/base/Bytes.h"
#include "platform/crypto/Secret.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace golfview {

// AES-CBC alone cannot tell a flipped bit: a packed course carries integrity.json, an
// HMAC-SHA256 of every one of its files keyed by a key derived (HKDF-SHA256) from the course's
// AES key, so only a holder of the key can make one that matches. Paths are relative to the
// course folder, with "/" between folders.
class CourseIntegrity {
public:
    static constexpr const char* kFileName = "integrity.json";

    // The MAC key of a course's AES key.
    static platform::SecretBytes MacKey(const platform::Bytes& aesKey);
    // The record of the files under `folder` (all of them, recursively) as JSON text.
    static std::string Write(const std::string& folder, const platform::Bytes& macKey);

    // The record of a course folder; none when it has none. Throws std::runtime_error, naming
    // the file, when it is there but cannot be read.
    static std::shared_ptr<const CourseIntegrity> Load(const std::string& courseFolder);

    // None when `data`, the contents of `path` (a file of the course folder), matches its entry;
    // else why not.
    std::optional<std::string> Mismatch(const std::string& path, const platform::Bytes& data,
                                        const platform::Bytes& macKey) const;

private:
    std::string _folder;
    std::map<std::string, std::string> _macs;
};

}  // namespace golfview
