/*
 * Holds a terrain's height grid and layer-weight map, and derives interpolated heights, normals
 * and steepness from the grid. The weight map has two forms, and _packed tells which is live: raw
 * texels in _splat, or runs of equal texels in _runs; a switch empties the other vector. A texel
 * is four bytes, one weight for each of four layers, and further layers lie in further planes, one
 * after another. Changing the weights or heights raises a version counter, while switching form
 * does not, as the content stays the same.
 */
#include "platform/engine/Terrain.h"

#include "platform/base/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace golfview::platform {

TerrainData::TerrainData(int heightmapResolution, int alphamapResolution, int alphamapLayers)
    : _resolution(std::max(2, heightmapResolution)),
      _alphaResolution(std::max(1, alphamapResolution)),
      _layers(std::max(1, alphamapLayers)),
      _heights(static_cast<std::size_t>(_resolution) * _resolution, 0.0f) {
    // Every texel wholly the first layer, packed at once: a new terrain's map is never laid out
    // texel by texel only to be packed.
    FillSplat(0);
    // FillSplat has just raised the counter; a new terrain starts from 0.
    _splatVersion = 0;
}

namespace {

// The run a texel lies in; runs are (end, value) pairs, their ends rising.
std::size_t RunOf(const std::vector<std::uint32_t>& runs, std::size_t texel) {
    // Finds the first run whose end lies above the texel, as ends are exclusive: with ends 10, 25
    // and 40, texel 9 is in run 0 and texel 10 in run 1.
    std::size_t low = 0, high = runs.size() / 2;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (runs[mid * 2] <= texel)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Appends `count` texels, the first of them texel `first` of the map, to runs of (end, value):
// a texel equal to the last run's value extends that run.
void AppendRuns(std::vector<std::uint32_t>& runs, std::size_t first, const std::uint8_t* texels,
                std::size_t count) {
    // Texels must follow on from the last run without a gap, since a run stores only its end and
    // is taken to begin where the one before it stops.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        std::memcpy(&value, texels + i * 4, 4);
        const auto end = static_cast<std::uint32_t>(first + i + 1);
        if (!runs.empty() && runs.back() == value)
            runs[runs.size() - 2] = end;
        else
            runs.insert(runs.end(), {end, value});
    }
}

}  // namespace

void TerrainData::PackSplat() {
    if (_packed) return;
    const std::size_t texels = _splat.size() / 4;
    // Packing is worth it only well below the map's own size.
    const std::size_t limit = texels / 16;
    // The limit counts words, two per run: a single plane of 1024 x 1024 may take 65536 words, or
    // 32768 runs. It is tested after each row, and giving up leaves the raw map untouched.
    const auto row = static_cast<std::size_t>(std::max(_alphaResolution, 1));
    std::vector<std::uint32_t> runs;
    for (std::size_t i = 0; i < texels; i += row) {
        AppendRuns(runs, i, &_splat[i * 4], std::min(row, texels - i));
        if (runs.size() > limit) return;
    }
    runs.shrink_to_fit();
    _runs = std::move(runs);
    // Swapping with an empty vector releases the memory, which clear() would keep as capacity.
    std::vector<std::uint8_t>().swap(_splat);
    _packed = true;
}

void TerrainData::FillSplat(int layer) {
    ++_splatVersion;
    const auto texels = static_cast<std::uint32_t>(_alphaResolution) * _alphaResolution;
    std::vector<std::uint32_t> runs;
    for (int plane = 0; plane < SplatPlanes(); ++plane) {
        std::uint8_t bytes[4] = {};
        // Layer 5 is byte 1 of plane 1, and the other planes get zeros. An index outside the
        // layers leaves every weight zero.
        if (layer >= 0 && layer < _layers && layer / 4 == plane) bytes[layer % 4] = 255;
        std::uint32_t value = 0;
        std::memcpy(&value, bytes, 4);
        runs.insert(runs.end(), {texels * static_cast<std::uint32_t>(plane + 1), value});
    }
    _runs = std::move(runs);
    std::vector<std::uint8_t>().swap(_splat);
    _packed = true;
}

void TerrainData::UnpackSplat() const {
    _splat.resize(static_cast<std::size_t>(_alphaResolution) * _alphaResolution * 4 *
                  SplatPlanes());
    // Must run while _packed is still true and _runs still filled, because ReadSplat decodes the
    // runs only in that state.
    ReadSplat(0, _splat.size() / 4, _splat.data());
    std::vector<std::uint32_t>().swap(_runs);
    _packed = false;
}

void TerrainData::ReadSplat(std::size_t first, std::size_t count, std::uint8_t* out) const {
    if (!_packed) {
        std::memcpy(out, _splat.data() + first * 4, count * 4);
        return;
    }
    const std::size_t end = first + count;
    // The range must lie inside the map. With ends 10 and 25, reading 5 texels from 8 takes two
    // from run 0 and three from run 1.
    for (std::size_t k = RunOf(_runs, first), t = first; t < end; ++k) {
        const std::size_t stop = std::min<std::size_t>(_runs[k * 2], end);
        for (; t < stop; ++t, out += 4) std::memcpy(out, &_runs[k * 2 + 1], 4);
    }
}

// ORs the texels of a range together, so a zero byte in the result means that layer has no weight
// anywhere in it. The packed form visits each run once instead of each texel.
std::uint32_t TerrainData::SplatUnion(std::size_t first, std::size_t count) const {
    std::uint32_t any = 0;
    if (!_packed) {
        for (std::size_t t = first; t < first + count; ++t) {
            std::uint32_t value = 0;
            std::memcpy(&value, _splat.data() + t * 4, 4);
            any |= value;
        }
        return any;
    }
    for (std::size_t k = RunOf(_runs, first); k * 2 < _runs.size(); ++k) {
        any |= _runs[k * 2 + 1];
        if (_runs[k * 2] >= first + count) break;
    }
    return any;
}

// Hands `edit` one row at a time, its planes one after another in a buffer, and stores the result.
// Ranges of rows go through ParallelFor, so `edit` must allow simultaneous calls for different
// rows. It must also allow a second call for the same row, as a packed map that turns out dense is
// edited again from the start.
void TerrainData::EditSplatRows(const std::function<void(int row, std::uint8_t* texels)>& edit) {
    ++_splatVersion;
    const int a = _alphaResolution;
    const int planes = SplatPlanes();
    const std::size_t row = static_cast<std::size_t>(a) * 4;
    const std::size_t plane = row * a;
    auto inPlace = [&] {
        ParallelFor(
            a,
            [&](int begin, int end) {
                std::vector<std::uint8_t> texels(row * planes);
                for (int v = begin; v < end; ++v) {
                    for (int p = 0; p < planes; ++p)
                        std::memcpy(&texels[p * row], &_splat[p * plane + v * row], row);
                    edit(v, texels.data());
                    for (int p = 0; p < planes; ++p)
                        std::memcpy(&_splat[p * plane + v * row], &texels[p * row], row);
                }
            },
            32);
    };
    if (!_packed) {
        inPlace();
        return;
    }
    // Each range of rows packs its own runs of each plane; they are joined in order after. A range
    // that packs far worse than PackSplat would accept stops early, and the map is edited unpacked
    // instead.
    const std::size_t limit = static_cast<std::size_t>(a) / 8;
    // A range uses only the slots at plane * a + its first row and the rest stay empty, so walking
    // the slots in order gives the runs in map order.
    std::vector<std::vector<std::uint32_t>> ranges(static_cast<std::size_t>(planes) * a);
    std::atomic<bool> dense = false;
    ParallelFor(
        a,
        [&](int begin, int end) {
            std::vector<std::uint8_t> texels(row * planes);
            for (int v = begin; v < end && !dense; ++v) {
                for (int p = 0; p < planes; ++p)
                    ReadSplat((static_cast<std::size_t>(p) * a + v) * a, a, &texels[p * row]);
                edit(v, texels.data());
                for (int p = 0; p < planes; ++p) {
                    std::vector<std::uint32_t>& runs =
                        ranges[static_cast<std::size_t>(p) * a + begin];
                    AppendRuns(runs, (static_cast<std::size_t>(p) * a + v) * a, &texels[p * row],
                               static_cast<std::size_t>(a));
                    // Averaged over the range's rows so far: at a = 1024 a row may use 128 words,
                    // twice the 64 that PackSplat allows.
                    if (runs.size() > limit * static_cast<std::size_t>(v - begin + 1)) dense = true;
                }
            }
        },
        32);
    // _runs has not been changed yet, so unpacking brings back the map as it was before the edit
    // and no row is edited twice over.
    if (dense) {
        ranges.clear();
        UnpackSplat();
        inPlace();
        return;
    }
    std::vector<std::uint32_t> joined;
    for (std::vector<std::uint32_t>& runs : ranges) {
        for (std::size_t k = 0; k + 1 < runs.size(); k += 2) {
            // Ends count from the start of the map, so equal runs on both sides of a range border
            // merge by moving the end.
            if (!joined.empty() && joined.back() == runs[k + 1])
                joined[joined.size() - 2] = runs[k];
            else
                joined.insert(joined.end(), {runs[k], runs[k + 1]});
        }
        std::vector<std::uint32_t>().swap(runs);
    }
    joined.shrink_to_fit();
    _runs = std::move(joined);
    if (_runs.size() > static_cast<std::size_t>(a) * a * planes / 16) UnpackSplat();
}

void TerrainData::SetHeights(std::vector<float> heights) {
    if (heights.size() != _heights.size())
        throw std::invalid_argument("height grid of the wrong size");
    // NaN and infinities become 0, so the interpolation below works on finite fractions from 0 to
    // 1.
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
    // Asked for only after the size check, so a rejected call leaves the map alone.
    std::vector<std::uint8_t>& splat = EditSplat();
    for (int row = 0; row < a; ++row) {
        for (int column = 0; column < a; ++column) {
            const float* texel = &weights[(static_cast<std::size_t>(row) * a + column) * _layers];
            for (int l = 0; l < _layers; ++l) {
                // Weights come by row, column, then layer, and are not scaled to sum to 1. Adding
                // 0.5 rounds to nearest: 0.5 becomes 128.
                const float w = std::isfinite(texel[l]) ? std::clamp(texel[l], 0.0f, 1.0f) : 0.0f;
                splat[SplatOffset(row, column, l)] = static_cast<std::uint8_t>(w * 255.0f + 0.5f);
            }
        }
    }
}

float TerrainData::GetInterpolatedHeight(float fx, float fy) const {
    const float x = std::clamp(fx, 0.0f, 1.0f) * static_cast<float>(_resolution - 1);
    const float y = std::clamp(fy, 0.0f, 1.0f) * static_cast<float>(_resolution - 1);
    // Held one below the last sample so that x0 + 1 exists: at resolution 5, fx = 1 gives x = 4,
    // x0 = 3 and tx = 1, which is exactly the last column.
    const int x0 = std::min(static_cast<int>(x), _resolution - 2);
    const int y0 = std::min(static_cast<int>(y), _resolution - 2);
    const float tx = x - static_cast<float>(x0);
    const float ty = y - static_cast<float>(y0);
    const float south = HeightFraction(y0, x0) * (1 - tx) + HeightFraction(y0, x0 + 1) * tx;
    const float north = HeightFraction(y0 + 1, x0) * (1 - tx) + HeightFraction(y0 + 1, x0 + 1) * tx;
    return (south * (1 - ty) + north * ty) * Size.y;
}

// Takes the height difference between one sample step either side on both axes and divides it by
// the distance in world units, so Size.x and Size.z must not be zero. A rise of 2 over 4 along x
// gives (-0.5, 1, 0) before normalizing, leaning away from the climb.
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
    // The normal's y is the cosine of the slope angle, so a one-in-one slope has about 0.707 and
    // gives 45 degrees. The clamp keeps rounding just above 1 from making acos return NaN.
    return glm::degrees(std::acos(std::clamp(n.y, -1.0f, 1.0f)));
}

}  // namespace golfview::platform
