#include "platform/engine/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace golfview::platform {

TerrainData::TerrainData(int heightmapResolution, int alphamapResolution, int alphamapLayers)
    : _resolution(std::max(2, heightmapResolution)),
      _alphaResolution(std::max(1, alphamapResolution)),
      _layers(std::max(1, alphamapLayers)),
      _heights(static_cast<std::size_t>(_resolution) * _resolution, 0.0f),
      _splat(static_cast<std::size_t>(_alphaResolution) * _alphaResolution * 4 * SplatPlanes(), 0) {
    for (std::size_t t = 0; t < static_cast<std::size_t>(_alphaResolution) * _alphaResolution; ++t)
        _splat[t * 4] = 255;
    PackSplat();
}

void TerrainData::PackSplat() {
    if (_packed) return;
    const std::size_t texels = _splat.size() / 4;
    // Packing is worth it only well below the map's own size.
    const std::size_t limit = texels / 16;
    std::vector<std::uint32_t> runs;
    for (std::size_t i = 0; i < texels;) {
        std::uint32_t value = 0;
        std::memcpy(&value, &_splat[i * 4], 4);
        std::size_t j = i + 1;
        for (std::uint32_t next = 0; j < texels; ++j) {
            std::memcpy(&next, &_splat[j * 4], 4);
            if (next != value) break;
        }
        runs.push_back(static_cast<std::uint32_t>(j - i));
        runs.push_back(value);
        if (runs.size() > limit) return;
        i = j;
    }
    runs.shrink_to_fit();
    _runs = std::move(runs);
    std::vector<std::uint8_t>().swap(_splat);
    _packed = true;
}

void TerrainData::UnpackSplat() const {
    _splat.resize(static_cast<std::size_t>(_alphaResolution) * _alphaResolution * 4 *
                  SplatPlanes());
    std::uint8_t* out = _splat.data();
    for (std::size_t k = 0; k + 1 < _runs.size(); k += 2) {
        for (std::uint32_t n = 0; n < _runs[k]; ++n, out += 4) std::memcpy(out, &_runs[k + 1], 4);
    }
    std::vector<std::uint32_t>().swap(_runs);
    _packed = false;
}

void TerrainData::SetHeights(std::vector<float> heights) {
    if (heights.size() != _heights.size())
        throw std::invalid_argument("height grid of the wrong size");
    for (float& h : heights) h = std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) : 0.0f;
    _heights = std::move(heights);
    ++_heightsVersion;
}

float TerrainData::HeightFraction(int row, int column) const {
    row = std::clamp(row, 0, _resolution - 1);
    column = std::clamp(column, 0, _resolution - 1);
    return _heights[static_cast<std::size_t>(row) * _resolution + column];
}

void TerrainData::SetAlphamaps(const std::vector<float>& weights) {
    const int a = _alphaResolution;
    if (weights.size() != static_cast<std::size_t>(a) * a * _layers)
        throw std::invalid_argument("splat map of the wrong size");
    std::vector<std::uint8_t>& splat = EditSplat();
    for (int row = 0; row < a; ++row) {
        for (int column = 0; column < a; ++column) {
            const float* texel = &weights[(static_cast<std::size_t>(row) * a + column) * _layers];
            for (int l = 0; l < _layers; ++l) {
                const float w = std::isfinite(texel[l]) ? std::clamp(texel[l], 0.0f, 1.0f) : 0.0f;
                splat[SplatOffset(row, column, l)] = static_cast<std::uint8_t>(w * 255.0f + 0.5f);
            }
        }
    }
}

float TerrainData::GetInterpolatedHeight(float fx, float fy) const {
    const float x = std::clamp(fx, 0.0f, 1.0f) * static_cast<float>(_resolution - 1);
    const float y = std::clamp(fy, 0.0f, 1.0f) * static_cast<float>(_resolution - 1);
    const int x0 = std::min(static_cast<int>(x), _resolution - 2);
    const int y0 = std::min(static_cast<int>(y), _resolution - 2);
    const float tx = x - static_cast<float>(x0);
    const float ty = y - static_cast<float>(y0);
    const float south = HeightFraction(y0, x0) * (1 - tx) + HeightFraction(y0, x0 + 1) * tx;
    const float north = HeightFraction(y0 + 1, x0) * (1 - tx) + HeightFraction(y0 + 1, x0 + 1) * tx;
    return (south * (1 - ty) + north * ty) * Size.y;
}

Vector3 TerrainData::GetInterpolatedNormal(float fx, float fy) const {
    const float stepX = 1.0f / static_cast<float>(_resolution - 1);
    const float dhx = GetInterpolatedHeight(fx + stepX, fy) - GetInterpolatedHeight(fx - stepX, fy);
    const float dhz = GetInterpolatedHeight(fx, fy + stepX) - GetInterpolatedHeight(fx, fy - stepX);
    const float dx = 2.0f * stepX * Size.x;
    const float dz = 2.0f * stepX * Size.z;
    const Vector3 normal(-dhx / dx, 1.0f, -dhz / dz);
    return glm::normalize(normal);
}

float TerrainData::GetSteepness(float fx, float fy) const {
    const Vector3 n = GetInterpolatedNormal(fx, fy);
    return glm::degrees(std::acos(std::clamp(n.y, -1.0f, 1.0f)));
}

}  // namespace golfview::platform
