/*
 * Fills a terrain's splat map, the per-texel weights of its ground layers, either from a
 * colour-coded picture or from the shape of the ground. In the picture path, ApplyTextureForLayer
 * aims a camera at the terrain, waits for the frame to end and passes the pixels to
 * ApplyTerrainTexture. SetTerrainBunkerHeight reads the finished weights back to lower the height
 * grid, so it depends on the painting being done first. PaintByHeightAndSteepness is the separate
 * path used by AssignSplatMap, and it discards whatever weights were there.
 */
#include "terrain/TerrainTexturing.h"

#include "platform/base/Parallel.h"
#include "platform/engine/SceneObject.h"
#include "terrain/TerrainHeightMap.h"

#include <algorithm>
#include <cmath>

namespace golfview::terrain {

// Has to precede the decoding of a picture: black pixels there leave a texel untouched, so what
// shows through is the layer written here.
void ApplyTerrainBaseTexture(platform::TerrainData& terrainData, bool isDesert) {
    terrainData.FillSplat(isDesert ? SplatMapIndexSand : SplatMapIndexRough);
}

void ApplyTerrainTexture(platform::TerrainData& terrainData,
                         const platform::RenderTexture* layerTexture, int textureIndex,
                         bool isDesert) {
    const int a = terrainData.AlphamapResolution();
    const int layers = terrainData.AlphamapLayers();
    const bool haveImage =
        layerTexture != nullptr && layerTexture->Width > 0 && layerTexture->Height > 0 &&
        layerTexture->Pixels.size() >= static_cast<std::size_t>(layerTexture->Width) *
                                           static_cast<std::size_t>(layerTexture->Height) * 4;
    // Seven layers are the least that hold the highest index written below, sand at 6.
    if (!haveImage || layers < 7) return;
    const int w = layerTexture->Width;
    const int h = layerTexture->Height;
    const platform::Vector3 size = terrainData.Size;
    // The picture spans the longer side of the terrain, so the shorter side fills only a centred
    // strip of it. For a terrain 100 m by 200 m in x and z, dx is 0.5, and a square picture 1024
    // pixels wide is read from column 256 up to about 768.
    const float dz = size.x > size.z ? (size.x - size.z) / size.x : 0.0f;
    const float dx = size.z > size.x ? (size.z - size.x) / size.z : 0.0f;
    const int base = isDesert ? SplatMapIndexSand : SplatMapIndexRough;
    // A texel's picture column depends on its column alone, its picture row on its row alone.
    std::vector<int> columns(static_cast<std::size_t>(a));
    for (int u = 0; u < a; ++u) {
        const float fu = static_cast<float>(u) / static_cast<float>(a);
        // Rounding can reach one past the end: with dx 0, texel 2047 of 2048 in a 1024-pixel
        // square picture gives 1023.5, which rounds to 1024 and is clamped to 1023.
        columns[static_cast<std::size_t>(u)] = std::clamp(
            Nearest(fu * (1 - dx) * static_cast<float>(h) + dx * 0.5f * static_cast<float>(w)), 0,
            w - 1);
    }
    // Each splat row reads one row of the picture and writes only itself.
    terrainData.EditSplatRows([&](int v, std::uint8_t* row) {
        const float fv = static_cast<float>(v) / static_cast<float>(a);
        const int iy = std::clamp(
            Nearest(fv * (1 - dz) * static_cast<float>(w) + dz * 0.5f * static_cast<float>(h)), 0,
            h - 1);
        const std::uint8_t* line = &layerTexture->Pixels[static_cast<std::size_t>(iy) * w * 4];
        for (int u = 0; u < a; ++u) {
            const std::uint8_t* pixel =
                line + static_cast<std::size_t>(columns[static_cast<std::size_t>(u)]) * 4;
            // The weights take the picture's bytes as they are: both count in 1/255 steps.
            const std::uint8_t r = pixel[0];
            const std::uint8_t g = pixel[1];
            const std::uint8_t b = pixel[2];
            if (r == 0 && g == 0 && b == 0) continue;
            // Layers are packed four to a plane, and the row buffer holds its planes one after
            // another. Layer 6 is channel 2 of plane 1, so with a = 512 and u = 10 its byte is
            // (512 + 10) * 4 + 2 = 2090.
            auto texel = [&](int layer) -> std::uint8_t& {
                return row[(static_cast<std::size_t>(layer / 4) * a + u) * 4 +
                           static_cast<std::size_t>(layer % 4)];
            };
            // Weights left by an earlier picture are cleared here; the base weight is kept for the
            // branches below to settle.
            for (int l = 0; l < layers; ++l) {
                if (l != base) texel(l) = 0;
            }
            if (textureIndex != 0) continue;
            // The order matters, because a channel counts as soon as it is above zero: three
            // channels are tested before two, and two before one. Red with green has no branch of
            // its own and is taken as green.
            if (r > 0 && g > 0 && b > 0) {
                // White selects whichever of rough and sand is not the base.
                texel(isDesert ? SplatMapIndexRough : SplatMapIndexSand) = 255;
                texel(base) = 0;
            } else if (g > 0 && b > 0) {
                texel(SplatMapIndexTeebox) = 255;
                texel(base) = 0;
            } else if (r > 0 && b > 0) {
                texel(SplatMapIndexWater) = 255;
                texel(base) = 0;
            } else if (b > 0) {
                // The channel's strength becomes a blend that still totals 255: blue 200 gives
                // bunker 200 and rough 55. In desert mode the base is sand, which must be cleared
                // to keep that total.
                texel(SplatMapIndexBunker) = b;
                texel(SplatMapIndexRough) = static_cast<std::uint8_t>(255 - b);
                if (isDesert) texel(SplatMapIndexSand) = 0;
            } else if (g > 0) {
                // Green fades into fairway rather than rough, so the base is cleared in both
                // modes.
                texel(SplatMapIndexGreen) = g;
                texel(SplatMapIndexFairway) = static_cast<std::uint8_t>(255 - g);
                texel(base) = 0;
            } else {
                texel(SplatMapIndexFairway) = r;
                texel(SplatMapIndexRough) = static_cast<std::uint8_t>(255 - r);
                if (isDesert) texel(SplatMapIndexSand) = 0;
            }
        }
    });
}

// A coroutine that takes its arguments by reference and suspends once, so the terrain, the layer
// data and the camera must all outlive the wait. Without a camera it ends at once and changes
// nothing.
platform::Routine ApplyTextureForLayer(platform::Terrain& terrain, TerrainLayerInfo& data,
                                       int index, bool isDesert) {
    platform::SceneObject* cameraObject = data.RenderCamera.Get();
    platform::Camera* camera =
        cameraObject ? cameraObject->GetComponent<platform::Camera>() : nullptr;
    if (camera == nullptr) co_return;
    const platform::Vector3 size = terrain.Data->Size;
    const float m = std::max(size.x, size.z);
    camera->Orthographic = true;
    camera->OrthographicSize = m * 0.5f;
    // The camera stands half the longer side above the terrain's base, so the extra 10 m carries
    // the view below that base. For 300 m by 500 m it stands at 250 m with a far clip of 260 m.
    // Its orientation is not set here.
    camera->FarClip = m * 0.5f + 10.0f;
    cameraObject->GetTransform().SetPosition(
        terrain.Owner().GetTransform().Position() +
        platform::Vector3(size.x * 0.5f, m * 0.5f, size.z * 0.5f));
    camera->SetEnabled(true);
    // The camera has to be enabled before this wait and the picture read after it, or the pixels
    // would not show this frame's view.
    co_await platform::WaitForEndOfFrame{};
    ApplyTerrainTexture(*terrain.Data, data.RenderTexture.get(), index, isDesert);
    // Swapping with an empty vector gives the memory back, which clear() would not. Until the
    // pixels are filled again, ApplyTerrainTexture finds no picture and returns.
    if (data.RenderTexture && !data.KeepPicture)
        std::vector<std::uint8_t>().swap(data.RenderTexture->Pixels);
    camera->SetEnabled(false);
}

// Works on a copy of the heights and stores it in one go at the end. The drop is relative to the
// present heights, so a second call lowers the bunkers again.
void SetTerrainBunkerHeight(platform::TerrainData& terrainData, int bunkerSplatIndex) {
    const int res = terrainData.HeightmapResolution();
    const int a = terrainData.AlphamapResolution();
    if (bunkerSplatIndex < 0 || bunkerSplatIndex >= terrainData.AlphamapLayers()) return;
    std::vector<float> g = terrainData.Heights();
    // Heights are fractions of the vertical size: on a terrain 20 m high, 0.1 m is 0.005.
    const float drop = 0.1f / terrainData.Size.y;
    // A row of the bunker's plane at a time, read from the map as it is kept.
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(a) * 4);
    // A sample's splat column depends on its column alone.
    std::vector<int> splatColumns(static_cast<std::size_t>(res));
    for (int u = 0; u < res; ++u) {
        splatColumns[static_cast<std::size_t>(u)] = static_cast<int>(
            static_cast<float>(u) / static_cast<float>(res) * static_cast<float>(a));
    }
    // No row is -1, so the first pass always loads; after that, neighbouring height rows that
    // share a splat row reuse it.
    int loaded = -1;
    for (int v = 0; v < res; ++v) {
        const int splatRow = static_cast<int>(static_cast<float>(v) / static_cast<float>(res) *
                                              static_cast<float>(a));
        if (splatRow != loaded) {
            terrainData.ReadSplat(
                (static_cast<std::size_t>(bunkerSplatIndex / 4) * a + splatRow) * a, a,
                texels.data());
            loaded = splatRow;
        }
        for (int u = 0; u < res; ++u) {
            const int splatColumn = splatColumns[static_cast<std::size_t>(u)];
            const std::uint8_t weight =
                texels[static_cast<std::size_t>(splatColumn) * 4 + bunkerSplatIndex % 4];
            // In bytes this means 253 or more: 253 / 255 is 0.992, while 252 / 255 is 0.988.
            if (weight / 255.0f > 0.99f) g[static_cast<std::size_t>(v) * res + u] -= drop;
        }
    }
    terrainData.SetHeights(std::move(g));
}

// Weights the first four layers by height, slope and facing, then scales them to a sum of 1.
void PaintByHeightAndSteepness(platform::TerrainData& data) {
    const int a = data.AlphamapResolution();
    const int layers = data.AlphamapLayers();
    const int res = data.HeightmapResolution();
    if (layers < 4) return;
    std::vector<std::uint8_t>& splat = data.EditSplat();
    // Layers above the fourth are not written below, so this leaves them at zero.
    std::fill(splat.begin(), splat.end(), std::uint8_t{0});
    for (int u = 0; u < a; ++u) {
        for (int v = 0; v < a; ++v) {
            const float fx = static_cast<float>(u) / static_cast<float>(a);
            const float fy = static_cast<float>(v) / static_cast<float>(a);
            const float h = data.GetHeight(Nearest(fx * static_cast<float>(res)),
                                           Nearest(fy * static_cast<float>(res)));
            const float nz = data.GetInterpolatedNormal(fx, fy).z;
            const float steep = data.GetSteepness(fx, fy);
            // The third weight falls with the square of the steepness: with 513 samples the
            // divisor is 102.6, so it reaches 0 at a steepness of about 10.1. Level ground 10 m
            // high has a normal with z = 0 and gets 0.5, 1, 1 and 0, which become the bytes 51,
            // 102, 102 and 0.
            float w[4] = {
                0.5f, std::clamp(static_cast<float>(res) - h, 0.0f, 1.0f),
                1.0f - std::clamp(steep * steep / (static_cast<float>(res) / 5.0f), 0.0f, 1.0f),
                h * std::clamp(nz, 0.0f, 1.0f)};
            const float sum = w[0] + w[1] + w[2] + w[3];
            for (int l = 0; l < 4; ++l) {
                const float weight = sum != 0.0f ? std::clamp(w[l] / sum, 0.0f, 1.0f) : 0.0f;
                splat[data.SplatOffset(v, u, l)] =
                    static_cast<std::uint8_t>(weight * 255.0f + 0.5f);
            }
        }
    }
}

// Does nothing when the reference yields no object or the object has no terrain component.
void AssignSplatMap::Start() {
    if (platform::SceneObject* object = terrain.Get()) {
        if (auto* t = object->GetComponent<platform::Terrain>())
            PaintByHeightAndSteepness(*t->Data);
    }
}

}  // namespace golfview::terrain
