/*
 * Turns RGBA8 pixels into a PNG in memory and hands the bytes to WriteFileInPlace. WriteRgbaPng
 * checks the buffer's size, puts bottom-up rows in order with FlipRows on a copy, encodes, then
 * writes. The stb encoder is compiled into this translation unit as static functions.
 */
#include "platform/render/PngWriter.h"

#include "platform/io/FileSystem.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace golfview::platform {

// Swaps rows in pairs from the outside in, through a one-row buffer. With height 5, rows 0 and 4
// swap, then 1 and 3, and row 2 stays.
void FlipRows(std::uint8_t* rgba, int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> row(stride);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = rgba + static_cast<std::size_t>(y) * stride;
        std::uint8_t* bottom = rgba + static_cast<std::size_t>(height - 1 - y) * stride;
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
}

bool WriteRgbaPng(const std::string& path, int width, int height,
                  const std::vector<std::uint8_t>& rgba, bool bottomUp, bool replace,
                  std::string& error) {
    // The signs are tested first, so the casts never see a negative size. A 2 by 2 picture needs
    // 16 bytes; a longer buffer passes and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        error = "no picture to write to " + path;
        return false;
    }
    std::vector<std::uint8_t> flipped;
    if (bottomUp) {
        // The caller's pixels are const, so the flip works on a copy.
        flipped.assign(rgba.begin(),
                       rgba.begin() + static_cast<std::ptrdiff_t>(width) * height * 4);
        FlipRows(flipped.data(), width, height);
    }
    const std::uint8_t* rows = bottomUp ? flipped.data() : rgba.data();
    // Encoded in memory, so that every write of the file is checked and the file goes into place
    // whole (stb's own file writer checks none).
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(rows, width * 4, width, height, 4, &length);
    if (png == nullptr) {
        error = "cannot encode the picture for " + path;
        return false;
    }
    const bool written = WriteFileInPlace(
        path,
        std::string_view(reinterpret_cast<const char*>(png), static_cast<std::size_t>(length)),
        NewFileMode(), replace, error);
    // stb allocates the buffer with malloc and leaves it to the caller, so it is freed whether or
    // not the write succeeded.
    std::free(png);
    return written;
}

}  // namespace golfview::platform
