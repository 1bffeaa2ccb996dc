#pragma once

#include <cstdint>
#include <vector>

namespace golfview::platform {

// A picture a material or a terrain shows, made by the scene set-up: RGBA8, `Layers` images of
// Width x Height one after another (a terrain's splat layers), each from its first row. The
// renderer uploads it once, mipmapped and repeating, and frees it with the last reference.
struct TextureImage {
    int Width = 0;
    int Height = 0;
    int Layers = 1;
    std::vector<std::uint8_t> Pixels;
};

}  // namespace golfview::platform
