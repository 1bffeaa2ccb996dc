#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>

// What every subcommand of the golfview program shares: how it is declared, how it fails and the
// options that read the viewer's keys.
namespace golfview::tools {

// Exit statuses, the same in every subcommand.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// A subcommand as its Add function declared it: the parsed options live in `Run`, which does the
// work once the command line named it and returns the exit status.
struct Command {
    CLI::App* App = nullptr;
    std::function<int()> Run;
};

// Writes "golfview: MESSAGE" to stderr; the exit status of a failed command.
int Fail(const std::string& message);

// The footer of a command's help: how it is typically called.
void Example(CLI::App* command, const std::string& text);

// --true-shape, worded alike in every command that builds a hole.
void AddTrueShapeFlag(CLI::App* command, bool& trueShape);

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

// Why an encrypted course cannot be opened without the key and wrapped key the tool was not
// given, with how to give them; none when the course is plain or the keys are there.
std::optional<std::string> EncryptedWithoutKey(const std::string& course,
                                               const std::string& privateKeyXml,
                                               const std::string& wrappedFile);

// A script of host messages or controls, at most 4 MiB, from a regular file.
std::optional<std::string> ReadScript(const std::string& path, std::string& error);

}  // namespace golfview::tools
