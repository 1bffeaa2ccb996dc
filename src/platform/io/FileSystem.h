#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Bytes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace golfview::platform {

// The message for a file that cannot be opened, with the system's reason.
std::string OpenErrorMessage(const std::string& path);

// The whole file, or a message saying why it cannot be read.
struct FileRead {
    std::optional<Bytes> Data;
    std::string Error;
};
// Folders, pipes and devices are refused unread, as is a file larger than `maxBytes`. The data
// are read into storage of the file's size plus `spare` bytes, so a parser that needs room past
// the end (simdjson's padding) can have it without a second copy.
FileRead ReadWholeFile(const std::string& path, std::uintmax_t maxBytes = UINTMAX_MAX,
                       std::size_t spare = 0);
// Why a path cannot be read as a file ("it is a folder", "it is not a regular file"); none
// for a regular file, or when the path does not exist (opening it then says why).
std::optional<std::string> NotAFileReason(const std::string& path);

// Why an image cannot be written to path, when its name promises a format other than PNG (the only
// one written): bytes of one format under another's name mislead every viewer that trusts the name.
std::optional<std::string> NotPngNameReason(const std::string& path);

// A file written as every output is: under a fresh name beside its target, renamed onto it once
// written whole, so a failed or interrupted write leaves what was there and no partial file. An
// existing name is replaced only when asked; a link there is never followed (when replacing, the
// link itself is replaced), and a folder, device or pipe is never replaced.
class FileInPlace {
public:
    FileInPlace() = default;
    FileInPlace(const FileInPlace&) = delete;
    FileInPlace& operator=(const FileInPlace&) = delete;
    // Removes the fresh file unless it was put in place.
    ~FileInPlace();

    // Checks the target and makes the fresh file with `mode`. False with the reason.
    bool Open(const std::string& target, unsigned mode, bool replace, std::string& error);
    // Appends to the fresh file; every write checked.
    bool Write(std::string_view bytes, std::string& error);
    // Flushes the fresh file to disk and renames it onto the target.
    bool Commit(std::string& error);
    // The fresh file's name, for a program that writes it by name (an encoder).
    const std::string& FreshPath() const { return _fresh; }

private:
    void Discard();
    std::string _target;
    std::string _fresh;
    int _fd = -1;
    int _slot = -1;
    bool _replace = false;
};

// Why a FileInPlace would refuse the target (it exists and `replace` is off, it is a folder or a
// device); none when it may be written. For a command that checks before its long work.
std::optional<std::string> OutputRefusal(const std::string& target, bool replace);

// All of `bytes` as the file `path`, through a FileInPlace.
bool WriteFileInPlace(const std::string& path, std::string_view bytes, unsigned mode, bool replace,
                      std::string& error);

// The mode open(2) would give a new file: 0666 less the process's umask.
unsigned NewFileMode();

// Removes every fresh file a FileInPlace holds at this moment. Only async-signal-safe calls: for
// a handler of SIGINT or SIGTERM on its way to ending the process.
void RemoveFreshFiles();

bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// The names of the regular files directly in a folder, sorted by name so that what is read
// from it does not depend on the file system's order. Empty when the folder cannot be listed.
std::vector<std::string> ListFiles(const std::string& folder);
// The names directly in a folder that are no regular file (folders, pipes, devices, links that
// lead nowhere or in a loop), sorted by name.
std::vector<std::string> ListOtherEntries(const std::string& folder);

std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace golfview::platform
