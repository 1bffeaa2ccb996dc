#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

// The viewer's keys as the commands take them: the private key's file, and the wrapped AES key
// and IV (and the integrity record's MAC) that pack printed for an encrypted course.
namespace golfview::tools {

// --private-key FILE: the viewer's private key, read by TakePrivateKey.
void AddPrivateKeyOption(CLI::App* command, std::string& file,
                         const std::string& help = "The viewer's private key (XML)");

// --wrapped FILE: the wrapped key and IV that pack printed, read by ReadWrappedKeys.
void AddWrappedOption(CLI::App* command, std::string& file,
                      const std::string& help = "The JSON that pack printed");

// The private key from the --private-key file, or from the file GOLFVIEW_PRIVATE_KEY_FILE names,
// into `into` (empty when neither names one); false, with the reason on stderr, when it cannot be
// read.
bool TakePrivateKey(const std::string& option, std::string& into);

// A key or wrapped-key file: a few kilobytes, anything else is refused unread.
std::optional<std::string> ReadKeyFile(const std::string& path);

// The wrapped key and IV of a `pack` answer; true with both empty when no file is named.
bool ReadWrappedKeys(const std::string& file, std::string& encryptedKey, std::string& encryptedIV,
                     std::string& error);
// The same, and the MAC of the course's integrity record that the answer carries (empty for an
// answer from a pack that printed none).
bool ReadWrappedKeys(const std::string& file, std::string& encryptedKey, std::string& encryptedIV,
                     std::string& integrityMac, std::string& error);

// Why an encrypted course cannot be opened without the key and wrapped key the tool was not
// given, with how to give them; none when the course is plain or the keys are there.
std::optional<std::string> EncryptedWithoutKey(const std::string& course,
                                               const std::string& privateKeyXml,
                                               const std::string& wrappedFile);

}  // namespace golfview::tools
