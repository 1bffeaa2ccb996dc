#include "terrain/GolferGround.h"

#include "platform/base/Parallel.h"
#include "terrain/TerrainTexturing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace golfview::terrain {

using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

float Smoothstep(float edge, float x) {
    const float t = std::clamp(x / edge, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The heights in metres above `base`, and back: a terrain whose ground rises past its vertical
// extent grows it, as the extent is only the scale its fractions are kept in.
std::vector<float> Metres(const platform::TerrainData& data) {
    std::vector<float> heights = data.Heights();
    for (float& h : heights) h *= data.Size.y;
    return heights;
}
void SetMetres(platform::TerrainData& data, std::vector<float> heights) {
    const float top = *std::max_element(heights.begin(), heights.end());
    data.Size.y = std::max(data.Size.y, top);
    for (float& h : heights) h /= data.Size.y;
    data.SetHeights(std::move(heights));
}

// Squared distances in metres from every texel of an a x a map to the nearest texel `near`
// marks, the texels `sx` metres apart east and `sz` north, for those within `reach` metres;
// infinity for the rest. The nearest marked texel of one outside is always one on the edge of
// the marked ground, so only those are spread, each over the texels within reach of it.
std::vector<float> SquaredDistances(const std::vector<std::uint8_t>& near, int a, float sx,
                                    float sz, float reach) {
    const auto n = static_cast<std::size_t>(a);
    std::vector<float> result(near.size(), kInfinity);
    // Each row's edge texels: marked, with a neighbour that is not.
    std::vector<std::vector<int>> edges(n);
    platform::ParallelFor(a, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const std::uint8_t* line = &near[static_cast<std::size_t>(row) * n];
            for (int c = 0; c < a; ++c) {
                if (!line[c]) continue;
                const bool edge = (c > 0 && !line[c - 1]) || (c + 1 < a && !line[c + 1]) ||
                                  (row > 0 && !line[c - a]) || (row + 1 < a && !line[c + a]);
                if (edge) edges[static_cast<std::size_t>(row)].push_back(c);
                result[static_cast<std::size_t>(row) * n + static_cast<std::size_t>(c)] = 0.0f;
            }
        }
    });
    const int across = static_cast<int>(std::ceil(reach / sx));
    const int along = static_cast<int>(std::ceil(reach / sz));
    const float limit = reach * reach;
    // Each row takes the least over the edge texels of the rows within reach: rows on their own.
    platform::ParallelFor(a, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            float* out = &result[static_cast<std::size_t>(row) * n];
            for (int other = std::max(0, row - along); other <= std::min(a - 1, row + along);
                 ++other) {
                const float dz = sz * static_cast<float>(other - row);
                for (const int c : edges[static_cast<std::size_t>(other)]) {
                    for (int u = std::max(0, c - across); u <= std::min(a - 1, c + across); ++u) {
                        const float dx = sx * static_cast<float>(u - c);
                        const float d = dx * dx + dz * dz;
                        if (d <= limit && d < out[u]) out[u] = d;
                    }
                }
            }
        }
    });
    return result;
}

// Which texels a layer (or a pair of them) holds the most of: weight of at least a half.
struct SplatMasks {
    std::vector<std::uint8_t> shortGrass, bunker, notBunker;
};
SplatMasks Masks(const platform::TerrainData& data) {
    const int a = data.AlphamapResolution();
    SplatMasks masks;
    const std::size_t texels = static_cast<std::size_t>(a) * a;
    masks.shortGrass.resize(texels);
    masks.bunker.resize(texels);
    masks.notBunker.resize(texels);
    platform::ParallelFor(a, [&](int begin, int end) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(a) * 4);
        for (int v = begin; v < end; ++v) {
            data.ReadSplat(static_cast<std::size_t>(v) * a, static_cast<std::size_t>(a),
                           row.data());
            for (int u = 0; u < a; ++u) {
                const std::uint8_t* w = &row[static_cast<std::size_t>(u) * 4];
                const std::size_t i = static_cast<std::size_t>(v) * a + u;
                masks.shortGrass[i] = w[SplatMapIndexFairway] + w[SplatMapIndexGreen] >= 128;
                masks.bunker[i] = w[SplatMapIndexBunker] >= 128;
                masks.notBunker[i] = !masks.bunker[i];
            }
        }
    });
    return masks;
}

// Even-odd: whether a point lies inside a ring.
bool Inside(const std::vector<Vector2>& ring, Vector2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Vector2 a = ring[i], b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

float DistanceToRing(const std::vector<Vector2>& ring, Vector2 p) {
    float best = kInfinity;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Vector2 a = ring[j], ab = ring[i] - ring[j];
        const float length = glm::dot(ab, ab);
        const float t = length > 0.0f ? std::clamp(glm::dot(p - a, ab) / length, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::distance(p, a + ab * t));
    }
    return best;
}

}  // namespace

void FitToCourseGround(platform::TerrainData& hole, const Vector3& holeCorner,
                       const TerrainRef& course, float margin) {
    const int res = hole.HeightmapResolution();
    const Vector3 size = hole.Size;
    std::vector<float> heights = Metres(hole);
    for (float& h : heights) h += kGolferHoleLift;
    if (course.Data == nullptr) {
        SetMetres(hole, std::move(heights));
        return;
    }
    const Vector3 courseSize = course.Data->Size;
    const auto last = static_cast<float>(res - 1);
    platform::ParallelFor(res, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const float z = static_cast<float>(row) / last * size.z;
            for (int column = 0; column < res; ++column) {
                const float x = static_cast<float>(column) / last * size.x;
                const float fx = (holeCorner.x + x - course.Position.x) / courseSize.x;
                const float fz = (holeCorner.z + z - course.Position.z) / courseSize.z;
                if (!(fx >= 0.0f && fx <= 1.0f && fz >= 0.0f && fz <= 1.0f)) continue;
                const float ground = course.Position.y +
                                     course.Data->GetInterpolatedHeight(fx, fz) +
                                     kGolferCourseDrop - holeCorner.y;
                const float edge = std::min({x, size.x - x, z, size.z - z});
                float& h = heights[static_cast<std::size_t>(row) * res + column];
                h = h > ground ? ground + (h - ground) * Smoothstep(margin, edge) : ground;
            }
        }
    });
    SetMetres(hole, std::move(heights));
}

void RaiseTeePlates(platform::TerrainData& hole, const Vector3& holeCorner, const RecordList& tees,
                    const GeoFrame& referencePoint) {
    // The top 0.25 m over the highest ground it covers, 0.8 m past the outline (whose ribbon is
    // 0.5 m either side of it), the sides falling over 1.5 m.
    constexpr float kRaise = 0.25f, kRim = 0.8f, kBatter = 1.5f;
    const int res = hole.HeightmapResolution();
    const auto last = static_cast<float>(res - 1);
    const Vector3 size = hole.Size;
    const std::vector<float> ground = Metres(hole);
    std::vector<float> heights = ground;
    auto column = [&](float east) { return (east - holeCorner.x) / size.x * last; };
    auto row = [&](float north) { return (north - holeCorner.z) / size.z * last; };
    for (const RecordPtr& record : tees) {
        for (const ShapePart& part : record->Parts) {
            if (part.Points.size() < 3) continue;
            std::vector<Vector2> ring;
            Vector2 lo(kInfinity), hi(-kInfinity);
            for (const ShapePoint& q : part.Points) {
                ring.push_back(ProjectionHelper::ConvertTo(q.x - referencePoint.x,
                                                           q.y - referencePoint.y, referencePoint));
                lo = glm::min(lo, ring.back());
                hi = glm::max(hi, ring.back());
            }
            const float reach = kRim + kBatter;
            const int c0 = std::max(0, static_cast<int>(std::floor(column(lo.x - reach))));
            const int c1 = std::min(res - 1, static_cast<int>(std::ceil(column(hi.x + reach))));
            const int r0 = std::max(0, static_cast<int>(std::floor(row(lo.y - reach))));
            const int r1 = std::min(res - 1, static_cast<int>(std::ceil(row(hi.y + reach))));
            // How far each sample lies outside the tee (0 within it).
            std::vector<std::pair<std::size_t, float>> covered;
            float top = -kInfinity;
            for (int r = r0; r <= r1; ++r) {
                for (int c = c0; c <= c1; ++c) {
                    const Vector2 p(holeCorner.x + static_cast<float>(c) / last * size.x,
                                    holeCorner.z + static_cast<float>(r) / last * size.z);
                    const float out = Inside(ring, p) ? 0.0f : DistanceToRing(ring, p);
                    if (out >= reach) continue;
                    const std::size_t i = static_cast<std::size_t>(r) * res + c;
                    covered.emplace_back(i, out);
                    if (out <= kRim) top = std::max(top, ground[i]);
                }
            }
            if (!std::isfinite(top)) continue;
            top += kRaise;
            for (const auto& [i, out] : covered) {
                const float t = std::clamp((out - kRim) / kBatter, 0.0f, 1.0f);
                heights[i] = std::max(heights[i], top + (ground[i] - top) * t);
            }
        }
    }
    SetMetres(hole, std::move(heights));
}

void PaintFirstCut(platform::TerrainData& data) {
    // A first cut of 3 m round the short grass; a collar of 1.2 m round a bunker. Each fades into
    // the rough over its last metre: a band cut at a texel's edge would show its steps.
    constexpr float kBand = 3.0f, kCollar = 1.2f;
    if (data.AlphamapLayers() <= SplatMapIndexFirstCut) return;
    const int a = data.AlphamapResolution();
    const float sx = data.Size.x / static_cast<float>(a);
    const float sz = data.Size.z / static_cast<float>(a);
    const float fade = std::max(0.8f, 1.5f * std::max(sx, sz));
    const SplatMasks masks = Masks(data);
    const float reach = std::max(kBand, kCollar) + 0.5f * fade;
    const std::vector<float> toGrass = SquaredDistances(masks.shortGrass, a, sx, sz, reach);
    const std::vector<float> toBunker = SquaredDistances(masks.bunker, a, sx, sz, reach);
    // Most texels lie far from both: they are passed over without a root.
    auto within = [fade](float squared, float band) {
        const float outer = band + 0.5f * fade;
        if (squared >= outer * outer) return 0.0f;
        return std::clamp((outer - std::sqrt(squared)) / fade, 0.0f, 1.0f);
    };
    data.EditSplatRows([&](int v, std::uint8_t* texels) {
        auto weight = [&](int u, int layer) -> std::uint8_t& {
            return texels[(static_cast<std::size_t>(layer / 4) * a + u) * 4 +
                          static_cast<std::size_t>(layer % 4)];
        };
        for (int u = 0; u < a; ++u) {
            const std::size_t i = static_cast<std::size_t>(v) * a + u;
            if (toGrass[i] >= reach * reach && toBunker[i] >= reach * reach) continue;
            const float collar = within(toBunker[i], kCollar);
            const float cut = std::max(collar, within(toGrass[i], kBand));
            if (cut <= 0.0f) continue;
            auto take = [&](int layer, float share) {
                std::uint8_t& w = weight(u, layer);
                const auto moved = static_cast<std::uint8_t>(static_cast<float>(w) * share + 0.5f);
                w = static_cast<std::uint8_t>(w - moved);
                return static_cast<int>(moved);
            };
            int moved = take(SplatMapIndexRough, cut);
            if (collar > 0.0f) moved += take(SplatMapIndexFairway, collar);
            std::uint8_t& first = weight(u, SplatMapIndexFirstCut);
            first = static_cast<std::uint8_t>(std::min(255, first + moved));
        }
    });
}

void DishBunkers(platform::TerrainData& data) {
    // 0.15 m deepest (below the described 0.1 m), reached 1.5 m in from the edge: deeper would
    // keep the far bunkers' ground finer than their sand shows.
    constexpr float kDepth = 0.15f, kLip = 1.5f;
    const int a = data.AlphamapResolution();
    const int res = data.HeightmapResolution();
    const SplatMasks masks = Masks(data);
    const std::vector<float> toEdge =
        SquaredDistances(masks.notBunker, a, data.Size.x / static_cast<float>(a),
                         data.Size.z / static_cast<float>(a), kLip);
    std::vector<float> heights = Metres(data);
    const auto last = static_cast<float>(res - 1);
    auto texel = [&](int sample) {
        return std::min(
            a - 1, static_cast<int>(static_cast<float>(sample) / last * static_cast<float>(a)));
    };
    for (int row = 0; row < res; ++row) {
        for (int column = 0; column < res; ++column) {
            const std::size_t t = static_cast<std::size_t>(texel(row)) * a + texel(column);
            if (!masks.bunker[t]) continue;
            float& h = heights[static_cast<std::size_t>(row) * res + column];
            h = std::max(0.0f, h - kDepth * Smoothstep(kLip, std::sqrt(toEdge[t])));
        }
    }
    SetMetres(data, std::move(heights));
}

}  // namespace golfview::terrain
