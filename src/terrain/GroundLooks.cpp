#include "terrain/GroundLooks.h"

#include "platform/base/Parallel.h"
#include "terrain/TerrainTexturing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace golfview::terrain {
namespace {

struct LayerLook {
    platform::Vector3 color;
    float grain;
    float stripes;         // contrast of the stripes across the texture, 0 for none
    float ripple;          // amplitude of a wave along the texture, 0 for none
    float tile;            // metres per texture repeat
    float checker = 0.0f;  // contrast of stripes along the texture too, a chequer of passes
    float patches = 0.0f;  // amplitude of soft patches of a few metres, 0 for none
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
// The golfer's view: each surface told apart at a glance. The green lighter than the fairway and
// mown in a fine chequer against its broad stripes, the tee a plate lighter still, the rough
// with soft patches over a long repeat (a short one would show as a grid from the tee), and the
// first cut between rough and fairway.
constexpr LayerLook kGolferLooks[8] = {
    {{0.25f, 0.41f, 0.16f}, 0.08f, 0.00f, 0.00f, 64.0f, 0.00f, 0.05f},  // rough
    {{0.35f, 0.59f, 0.23f}, 0.05f, 0.07f, 0.00f, 24.0f},                // fairway: 12 m stripes
    {{0.47f, 0.79f, 0.36f}, 0.03f, 0.04f, 0.00f, 3.0f, 0.04f},          // green: 1.5 m chequer
    {{0.91f, 0.84f, 0.63f}, 0.07f, 0.00f, 0.03f, 3.0f},                 // bunker
    {{0.15f, 0.35f, 0.60f}, 0.05f, 0.03f, 0.03f, 14.0f},                // water
    {{0.56f, 0.74f, 0.33f}, 0.03f, 0.05f, 0.00f, 2.0f, 0.05f},          // teebox: 1 m chequer
    {{0.80f, 0.73f, 0.54f}, 0.09f, 0.00f, 0.03f, 4.0f},                 // sand
    {{0.30f, 0.50f, 0.19f}, 0.06f, 0.00f, 0.00f, 9.0f},                 // first cut
};
static_assert(SplatMapIndexFirstCut + 1 == 8, "one golfer's look per splat layer");
constexpr int kLayerTextureSize = 256;
constexpr int kLineTextureSize = 128;

// Smooth noise that repeats over the texture: `cells` random values a side, blended by
// smoothstep, so the layer tiles without a seam.
class TiledNoise {
public:
    TiledNoise(int cells, std::mt19937& random) : _cells(cells) {
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (int i = 0; i < cells * cells; ++i) _values.push_back(value(random));
    }
    float At(float u, float v) const {
        const float x = u * static_cast<float>(_cells), y = v * static_cast<float>(_cells);
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
        const float tx = smooth(x - static_cast<float>(x0)),
                    ty = smooth(y - static_cast<float>(y0));
        auto value = [this](int i, int j) {
            return _values[static_cast<std::size_t>(((j % _cells) + _cells) % _cells * _cells +
                                                    ((i % _cells) + _cells) % _cells)];
        };
        const float south = value(x0, y0) + (value(x0 + 1, y0) - value(x0, y0)) * tx;
        const float north = value(x0, y0 + 1) + (value(x0 + 1, y0 + 1) - value(x0, y0 + 1)) * tx;
        return south + (north - south) * ty;
    }

private:
    int _cells;
    std::vector<float> _values;
};

template <std::size_t N>
std::shared_ptr<const platform::TerrainLayerLooks> MakeLayerLooks(const LayerLook (&kinds)[N],
                                                                  unsigned seed) {
    auto looks = std::make_shared<platform::TerrainLayerLooks>();
    platform::TextureImage& image = looks->Images;
    image.Width = image.Height = kLayerTextureSize;
    image.Layers = static_cast<int>(N);
    constexpr std::size_t kTexels = static_cast<std::size_t>(kLayerTextureSize) * kLayerTextureSize;
    image.Pixels.resize(N * kTexels * 4);
    for (const LayerLook& look : kinds) looks->Tiles.push_back(look.tile);
    // The layers are made side by side. The grain's draws run on through the layers in order, one
    // a texel, so a layer's generator skips the draws of the layers before it.
    platform::ParallelFor(static_cast<int>(N), [&](int begin, int end) {
        for (int layer = begin; layer < end; ++layer) {
            const LayerLook& look = kinds[static_cast<std::size_t>(layer)];
            std::mt19937 random(seed);
            random.discard(static_cast<unsigned long long>(layer) * kTexels);
            std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
            std::optional<TiledNoise> broad, narrow;
            if (look.patches > 0.0f) {
                std::mt19937 patchRandom(seed + static_cast<unsigned>(layer + 1));
                broad.emplace(5, patchRandom);
                narrow.emplace(13, patchRandom);
            }
            std::uint8_t* out = &image.Pixels[static_cast<std::size_t>(layer) * kTexels * 4];
            for (int y = 0; y < kLayerTextureSize; ++y) {
                for (int x = 0; x < kLayerTextureSize; ++x) {
                    const float stripe = look.stripes * (x < kLayerTextureSize / 2 ? 1.0f : -1.0f);
                    const float ripple =
                        look.ripple > 0.0f
                            ? look.ripple * std::sin(y * 0.2f + std::sin(x * 0.05f) * 3.0f)
                            : 0.0f;
                    float f = 1.0f + look.grain * noise(random) + stripe + ripple;
                    if (look.checker > 0.0f)
                        f += look.checker * (y < kLayerTextureSize / 2 ? 1.0f : -1.0f);
                    if (broad) {
                        const float u = (static_cast<float>(x) + 0.5f) / kLayerTextureSize;
                        const float v = (static_cast<float>(y) + 0.5f) / kLayerTextureSize;
                        f += look.patches * (0.7f * broad->At(u, v) + 0.3f * narrow->At(u, v));
                    }
                    for (float c : {look.color.r, look.color.g, look.color.b}) {
                        *out++ = static_cast<std::uint8_t>(std::clamp(c * f, 0.0f, 1.0f) * 255.0f +
                                                           0.5f);
                    }
                    *out++ = 255;
                }
            }
        }
    });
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
            // Clamping comes before the cast because a float outside the byte's range must not be
            // converted. The fraction is dropped: 0.85 becomes 216.
            const auto v = static_cast<std::uint8_t>(std::clamp(value(x, y), 0.0f, 1.0f) * 255.0f);
            image->Pixels.insert(image->Pixels.end(), {v, v, v, 255});
        }
    }
    return image;
}

}  // namespace

std::shared_ptr<const platform::TerrainLayerLooks> CourseLayerLooks() {
    static const std::shared_ptr<const platform::TerrainLayerLooks> looks =
        MakeLayerLooks(kLooks, 20261223);
    return looks;
}

std::shared_ptr<const platform::TerrainLayerLooks> GolferLayerLooks() {
    static const std::shared_ptr<const platform::TerrainLayerLooks> looks =
        MakeLayerLooks(kGolferLooks, 20261224);
    return looks;
}

std::shared_ptr<const platform::TextureImage> GolferRoughTexture() {
    static const std::shared_ptr<const platform::TextureImage> image = [] {
        const platform::TextureImage& layers = GolferLayerLooks()->Images;
        auto rough = std::make_shared<platform::TextureImage>();
        rough->Width = layers.Width;
        rough->Height = layers.Height;
        const std::size_t bytes = static_cast<std::size_t>(layers.Width) * layers.Height * 4;
        const auto first =
            layers.Pixels.begin() + static_cast<std::ptrdiff_t>(bytes * SplatMapIndexRough);
        rough->Pixels.assign(first, first + static_cast<std::ptrdiff_t>(bytes));
        return std::shared_ptr<const platform::TextureImage>(std::move(rough));
    }();
    return image;
}

std::shared_ptr<const platform::TextureImage> BorderTexture() {
    static const std::shared_ptr<const platform::TextureImage> image = GreyTexture([](int x, int) {
        const float u = (static_cast<float>(x) + 0.5f) / kLineTextureSize;
        // Half a sine period across the width: about 0.75 at both edges and 1.0 in the middle.
        return 0.75f + 0.25f * std::sin(u * 3.14159f);
    });
    return image;
}

std::shared_ptr<const platform::TextureImage> GravelTexture() {
    static const std::shared_ptr<const platform::TextureImage> image = [] {
        std::mt19937 random(11u);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        // Brightness stays between 0.70 and 1.0. The generator is captured by reference so that
        // successive pixels draw successive numbers.
        return GreyTexture([&](int, int) { return 0.85f + 0.15f * noise(random); });
    }();
    return image;
}

}  // namespace golfview::terrain
