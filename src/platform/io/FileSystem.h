#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Bytes.h"

#include <optional>
#include <string>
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
