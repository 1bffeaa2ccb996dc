#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/TextureImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace golfview::platform {

// The most ground layers a terrain's splat map holds, all of which the renderer's terrain shaders
// blend: the course's seven and the golfer's view's first cut. A terrain made with fewer leaves
// the rest at weight 0, which the blend never picks, so its picture does not change.
inline constexpr int kTerrainLayers = 8;
// The ground layers of a terrain's splat map unless it is made with another count.
inline constexpr int kDefaultTerrainLayers = 7;
// A splat plane holds four layers' weights, one byte each in a texel.
inline constexpr int kSplatPlaneLayers = 4;

// The data of a height-map terrain: a square height grid in fractions of the vertical extent
// (row = north index, column = east index, row 0 at the south edge) and a square splat map of
// layer weights [row][column][layer].
class TerrainData {
public:
    explicit TerrainData(int heightmapResolution = 513, int alphamapResolution = 512,
                         int alphamapLayers = kDefaultTerrainLayers);

    int HeightmapResolution() const { return _resolution; }
    int AlphamapResolution() const { return _alphaResolution; }
    int AlphamapLayers() const { return _layers; }

    // East extent, vertical extent, north extent, in metres.
    Vector3 Size{1.0f, 1.0f, 1.0f};

    // Heights are kept within 0..1 of the vertical extent, as a height-map terrain stores them.
    void SetHeights(std::vector<float> heights);
    const std::vector<float>& Heights() const { return _heights; }
    float HeightFraction(int row, int column) const;
    // The height in metres above the terrain's base at a sample.
    float GetHeight(int column, int row) const { return HeightFraction(row, column) * Size.y; }

    // The splat weights are kept in 1/255 steps, as the renderer reads them: planes of
    // kSplatPlaneLayers layers each, every plane row by row in four-byte texels.
    int SplatPlanes() const { return (_layers + kSplatPlaneLayers - 1) / kSplatPlaneLayers; }
    std::size_t SplatOffset(int row, int column, int layer) const {
        return ((static_cast<std::size_t>(layer / kSplatPlaneLayers) * _alphaResolution + row) *
                    _alphaResolution +
                column) *
                   kSplatPlaneLayers +
               static_cast<std::size_t>(layer % kSplatPlaneLayers);
    }
    const std::vector<std::uint8_t>& Splat() const {
        if (_packed) UnpackSplat();
        return _splat;
    }
    float Alpha(int row, int column, int layer) const {
        return Splat()[SplatOffset(row, column, layer)] / 255.0f;
    }
    // Weights [row][column][layer] from 0 to 1, rounded to the stored steps.
    void SetAlphamaps(const std::vector<float>& weights);
    // The weights to change in place; counts as a change of the splat map.
    std::vector<std::uint8_t>& EditSplat() {
        ++_splatVersion;
        if (_packed) UnpackSplat();
        return _splat;
    }
    // Keeps the splat map as runs of equal texels until it is next read (a few kilobytes for
    // painted ground instead of megabytes): a renderer calls it once it has uploaded the map,
    // which nothing reads again until the next paint or a new context's upload. Ground that
    // packs badly stays as it is. Reading a packed map unpacks it, so the first read after a
    // pack must not race with another.
    void PackSplat();
    bool SplatPacked() const { return _packed; }
    // What the map takes as it is kept now (its runs while packed).
    std::size_t SplatBytes() const {
        return _splat.capacity() + _runs.capacity() * sizeof(std::uint32_t);
    }
    // Every texel wholly `layer` (no weight at all for a layer the map lacks), set packed: a
    // build that paints over the map never holds its old texels unpacked.
    void FillSplat(int layer);
    // Rewrites the map a row at a time: `edit` gets row `row` of every plane in turn (plane 0's
    // texels first) to change in place, on several threads at once for different rows. A packed
    // map is read and written packed, so a paint never unpacks it.
    void EditSplatRows(const std::function<void(int row, std::uint8_t* texels)>& edit);
    // Texels `first` to `first + count - 1`, counted through the planes in order, packed or not.
    // Neither reads nor unpacks anything else, so threads may call them together.
    void ReadSplat(std::size_t first, std::size_t count, std::uint8_t* out) const;
    // The four bytes of those texels or'd together: each is not zero for a layer with weight.
    std::uint32_t SplatUnion(std::size_t first, std::size_t count) const;

    // Count the changes of the heights and of the splat map, so a renderer uploads only what
    // changed.
    unsigned HeightsVersion() const { return _heightsVersion; }
    unsigned SplatVersion() const { return _splatVersion; }

    // Normal and steepness (degrees) at fractions (fx east, fy north) of the terrain, from the
    // bilinearly interpolated height field.
    Vector3 GetInterpolatedNormal(float fx, float fy) const;
    float GetSteepness(float fx, float fy) const;
    // Height in metres at fractions of the terrain, bilinearly interpolated.
    float GetInterpolatedHeight(float fx, float fy) const;

private:
    int _resolution;
    int _alphaResolution;
    int _layers;
    void UnpackSplat() const;

    std::vector<float> _heights;
    mutable std::vector<std::uint8_t> _splat;
    // While packed: pairs of the texel a run ends before and the run's four bytes.
    mutable std::vector<std::uint32_t> _runs;
    mutable bool _packed = false;
    unsigned _heightsVersion = 0;
    unsigned _splatVersion = 0;
};

// What a terrain's splat layers look like: one picture per layer and the metres over which each
// repeats, in layer order.
struct TerrainLayerLooks {
    TextureImage Images;
    std::vector<float> Tiles;
};

// A height-map terrain in the scene: its object's position is its south-west corner and base.
class Terrain : public Component {
public:
    std::shared_ptr<TerrainData> Data = std::make_shared<TerrainData>();
    // Set by the scene; without it the layers draw plain white.
    std::shared_ptr<const TerrainLayerLooks> Looks;
};

}  // namespace golfview::platform
