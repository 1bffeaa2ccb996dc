#include "platform/render/TerrainChunks.h"

#include "platform/base/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace golfview::platform::lod {
namespace {

// The largest difference, in each part of a chunk, between its samples and the triangles of one
// level over them. Each quad is cut from its north-west to its south-east corner, as the indices
// cut it. A sample on a quad's edge counts for each quad it borders. The worst of a run of samples
// in one part is kept in a register and merged once: a running maximum in memory would wait on
// its own store at every sample.
void LevelErrors(const std::vector<float>& h, int level,
                 std::array<PartErrors, kParts * kParts>& parts) {
    const int step = 1 << level;
    const auto l = static_cast<std::size_t>(level);
    const float inverse = 1.0f / static_cast<float>(step);
    auto part = [](int sample) { return std::min(sample / kPartQuads, kParts - 1); };
    for (int qr = 0; qr < kChunkQuads; qr += step) {
        for (int i = 0; i <= step; ++i) {
            const float v = static_cast<float>(i) * inverse;
            const float* row = &h[static_cast<std::size_t>((qr + i) * kSide)];
            const float* below = &h[static_cast<std::size_t>(qr * kSide)];
            const float* above = &h[static_cast<std::size_t>((qr + step) * kSide)];
            std::array<float, kParts> worst{};
            for (int qc = 0; qc < kChunkQuads; qc += step) {
                const float h00 = below[qc];
                const float h01 = below[qc + step];
                const float h10 = above[qc];
                const float h11 = above[qc + step];
                // Both triangles' planes along the row; the sample's side of the diagonal picks.
                const float southWest = h00 + v * (h10 - h00);
                const float northEast = h11 + (1 - v) * (h01 - h11);
                const float east = h01 - h00;
                const float west = h10 - h11;
                for (int j = 0; j <= step;) {
                    const int p = part(qc + j);
                    // The last sample of this quad in part p (the last part takes the far edge).
                    const int last =
                        p == kParts - 1 ? step : std::min(step, (p + 1) * kPartQuads - 1 - qc);
                    float run = worst[static_cast<std::size_t>(p)];
                    for (; j <= last; ++j) {
                        const float u = static_cast<float>(j) * inverse;
                        const float lower = southWest + u * east;
                        const float upper = northEast + (1 - u) * west;
                        const float surface = u + v <= 1.0f ? lower : upper;
                        run = std::max(run, std::abs(row[qc + j] - surface));
                    }
                    worst[static_cast<std::size_t>(p)] = run;
                }
            }
            PartErrors* partRow = &parts[static_cast<std::size_t>(part(qr + i) * kParts)];
            for (std::size_t p = 0; p < kParts; ++p)
                partRow[p][l] = std::max(partRow[p][l], worst[p]);
        }
    }
}

// A normal's component in 8-bit fractions, rounded half away from zero (as std::lround, without
// its call per component).
std::int8_t Fraction(float value) {
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 127.0f;
    int whole = static_cast<int>(scaled);
    const float rest = scaled - static_cast<float>(whole);
    if (rest >= 0.5f) ++whole;
    if (rest <= -0.5f) --whole;
    return static_cast<std::int8_t>(whole);
}

// The grid vertex an edge's j-th sample is: south, north, west, east.
LevelIndices MakeIndices() {
    LevelIndices out;
    auto add = [&out](std::initializer_list<int> corners) {
        for (int c : corners) out.Indices.push_back(static_cast<std::uint16_t>(c));
    };
    for (int level = 0; level < kLevels; ++level) {
        const int step = 1 << level;
        for (int mask = 0; mask < kSkirtMasks; ++mask) {
            const auto l = static_cast<std::size_t>(level);
            const auto m = static_cast<std::size_t>(mask);
            out.First[l][m] = static_cast<int>(out.Indices.size());
            for (int row = 0; row < kChunkQuads; row += step) {
                for (int col = 0; col < kChunkQuads; col += step) {
                    const int a = row * kSide + col;
                    const int b = a + step;
                    const int c = a + step * kSide;
                    const int d = c + step;
                    add({a, c, b, b, c, d});
                }
            }
            for (int edge = 0; edge < 4; ++edge) {
                if ((mask & (1 << edge)) == 0) continue;
                const int skirt = kGridVertices + edge * kSide;
                for (int j = 0; j < kChunkQuads; j += step) {
                    add({EdgeVertex(edge, j), EdgeVertex(edge, j + step), skirt + j});
                    add({EdgeVertex(edge, j + step), skirt + j + step, skirt + j});
                }
            }
            out.Count[l][m] = static_cast<int>(out.Indices.size()) - out.First[l][m];
        }
    }
    return out;
}

// Frustum planes (a, b, c, d with the inside where a x + b y + c z + d >= 0) of a world-to-clip
// matrix.
std::array<glm::vec4, 6> Planes(const Matrix4& m) {
    // glm indexes the column first, so each of these gathers a row. A point is inside when x, y
    // and z lie between -w and w, which turns into the sums and differences below. The planes are
    // not normalised: only the sign of the result means anything.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

// Tests the corner farthest along each plane's inward normal: if even that one is outside, the
// whole box is. A box beyond the frustum that no single plane shuts out is kept, which costs a
// draw but loses no ground.
bool OutsideAny(const std::array<glm::vec4, 6>& planes, const Vector3& lo, const Vector3& hi) {
    for (const glm::vec4& p : planes) {
        const Vector3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
        if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0.0f) return true;
    }
    return false;
}

// The most a vertical metre anywhere in the box can span on screen, per pixel-per-metre at one
// metre: a level's error is vertical, and seen from a horizontal distance h and a height v it
// spans h / (h^2 + v^2), its part across the line of sight over the distance. That is largest
// at the box's lowest height difference, and at h = v where the box's horizontal range holds it.
float VerticalScale(const Vector3& eye, const Vector3& lo, const Vector3& hi) {
    const float v = std::max({lo.y - eye.y, eye.y - hi.y, 0.0f});
    const float nearX = std::max({lo.x - eye.x, eye.x - hi.x, 0.0f});
    const float nearZ = std::max({lo.z - eye.z, eye.z - hi.z, 0.0f});
    const float farX = std::max(std::abs(lo.x - eye.x), std::abs(hi.x - eye.x));
    const float farZ = std::max(std::abs(lo.z - eye.z), std::abs(hi.z - eye.z));
    // Picks the horizontal distance in range that is closest to v. With v = 10 and a range of 30
    // to 60, h is 30 and the result 30 / (900 + 100) = 0.03; with a range of 5 to 60, h is 10 and
    // the result 10 / 200 = 0.05.
    const float h = std::clamp(v, std::hypot(nearX, nearZ), std::hypot(farX, farZ));
    return h / std::max(h * h + v * v, 1e-6f);
}

}  // namespace

float Chunk::Error(int level) const {
    float worst = 0.0f;
    for (const PartErrors& part : PartError)
        worst = std::max(worst, part[static_cast<std::size_t>(level)]);
    return worst;
}

std::size_t ChunkGrid::VertexCount() const { return Chunks.size() * kChunkVertices; }

ChunkGrid BuildChunks(const TerrainData& data, Vertex* vertices) {
    const int res = data.HeightmapResolution();
    ChunkGrid grid;
    grid.Columns = grid.Rows = std::max(1, (res - 1 + kChunkQuads - 1) / kChunkQuads);
    grid.Spacing = {data.Size.x / static_cast<float>(std::max(res - 1, 1)),
                    data.Size.z / static_cast<float>(std::max(res - 1, 1))};
    grid.Chunks.resize(static_cast<std::size_t>(grid.Columns) * grid.Rows);
    const float last = static_cast<float>(res - 1);
    const std::vector<float>& fractions = data.Heights();
    // The normal of a sample from its neighbours' heights, one sample each way (the border's own
    // height standing in beyond it), as the interpolated surface has it there: glm::normalize's
    // arithmetic, written out so that a row of samples runs through it without calls.
    const float spanX = 2.0f * data.Size.x / last;
    const float spanZ = 2.0f * data.Size.z / last;
    const float scale = data.Size.y;
    auto chunkAt = [&grid](int row, int column) -> Chunk& {
        return grid.Chunks[static_cast<std::size_t>(row) * grid.Columns + column];
    };
    ParallelFor(grid.Rows, [&](int begin, int end) {
        std::vector<float> h(kGridVertices);
        // A chunk's columns, and those of their neighbours east and west, clamped to the terrain.
        std::array<int, kSide> columns{}, east{}, west{};
        std::array<float, kSide> slopeX{}, slopeZ{};
        for (int chunkRow = begin; chunkRow < end; ++chunkRow) {
            for (int chunkColumn = 0; chunkColumn < grid.Columns; ++chunkColumn) {
                Chunk& chunk = chunkAt(chunkRow, chunkColumn);
                Vertex* out = vertices == nullptr
                                  ? nullptr
                                  : vertices + (static_cast<std::size_t>(chunkRow) * grid.Columns +
                                                chunkColumn) *
                                                   kChunkVertices;
                for (int c = 0; c < kSide; ++c) {
                    const int column = std::min(chunkColumn * kChunkQuads + c, res - 1);
                    columns[static_cast<std::size_t>(c)] = column;
                    east[static_cast<std::size_t>(c)] = std::min(column + 1, res - 1);
                    west[static_cast<std::size_t>(c)] = std::max(column - 1, 0);
                }
                float low = INFINITY, high = -INFINITY;
                for (int r = 0; r < kSide; ++r) {
                    const int row = std::min(chunkRow * kChunkQuads + r, res - 1);
                    const float* here = &fractions[static_cast<std::size_t>(row) * res];
                    float* heights = &h[static_cast<std::size_t>(r * kSide)];
                    for (std::size_t c = 0; c < kSide; ++c) {
                        heights[c] = here[columns[c]] * scale;
                        low = std::min(low, heights[c]);
                        high = std::max(high, heights[c]);
                    }
                    if (out == nullptr) continue;
                    const float* north =
                        &fractions[static_cast<std::size_t>(std::min(row + 1, res - 1)) * res];
                    const float* south =
                        &fractions[static_cast<std::size_t>(std::max(row - 1, 0)) * res];
                    for (std::size_t c = 0; c < kSide; ++c) {
                        const float dhx = here[east[c]] * scale - here[west[c]] * scale;
                        const float dhz = north[columns[c]] * scale - south[columns[c]] * scale;
                        slopeX[c] = -dhx / spanX;
                        slopeZ[c] = -dhz / spanZ;
                    }
                    Vertex* line = out + r * kSide;
                    for (std::size_t c = 0; c < kSide; ++c) {
                        const float x = slopeX[c], z = slopeZ[c];
                        const float xx = x * x, zz = z * z;
                        const float inverse = 1.0f / std::sqrt(xx + 1.0f + zz);
                        line[c] = {heights[c], Fraction(x * inverse), Fraction(inverse),
                                   Fraction(z * inverse), 0};
                    }
                }
                const auto corner = [&](int r, int c) {
                    return Vector3(static_cast<float>(std::min(c, res - 1)) / last * data.Size.x,
                                   0.0f,
                                   static_cast<float>(std::min(r, res - 1)) / last * data.Size.z);
                };
                chunk.Min = corner(chunkRow * kChunkQuads, chunkColumn * kChunkQuads);
                chunk.Max = corner((chunkRow + 1) * kChunkQuads, (chunkColumn + 1) * kChunkQuads);
                chunk.Min.y = low;
                chunk.Max.y = high;
                chunk.PartError = {};
                for (int level = 1; level < kLevels; ++level)
                    LevelErrors(h, level, chunk.PartError);
                // A coarser level leaves out every vertex a finer one does.
                for (PartErrors& part : chunk.PartError)
                    for (std::size_t level = 1; level < kLevels; ++level)
                        part[level] = std::max(part[level], part[level - 1]);
            }
        }
    });
    if (vertices == nullptr) return grid;
    // A skirt must reach the lowest edge a neighbour of any level can leave beside it: its own
    // error and the neighbour's below the true edge. Edges on the terrain's border hang none.
    auto coarsest = [&](int row, int column) {
        if (row < 0 || column < 0 || row >= grid.Rows || column >= grid.Columns) return 0.0f;
        return chunkAt(row, column).Error(kLevels - 1);
    };
    ParallelFor(grid.Rows, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            for (int column = 0; column < grid.Columns; ++column) {
                const float reach = std::max({coarsest(row, column), coarsest(row - 1, column),
                                              coarsest(row + 1, column), coarsest(row, column - 1),
                                              coarsest(row, column + 1)});
                const float depth = 2.0f * reach + 0.1f;
                const bool border[4] = {row == 0, row == grid.Rows - 1, column == 0,
                                        column == grid.Columns - 1};
                Vertex* chunk = vertices + (static_cast<std::size_t>(row) * grid.Columns + column) *
                                               kChunkVertices;
                for (int edge = 0; edge < 4; ++edge) {
                    for (int j = 0; j < kSide; ++j) {
                        Vertex skirt = chunk[EdgeVertex(edge, j)];
                        if (!border[edge]) skirt.Height -= depth;
                        chunk[kGridVertices + edge * kSide + j] = skirt;
                    }
                }
            }
        }
    });
    return grid;
}

std::vector<std::uint8_t> ChunkLayers(const TerrainData& data, const ChunkGrid& grid) {
    std::vector<std::uint8_t> layers(grid.Chunks.size(), 0);
    const int a = data.AlphamapResolution();
    const int count = std::min(data.AlphamapLayers(), kTerrainLayers);
    if (a <= 0 || count <= 0) return layers;
    // The texels bilinear filtering reads from a splat coordinate: the two around it, each way.
    auto texels = [a](float from, float to, float size, int& first, int& last) {
        const float scale = static_cast<float>(a) / std::max(size, 1e-6f);
        first = std::clamp(static_cast<int>(std::floor(from * scale - 0.5f)), 0, a - 1);
        last = std::clamp(static_cast<int>(std::floor(to * scale - 0.5f)) + 1, 0, a - 1);
    };
    ParallelFor(static_cast<int>(grid.Chunks.size()), [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const Chunk& chunk = grid.Chunks[static_cast<std::size_t>(i)];
            int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
            texels(chunk.Min.x, chunk.Max.x, data.Size.x, c0, c1);
            texels(chunk.Min.z, chunk.Max.z, data.Size.z, r0, r1);
            // Every texel's four weights of a plane or'd together: a byte not zero is a layer.
            unsigned mask = 0;
            for (int plane = 0; plane * 4 < count; ++plane) {
                std::uint32_t bits = 0;
                for (int r = r0; r <= r1; ++r) {
                    bits |= data.SplatUnion(data.SplatOffset(r, c0, plane * 4) / 4,
                                            static_cast<std::size_t>(c1 - c0 + 1));
                }
                std::array<std::uint8_t, 4> any{};
                std::memcpy(any.data(), &bits, 4);
                for (int k = 0; k < 4 && plane * 4 + k < count; ++k)
                    if (any[static_cast<std::size_t>(k)] != 0) mask |= 1u << (plane * 4 + k);
            }
            layers[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(mask);
        }
    });
    return layers;
}

// Built on the first call and kept for the program's run; the language makes sure that happens
// once even when several threads call.
const LevelIndices& ChunkIndices() {
    static const LevelIndices indices = MakeIndices();
    return indices;
}

bool Cover::Hides(const Vector3& lo, const Vector3& hi) const {
    if (Grid == nullptr || Grid->Chunks.empty()) return false;
    const Vector3 coverLo = Origin + Grid->Chunks.front().Min;
    const Vector3 coverHi = Origin + Grid->Chunks.back().Max;
    if (lo.x < coverLo.x || hi.x > coverHi.x || lo.z < coverLo.z || hi.z > coverHi.z) return false;
    // The cover's chunks over the box; the lowest of them must not reach down to its top.
    const Chunk& first = Grid->Chunks.front();
    const float chunkX = std::max(first.Max.x - first.Min.x, 1e-6f);
    const float chunkZ = std::max(first.Max.z - first.Min.z, 1e-6f);
    auto index = [](float offset, float size, int count) {
        return std::clamp(static_cast<int>(std::floor(offset / size)), 0, count - 1);
    };
    const int c0 = index(lo.x - coverLo.x, chunkX, Grid->Columns);
    const int c1 = index(hi.x - coverLo.x, chunkX, Grid->Columns);
    const int r0 = index(lo.z - coverLo.z, chunkZ, Grid->Rows);
    const int r1 = index(hi.z - coverLo.z, chunkZ, Grid->Rows);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const Chunk& over = Grid->Chunks[static_cast<std::size_t>(r) * Grid->Columns + c];
            if (Origin.y + over.Min.y <= hi.y) return false;
        }
    }
    return true;
}

std::vector<ChunkDraw> SelectChunks(const ChunkGrid& grid, const Vector3& origin,
                                    const LodView& view, const std::vector<Cover>& covers) {
    std::vector<ChunkDraw> draws;
    draws.reserve(grid.Chunks.size());
    const auto planes = Planes(view.ViewProjection);
    for (std::size_t i = 0; i < grid.Chunks.size(); ++i) {
        const Chunk& chunk = grid.Chunks[i];
        const Vector3 lo = origin + chunk.Min;
        const Vector3 hi = origin + chunk.Max;
        const Vector3 nearest = glm::clamp(view.Eye, lo, hi);
        const float distance = glm::length(view.Eye - nearest);
        if (view.FullDetail) {
            draws.push_back({static_cast<int>(i), 0, 0, distance});
            continue;
        }
        const bool hidden = std::any_of(covers.begin(), covers.end(),
                                        [&](const Cover& cover) { return cover.Hides(lo, hi); });
        if (hidden || OutsideAny(planes, lo, hi)) continue;
        // Each part's error at its own distance: the far side of a chunk seen at a slant is
        // smaller on screen than its near side. A part's extent along one axis stops at the
        // terrain's last sample, which the samples past it repeat.
        auto span = [](float from, float to, float spacing, int part) {
            const float quads = static_cast<float>(part * kPartQuads);
            return std::pair(std::min(from + quads * spacing, to),
                             std::min(from + (quads + kPartQuads) * spacing, to));
        };
        std::array<float, kParts * kParts> scales{};
        for (int row = 0; row < kParts; ++row) {
            for (int column = 0; column < kParts; ++column) {
                const auto [x0, x1] = span(lo.x, hi.x, grid.Spacing.x, column);
                const auto [z0, z1] = span(lo.z, hi.z, grid.Spacing.y, row);
                scales[static_cast<std::size_t>(row * kParts + column)] =
                    view.Orthographic ? view.PixelsPerMetre
                                      : view.PixelsPerMetre *
                                            VerticalScale(view.Eye, {x0, lo.y, z0}, {x1, hi.y, z1});
            }
        }
        auto pixels = [&](int level) {
            float worst = 0.0f;
            for (std::size_t p = 0; p < scales.size(); ++p)
                worst = std::max(worst,
                                 chunk.PartError[p][static_cast<std::size_t>(level)] * scales[p]);
            return worst;
        };
        int level = 0;
        while (level + 1 < kLevels && pixels(level + 1) <= view.MaxPixelError) ++level;
        draws.push_back({static_cast<int>(i), level, 0, distance});
    }
    // Skirts where a drawn neighbour has another level (none at full detail: one level).
    std::vector<int> levelOf(grid.Chunks.size(), -1);
    for (const ChunkDraw& d : draws) levelOf[static_cast<std::size_t>(d.Chunk)] = d.Level;
    for (ChunkDraw& d : draws) {
        const int row = d.Chunk / grid.Columns;
        const int column = d.Chunk % grid.Columns;
        const int neighbours[4][2] = {
            {row - 1, column}, {row + 1, column}, {row, column - 1}, {row, column + 1}};
        for (int edge = 0; edge < 4; ++edge) {
            const auto [r, c] = neighbours[edge];
            if (r < 0 || c < 0 || r >= grid.Rows || c >= grid.Columns) continue;
            const int other = levelOf[static_cast<std::size_t>(r * grid.Columns + c)];
            if (other >= 0 && other != d.Level) d.Skirts |= 1 << edge;
        }
    }
    if (!view.FullDetail) {
        std::stable_sort(draws.begin(), draws.end(), [](const ChunkDraw& a, const ChunkDraw& b) {
            return a.Distance < b.Distance;
        });
    }
    return draws;
}

}  // namespace golfview::platform::lod
