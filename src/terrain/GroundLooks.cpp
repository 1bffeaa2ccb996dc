#include "terrain/GroundLooks.h"

#include "terrain/TerrainTexturing.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace golfview::terrain {
namespace {

struct LayerLook {
    platform::Vector3 color;
    float grain;
    float stripes;  // contrast of the stripes across the texture, 0 for none
    float ripple;   // amplitude of a wave along the texture, 0 for none
    float tile;     // metres per texture repeat
};
// In splat-map layer order.
constexpr LayerLook kLooks[7] = {
    {{0.26f, 0.42f, 0.17f}, 0.10f, 0.00f, 0.00f, 9.0f},   // rough
    {{0.35f, 0.60f, 0.24f}, 0.05f, 0.07f, 0.00f, 24.0f},  // fairway: 12 m stripes
    {{0.38f, 0.70f, 0.29f}, 0.03f, 0.05f, 0.00f, 8.0f},   // green: 4 m stripes
    {{0.87f, 0.80f, 0.60f}, 0.08f, 0.00f, 0.03f, 3.0f},   // bunker
    {{0.18f, 0.38f, 0.62f}, 0.06f, 0.03f, 0.03f, 14.0f},  // water
    {{0.36f, 0.64f, 0.27f}, 0.04f, 0.06f, 0.00f, 6.0f},   // teebox
    {{0.80f, 0.73f, 0.54f}, 0.09f, 0.00f, 0.03f, 4.0f},   // sand
};
static_assert(SplatMapIndexSand + 1 == 7, "one look per splat layer");
constexpr int kLayerTextureSize = 256;
constexpr int kLineTextureSize = 128;

std::shared_ptr<const platform::TerrainLayerLooks> MakeLayerLooks() {
    auto looks = std::make_shared<platform::TerrainLayerLooks>();
    platform::TextureImage& image = looks->Images;
    image.Width = image.Height = kLayerTextureSize;
    image.Layers = 7;
    image.Pixels.reserve(static_cast<std::size_t>(7) * kLayerTextureSize * kLayerTextureSize * 4);
    std::mt19937 random(20261223);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (const LayerLook& look : kLooks) {
        looks->Tiles.push_back(look.tile);
        for (int y = 0; y < kLayerTextureSize; ++y) {
            for (int x = 0; x < kLayerTextureSize; ++x) {
                const float stripe = look.stripes * (x < kLayerTextureSize / 2 ? 1.0f : -1.0f);
                const float ripple =
                    look.ripple > 0.0f
                        ? look.ripple * std::sin(y * 0.2f + std::sin(x * 0.05f) * 3.0f)
                        : 0.0f;
                const float f = 1.0f + look.grain * noise(random) + stripe + ripple;
                for (float c : {look.color.r, look.color.g, look.color.b}) {
                    image.Pixels.push_back(
                        static_cast<std::uint8_t>(std::clamp(c * f, 0.0f, 1.0f) * 255.0f + 0.5f));
                }
                image.Pixels.push_back(255);
            }
        }
    }
    return looks;
}

// `value(x, y)` in 0..1 as grey.
template <typename Value>
std::shared_ptr<const platform::TextureImage> GreyTexture(Value value) {
    auto image = std::make_shared<platform::TextureImage>();
    image->Width = image->Height = kLineTextureSize;
    image->Pixels.reserve(static_cast<std::size_t>(kLineTextureSize) * kLineTextureSize * 4);
    for (int y = 0; y < kLineTextureSize; ++y) {
        for (int x = 0; x < kLineTextureSize; ++x) {
            const auto v = static_cast<std::uint8_t>(std::clamp(value(x, y), 0.0f, 1.0f) * 255.0f);
            image->Pixels.insert(image->Pixels.end(), {v, v, v, 255});
        }
    }
    return image;
}

}  // namespace

std::shared_ptr<const platform::TerrainLayerLooks> CourseLayerLooks() {
    static const std::shared_ptr<const platform::TerrainLayerLooks> looks = MakeLayerLooks();
    return looks;
}

std::shared_ptr<const platform::TextureImage> BorderTexture() {
    static const std::shared_ptr<const platform::TextureImage> image = GreyTexture([](int x, int) {
        const float u = (static_cast<float>(x) + 0.5f) / kLineTextureSize;
        return 0.75f + 0.25f * std::sin(u * 3.14159f);
    });
    return image;
}

std::shared_ptr<const platform::TextureImage> GravelTexture() {
    static const std::shared_ptr<const platform::TextureImage> image = [] {
        std::mt19937 random(11u);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        return GreyTexture([&](int, int) { return 0.85f + 0.15f * noise(random); });
    }();
    return image;
}

}  // namespace golfview::terrain
