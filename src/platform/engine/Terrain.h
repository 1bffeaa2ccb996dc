#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/TextureImage.h"

#include <memory>
#include <vector>

namespace golfview::platform {

// The data of a height-map terrain: a square height grid in fractions of the vertical extent
// (row = north index, column = east index, row 0 at the south edge) and a square splat map of
// layer weights [row][column][layer].
class TerrainData {
public:
    explicit TerrainData(int heightmapResolution = 513, int alphamapResolution = 512,
                         int alphamapLayers = 7);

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

    void SetAlphamaps(std::vector<float> weights);
    const std::vector<float>& Alphamaps() const { return _alphamaps; }
    float Alpha(int row, int column, int layer) const {
        return _alphamaps[(static_cast<std::size_t>(row) * _alphaResolution + column) * _layers +
                          layer];
    }

    // Counts every change of the heights or the splat map, so a renderer knows to upload again.
    unsigned Version() const { return _version; }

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
    std::vector<float> _heights;
    std::vector<float> _alphamaps;
    unsigned _version = 0;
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
