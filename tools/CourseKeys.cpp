/*
 * Brings the private key and the wrapped AES key and IV from files into strings for the commands,
 * and explains what is lacking when an encrypted course is opened without them. All key files are
 * read through one size limit. TakePrivateKey reports its own errors, while the ReadWrappedKeys
 * overloads hand the reason back for the caller to report.
 */
#include "CourseKeys.h"

#include "CommandLine.h"
#include "coursedata/CourseFolder.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Json.h"

#include <algorithm>
#include <cstdlib>

namespace golfview::tools {
namespace {

constexpr std::uintmax_t kMaxKeyBytes = 64 * 1024;

// There are three outcomes: no value with `error` set when a named file cannot be read, an empty
// string when no file is named, and otherwise the key's text. The option goes before the
// environment variable.
std::optional<std::string> ReadPrivateKey(const std::string& option, std::string& error) {
    std::string path = option;
    if (path.empty()) {
        if (const char* env = std::getenv("GOLFVIEW_PRIVATE_KEY_FILE")) path = env;
    }
    if (path.empty()) return std::string();
    // A key is a few kilobytes: a device, a pipe, a folder or a huge file is refused unread.
    platform::FileRead read = platform::ReadWholeFile(path, kMaxKeyBytes);
    if (!read.Data) {
        error = "cannot read the private key file " + path + ": " + read.Error;
        return std::nullopt;
    }
    // Noted only after a successful read, so that a later key mismatch reported through Fail can
    // name this file.
    NameKeyFile(path);
    std::string key(read.Data->begin(), read.Data->end());
    // Must follow the copy above, or the returned key would consist of zeros.
    std::fill(read.Data->begin(), read.Data->end(), 0);
    return key;
}

}  // namespace

void AddPrivateKeyOption(CLI::App* command, std::string& file, const std::string& help) {
    command->add_option("--private-key", file, help);
}

void AddWrappedOption(CLI::App* command, std::string& file, const std::string& help) {
    command->add_option("--wrapped", file, help);
}

// On failure the message is already printed and `into` is untouched, so the caller only has to
// return its status.
bool TakePrivateKey(const std::string& option, std::string& into) {
    std::string error;
    auto key = ReadPrivateKey(option, error);
    if (!key) {
        Fail(error);
        return false;
    }
    into = std::move(*key);
    return true;
}

std::optional<std::string> ReadKeyFile(const std::string& path) {
    platform::FileRead read = platform::ReadWholeFile(path, kMaxKeyBytes);
    if (!read.Data) return std::nullopt;
    return std::string(read.Data->begin(), read.Data->end());
}

bool ReadWrappedKeys(const std::string& file, std::string& encryptedKey, std::string& encryptedIV,
                     std::string& error) {
    // For callers that have no use for the MAC; it is read and checked all the same.
    std::string integrityMac;
    return ReadWrappedKeys(file, encryptedKey, encryptedIV, integrityMac, error);
}

bool ReadWrappedKeys(const std::string& file, std::string& encryptedKey, std::string& encryptedIV,
                     std::string& integrityMac, std::string& error) {
    // Without a file the outputs stay as the caller passed them, so they should come in empty.
    if (file.empty()) return true;
    const auto text = ReadKeyFile(file);
    if (!text) {
        error = "cannot read " + file;
        return false;
    }
    try {
        const auto wrapped = platform::ParseJson(*text);
        const auto* key = platform::FindMember(wrapped, "EncryptedKey");
        const auto* iv = platform::FindMember(wrapped, "EncryptedIV");
        if (!key || !iv || !key->is_string() || !iv->is_string()) {
            error = file + " does not hold EncryptedKey and EncryptedIV texts";
            return false;
        }
        const auto* mac = platform::FindMember(wrapped, "IntegrityMAC");
        // A missing MAC is accepted and gives an empty text; one that is present but not a string
        // refuses the whole file.
        if (mac && !mac->is_string()) {
            error = file + ": its IntegrityMAC is not a text";
            return false;
        }
        // The outputs are assigned after all checks, so a refused file leaves none of them half
        // filled.
        encryptedKey = key->get<std::string>();
        encryptedIV = iv->get<std::string>();
        integrityMac = mac ? mac->get<std::string>() : std::string();
        return true;
    } catch (const platform::JsonError& e) {
        error = file + ": " + e.what();
        return false;
    }
}

std::optional<std::string> EncryptedWithoutKey(const std::string& course,
                                               const std::string& privateKeyXml,
                                               const std::string& wrappedFile) {
    // One of the two is not enough: with only the key or only the wrapped file, an encrypted
    // course still gets the message.
    if (!privateKeyXml.empty() && !wrappedFile.empty()) return std::nullopt;
    if (!LooksEncrypted(course)) return std::nullopt;
    return "the course in " + course +
           " is encrypted: give the viewer's private key (--private-key KEY.xml, or the file "
           "GOLFVIEW_PRIVATE_KEY_FILE names) and the key and IV pack printed (--wrapped "
           "WRAPPED.json)";
}

}  // namespace golfview::tools
