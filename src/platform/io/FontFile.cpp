#include "platform/io/FontFile.h"

#include "platform/io/FileSystem.h"

#include <algorithm>
#include <cstddef>

namespace golfview::platform {
namespace embedded {
// Written at build time from DejaVuSans-Bold.ttf (cmake/EmbedFile.cmake).
extern const unsigned char kBuiltInFont[];
extern const std::size_t kBuiltInFontSize;
}  // namespace embedded

namespace {
// A label font is a few hundred kilobytes; a file far past that is not one.
constexpr std::uintmax_t kMaxFontBytes = 64u << 20;
}  // namespace

std::shared_ptr<const FontFile> FontFile::BuiltIn() {
    static const auto font = std::make_shared<const FontFile>(
        "the built-in DejaVu Sans Bold",
        std::span<const std::uint8_t>(embedded::kBuiltInFont, embedded::kBuiltInFontSize), nullptr,
        true);
    return font;
}

std::shared_ptr<const FontFile> FontFile::Read(const std::string& path, std::string& error) {
    FileRead read = ReadWholeFile(path, kMaxFontBytes);
    if (!read.Data) {
        error = read.Error;
        return nullptr;
    }
    // The built-in font from its file: the same pictures as without the file, and the file's
    // bytes are parsed by nothing.
    const std::span<const std::uint8_t> builtIn = BuiltIn()->Bytes();
    if (std::equal(read.Data->begin(), read.Data->end(), builtIn.begin(), builtIn.end()))
        return std::make_shared<const FontFile>(path, builtIn, nullptr, true);
    auto storage = std::make_shared<const platform::Bytes>(std::move(*read.Data));
    const std::span<const std::uint8_t> bytes(*storage);
    return std::make_shared<const FontFile>(path, bytes, std::move(storage));
}

}  // namespace golfview::platform
