#include "platform/io/FileSystem.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace golfview::platform {

namespace fs = std::filesystem;

std::string OpenErrorMessage(const std::string& path) {
    const int error = errno;
    return "Could not open file '" + path +
           "': " + (error != 0 ? std::strerror(error) : "unknown error");
}

std::optional<std::string> NotPngNameReason(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") return std::nullopt;
    return "cannot write " + path + ": images are written as PNG only; name the file .png";
}

std::optional<std::string> NotAFileReason(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return std::nullopt;  // opening it says why
    if (fs::is_directory(status)) return "it is a folder";
    if (!fs::is_regular_file(status)) return "it is not a regular file";
    return std::nullopt;
}

namespace {

// A limit as people write it: 64 KiB, 4 MiB.
std::string SizeText(std::uintmax_t bytes) {
    return bytes >= (std::uintmax_t{1} << 20) && bytes % (std::uintmax_t{1} << 20) == 0
               ? std::to_string(bytes >> 20) + " MiB"
               : std::to_string(bytes >> 10) + " KiB";
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::uintmax_t maxBytes, std::size_t spare) {
    FileRead result;
    // A pipe or a device in a course folder would block the read or never end.
    if (const auto reason = NotAFileReason(path)) {
        result.Error = "Could not open file '" + path + "': " + *reason;
        return result;
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > maxBytes) {
        result.Error =
            "Could not read file '" + path + "': it is larger than " + SizeText(maxBytes);
        return result;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.Error = OpenErrorMessage(path);
        return result;
    }
    Bytes data;
    // Sized once: grown a piece at a time, a large file would be copied on every doubling. (A
    // size past any sane course file is left to grow, and to fail, as it is read.)
    if (!ec && size < (std::uintmax_t{1} << 30))
        data.reserve(static_cast<std::size_t>(size) + spare);
    std::array<char, 65536> buffer{};
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        data.insert(data.end(), buffer.data(), buffer.data() + in.gcount());
        if (data.size() > maxBytes) {
            result.Error =
                "Could not read file '" + path + "': it is larger than " + SizeText(maxBytes);
            return result;
        }
    }
    if (in.bad()) {
        result.Error = "Could not read file '" + path + "'";
        return result;
    }
    result.Data = std::move(data);
    return result;
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

namespace {

// The names directly in a folder whose entry is (or is not) a regular file, sorted by name.
std::vector<std::string> ListEntries(const std::string& folder, bool regular) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code typeError;
        if (it->is_regular_file(typeError) == regular)
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> ListFiles(const std::string& folder) { return ListEntries(folder, true); }

std::vector<std::string> ListOtherEntries(const std::string& folder) {
    return ListEntries(folder, false);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace golfview::platform
