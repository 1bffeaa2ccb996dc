// The terrain's chunks and levels of detail, without drawing: what each level's error is, where
// skirts hang, which chunks a view keeps and at what level.
#include "platform/render/TerrainChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace golfview::platform::lod {
namespace {

// A terrain of `res` samples a side over `size` metres, its heights from `height(column, row)`
// in metres (the vertical extent is 100 m).
template <typename Height>
TerrainData MakeTerrain(int res, float size, Height height) {
    TerrainData data(res, 16, 7);
    data.Size = {size, 100.0f, size};
    std::vector<float> heights(static_cast<std::size_t>(res) * res);
    for (int row = 0; row < res; ++row)
        for (int column = 0; column < res; ++column)
            heights[static_cast<std::size_t>(row) * res + column] = height(column, row) / 100.0f;
    data.SetHeights(std::move(heights));
    return data;
}

TEST(TerrainChunksTest, LevelErrorsCountTheSamplesACoarseLevelSkips) {
    // One sample raised 2 m at an odd column: every level but the full one steps over it.
    const TerrainData spike = MakeTerrain(
        kChunkQuads + 1, 64.0f, [](int c, int r) { return c == 5 && r == 8 ? 12.0f : 10.0f; });
    const ChunkGrid grid = BuildChunks(spike, nullptr);
    ASSERT_EQ(grid.Chunks.size(), 1u);
    const Chunk& chunk = grid.Chunks[0];
    EXPECT_FLOAT_EQ(chunk.Error(0), 0.0f);
    for (int level = 1; level < kLevels; ++level) EXPECT_NEAR(chunk.Error(level), 2.0f, 1e-4f);
    // The error is the spike's part's alone: column 5, row 8 lies in the second row of parts.
    for (int part = 0; part < kParts * kParts; ++part) {
        const float expected = part == 1 * kParts + 0 ? 2.0f : 0.0f;
        for (int level = 1; level < kLevels; ++level)
            EXPECT_NEAR(chunk.PartError[part][level], expected, 1e-4f) << part << " " << level;
    }
    EXPECT_NEAR(chunk.Min.y, 10.0f, 1e-4f);
    EXPECT_NEAR(chunk.Max.y, 12.0f, 1e-4f);

    // A plane is drawn exactly by every level; a bowl loses more the coarser the level.
    const ChunkGrid plane = BuildChunks(
        MakeTerrain(kChunkQuads + 1, 64.0f, [](int c, int r) { return 0.1f * c + 0.2f * r; }),
        nullptr);
    for (int level = 0; level < kLevels; ++level)
        EXPECT_NEAR(plane.Chunks[0].Error(level), 0.0f, 1e-3f);
    const ChunkGrid bowl = BuildChunks(MakeTerrain(kChunkQuads + 1, 64.0f,
                                                   [](int c, int r) {
                                                       const float x = c - 16.0f, y = r - 16.0f;
                                                       return 0.01f * (x * x + y * y);
                                                   }),
                                       nullptr);
    for (int level = 1; level < kLevels; ++level)
        EXPECT_GT(bowl.Chunks[0].Error(level), bowl.Chunks[0].Error(level - 1)) << level;
}

// What a level's part errors and a vertex's normal are, computed the plain way: every quad of the
// level that holds a sample (on its edges too) measures it against its own triangle, and the
// normal's components are rounded with std::lround. The builder must give the same bits: a level
// chosen from another float would move the picture.
TEST(TerrainChunksTest, ErrorsAndNormalsMatchThePlainComputationBitForBit) {
    struct Case {
        int res;
        float size;
    };
    for (const Case c : {Case{kChunkQuads + 1, 64.0f}, Case{2 * kChunkQuads + 7, 300.0f},
                         Case{3 * kChunkQuads + 1, 1000.0f}}) {
        // Rough, uneven ground: the largest error of a part lies anywhere, on edges too.
        const TerrainData data = MakeTerrain(c.res, c.size, [](int col, int row) {
            const unsigned hash =
                (static_cast<unsigned>(col) * 73856093u) ^ (static_cast<unsigned>(row) * 19349663u);
            return 40.0f + 8.0f * std::sin(col * 0.37f) * std::cos(row * 0.21f) +
                   static_cast<float>(hash % 1000u) * 0.004f;
        });
        const int side = ChunksPerSide(c.res);
        std::vector<Vertex> vertices(static_cast<std::size_t>(side) * side * kChunkVertices);
        const ChunkGrid grid = BuildChunks(data, vertices.data());
        const float last = static_cast<float>(c.res - 1);
        auto height = [&](int col, int row) {
            col = std::min(col, c.res - 1);
            row = std::min(row, c.res - 1);
            return data.Heights()[static_cast<std::size_t>(row) * c.res + col] * data.Size.y;
        };
        for (int chunkRow = 0; chunkRow < side; ++chunkRow) {
            for (int chunkCol = 0; chunkCol < side; ++chunkCol) {
                const std::size_t index = static_cast<std::size_t>(chunkRow) * side + chunkCol;
                auto h = [&](int r, int col) {
                    return height(chunkCol * kChunkQuads + col, chunkRow * kChunkQuads + r);
                };
                std::array<PartErrors, kParts * kParts> expected{};
                for (int level = 1; level < kLevels; ++level) {
                    const int step = 1 << level;
                    const float inverse = 1.0f / static_cast<float>(step);
                    for (int qr = 0; qr < kChunkQuads; qr += step) {
                        for (int qc = 0; qc < kChunkQuads; qc += step) {
                            const float h00 = h(qr, qc), h01 = h(qr, qc + step);
                            const float h10 = h(qr + step, qc), h11 = h(qr + step, qc + step);
                            for (int i = 0; i <= step; ++i) {
                                for (int j = 0; j <= step; ++j) {
                                    const float u = static_cast<float>(j) * inverse;
                                    const float v = static_cast<float>(i) * inverse;
                                    const float lower = h00 + v * (h10 - h00) + u * (h01 - h00);
                                    const float upper =
                                        h11 + (1 - v) * (h01 - h11) + (1 - u) * (h10 - h11);
                                    const float error = std::abs(h(qr + i, qc + j) -
                                                                 (u + v <= 1.0f ? lower : upper));
                                    const int part =
                                        std::min((qr + i) / kPartQuads, kParts - 1) * kParts +
                                        std::min((qc + j) / kPartQuads, kParts - 1);
                                    float& worst = expected[static_cast<std::size_t>(part)]
                                                           [static_cast<std::size_t>(level)];
                                    worst = std::max(worst, error);
                                }
                            }
                        }
                    }
                }
                for (PartErrors& part : expected)
                    for (std::size_t level = 1; level < kLevels; ++level)
                        part[level] = std::max(part[level], part[level - 1]);
                for (std::size_t part = 0; part < expected.size(); ++part) {
                    for (std::size_t level = 0; level < kLevels; ++level) {
                        ASSERT_EQ(
                            std::bit_cast<std::uint32_t>(grid.Chunks[index].PartError[part][level]),
                            std::bit_cast<std::uint32_t>(expected[part][level]))
                            << c.res << " chunk " << index << " part " << part << " level "
                            << level;
                    }
                }
                const Vertex* out = &vertices[index * kChunkVertices];
                for (int r = 0; r < kSide; ++r) {
                    for (int col = 0; col < kSide; ++col) {
                        const int x = std::min(chunkCol * kChunkQuads + col, c.res - 1);
                        const int z = std::min(chunkRow * kChunkQuads + r, c.res - 1);
                        const float dhx =
                            height(std::min(x + 1, c.res - 1), z) - height(std::max(x - 1, 0), z);
                        const float dhz =
                            height(x, std::min(z + 1, c.res - 1)) - height(x, std::max(z - 1, 0));
                        const Vector3 n =
                            glm::normalize(Vector3(-dhx / (2.0f * data.Size.x / last), 1.0f,
                                                   -dhz / (2.0f * data.Size.z / last)));
                        auto fraction = [](float value) {
                            return std::lround(std::clamp(value, -1.0f, 1.0f) * 127.0f);
                        };
                        const Vertex& vertex = out[r * kSide + col];
                        ASSERT_EQ(vertex.Nx, fraction(n.x)) << c.res << " " << index << " " << r;
                        ASSERT_EQ(vertex.Ny, fraction(n.y)) << c.res << " " << index << " " << r;
                        ASSERT_EQ(vertex.Nz, fraction(n.z)) << c.res << " " << index << " " << r;
                    }
                }
            }
        }
    }
}

TEST(TerrainChunksTest, ChunksCoverAnyResolutionToItsEdges) {
    struct Case {
        int res;
        int chunks;
    };
    for (const Case c :
         {Case{2, 1}, Case{kChunkQuads + 1, 1}, Case{kChunkQuads + 2, 2},
          Case{100, (99 + kChunkQuads - 1) / kChunkQuads}, Case{513, 512 / kChunkQuads}}) {
        // Heights that tell every sample apart.
        auto height = [](int column, int row) { return 0.05f * column + 0.0003f * row; };
        const TerrainData data = MakeTerrain(c.res, 300.0f, height);
        const int side = ChunksPerSide(c.res);
        std::vector<Vertex> vertices(static_cast<std::size_t>(side) * side * kChunkVertices);
        const ChunkGrid grid = BuildChunks(data, vertices.data());
        EXPECT_EQ(grid.Columns, c.chunks) << c.res;
        ASSERT_EQ(grid.VertexCount(), vertices.size()) << c.res;
        // Each grid vertex holds the sample its index stands for (the drawing reads its column
        // and row from there), clamped to the last one; together they reach the far corner.
        bool corner = false;
        for (std::size_t v = 0; v < vertices.size(); ++v) {
            const int chunk = static_cast<int>(v / kChunkVertices);
            const int local = static_cast<int>(v % kChunkVertices);
            if (local >= kGridVertices) continue;
            const int column = std::min(chunk % side * kChunkQuads + local % kSide, c.res - 1);
            const int row = std::min(chunk / side * kChunkQuads + local / kSide, c.res - 1);
            ASSERT_NEAR(vertices[v].Height, height(column, row), 1e-4f) << c.res << " " << v;
            corner = corner || (column == c.res - 1 && row == c.res - 1);
        }
        EXPECT_TRUE(corner) << c.res;
        EXPECT_NEAR(grid.Chunks.back().Max.x, 300.0f, 1e-3f) << c.res;
    }
}

TEST(TerrainChunksTest, EveryLevelCoversTheChunkOnceAndSkirtsHangOnlyInside) {
    const LevelIndices& levels = ChunkIndices();
    for (int level = 0; level < kLevels; ++level) {
        const int quads = (kChunkQuads >> level) * (kChunkQuads >> level);
        const int skirt = (kChunkQuads >> level) * 2;  // one edge's
        for (int mask = 0; mask < kSkirtMasks; ++mask) {
            const int edges = std::popcount(static_cast<unsigned>(mask));
            EXPECT_EQ(levels.Count[level][mask] / 3, 2 * quads + edges * skirt) << level << mask;
            // The skirts asked for, each on its own edge's vertices.
            for (int t = 2 * quads; t < levels.Count[level][mask] / 3; ++t) {
                const int skirtVertex =
                    *std::max_element(&levels.Indices[levels.First[level][mask] + t * 3],
                                      &levels.Indices[levels.First[level][mask] + t * 3 + 3]);
                ASSERT_GE(skirtVertex, kGridVertices);
                EXPECT_TRUE(mask & (1 << ((skirtVertex - kGridVertices) / kSide)));
            }
        }
        // The grid triangles of a level tile the chunk: their flat areas add up to its area.
        double area = 0.0;
        for (int t = 0; t < 2 * quads; ++t) {
            int corner[3];
            for (int k = 0; k < 3; ++k)
                corner[k] = levels.Indices[levels.First[level][0] + t * 3 + k];
            for (int k : corner) ASSERT_LT(k, kGridVertices);
            auto at = [](int i) { return std::pair<double, double>(i % kSide, i / kSide); };
            const auto [ax, ay] = at(corner[0]);
            const auto [bx, by] = at(corner[1]);
            const auto [cx, cy] = at(corner[2]);
            area += std::abs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2.0;
        }
        EXPECT_DOUBLE_EQ(area, double(kChunkQuads) * kChunkQuads) << level;
    }

    // Two by two chunks of a rough terrain: skirts of inner edges reach below any neighbour's
    // coarsest surface; on the terrain's border they stay at the edge.
    const int res = 2 * kChunkQuads + 1;
    std::vector<Vertex> vertices(4 * kChunkVertices);
    const TerrainData rough = MakeTerrain(res, 128.0f, [](int c, int r) {
        return 20.0f + 5.0f * std::sin(c * 0.7f) * std::cos(r * 0.3f);
    });
    const ChunkGrid grid = BuildChunks(rough, vertices.data());
    ASSERT_EQ(grid.Chunks.size(), 4u);
    float worst = 0.0f;
    for (const Chunk& c : grid.Chunks) worst = std::max(worst, c.Error(kLevels - 1));
    const Vertex* southWest = &vertices[0];
    // South edge (row 0) is the terrain's border; the north edge (row kChunkQuads) is inside.
    for (int j = 0; j < kSide; ++j) {
        EXPECT_FLOAT_EQ(southWest[kGridVertices + j].Height, southWest[j].Height);
        const Vertex& edge = southWest[kChunkQuads * kSide + j];
        const Vertex& skirt = southWest[kGridVertices + kSide + j];
        EXPECT_LE(skirt.Height, edge.Height - 2.0f * worst);
    }
}

TEST(TerrainChunksTest, ChunkLayersHoldEveryLayerTheFilterReadsOverTheChunk) {
    // 4 x 4 chunks of 32 m over a splat map of one texel a metre: layer 0 everywhere, but for a
    // patch of layer 2 inside chunk (row 1, column 1) and one texel of layer 3 on the first
    // column of chunk (0, 2), which the filter also reads at the east edge of chunk (0, 1).
    const int res = 4 * kChunkQuads + 1, a = 128, layers = 7;
    TerrainData data(res, a, layers);
    data.Size = {128.0f, 10.0f, 128.0f};
    std::vector<float> weights(static_cast<std::size_t>(a) * a * layers, 0.0f);
    auto at = [&](int row, int column, int layer) -> float& {
        return weights[(static_cast<std::size_t>(row) * a + column) * layers + layer];
    };
    for (int r = 0; r < a; ++r) {
        for (int c = 0; c < a; ++c) {
            const bool patch = r >= 40 && r <= 50 && c >= 40 && c <= 50;
            const bool dot = r == 10 && c == 64;
            at(r, c, patch ? 2 : dot ? 3 : 0) = 1.0f;
        }
    }
    data.SetAlphamaps(weights);
    const ChunkGrid grid = BuildChunks(data, nullptr);
    const std::vector<std::uint8_t> masks = ChunkLayers(data, grid);
    ASSERT_EQ(masks.size(), grid.Chunks.size());
    for (int row = 0; row < grid.Rows; ++row) {
        for (int column = 0; column < grid.Columns; ++column) {
            std::uint8_t expected = 0b1;
            if (row == 1 && column == 1) expected = 0b101;
            if (row == 0 && (column == 1 || column == 2)) expected = 0b1001;
            EXPECT_EQ(masks[static_cast<std::size_t>(row * grid.Columns + column)], expected)
                << "chunk row " << row << " column " << column;
        }
    }
}

// A camera at `eye` looking along `forward` with a 60 degree view of 720 pixels.
LodView ViewFrom(const Vector3& eye, const Vector3& forward) {
    LodView view;
    view.Eye = eye;
    const Matrix4 look = glm::lookAt(eye, eye + forward, Vector3(0, 1, 0));
    view.ViewProjection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 5000.0f) * look;
    view.PixelsPerMetre = 720.0f / (2.0f * std::tan(glm::radians(30.0f)));
    return view;
}

// The most pixels a vertical step of `metres` spans anywhere in the box where the view sees it:
// both ends of the step projected, at points through the box. A flat picture stretches what lies
// off its centre by the distance over the depth; that is taken out, as a pixel of error means a
// pixel's angle.
float SpannedPixels(const LodView& view, const Vector3& lo, const Vector3& hi, float metres) {
    float worst = 0.0f;
    auto pixel = [&](const Vector3& p, glm::vec2& out) {
        const glm::vec4 clip = view.ViewProjection * glm::vec4(p, 1.0f);
        if (clip.w <= 0.3f) return false;
        out = glm::vec2(clip.x, clip.y) / clip.w * glm::vec2(640.0f, 360.0f) *
              (clip.w / glm::length(p - view.Eye));
        return std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w;
    };
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j) {
            for (int k = 0; k <= 2; ++k) {
                const Vector3 f(i / float(kSteps), k / 2.0f, j / float(kSteps));
                const Vector3 p = lo + (hi - lo) * f;
                glm::vec2 a, b;
                if (pixel(p, a) && pixel(p + Vector3(0, metres, 0), b))
                    worst = std::max(worst, glm::length(b - a));
            }
        }
    }
    return worst;
}

TEST(TerrainChunksTest, SelectionKeepsWhatIsInViewNearestFirstAndFinerNearer) {
    const int res = 8 * kChunkQuads + 1;
    const TerrainData hills = MakeTerrain(res, 1000.0f, [](int c, int r) {
        return 30.0f + 10.0f * std::sin(c * 0.05f) * std::sin(r * 0.04f) +
               0.3f * std::sin(c * 1.3f);
    });
    const ChunkGrid grid = BuildChunks(hills, nullptr);
    const Vector3 origin(-500.0f, 0.0f, -500.0f);
    // Standing at the south edge, looking north along the ground.
    const LodView view = ViewFrom({0.0f, 60.0f, -500.0f}, glm::normalize(Vector3(0, -0.2f, 1)));
    const std::vector<ChunkDraw> draws = SelectChunks(grid, origin, view, {});
    ASSERT_FALSE(draws.empty());
    EXPECT_LT(draws.size(), grid.Chunks.size()) << "the chunks behind and beside are left out";
    for (std::size_t i = 1; i < draws.size(); ++i) {
        EXPECT_LE(draws[i - 1].Distance, draws[i].Distance);
    }
    bool coarse = false;
    std::vector<int> levelOf(grid.Chunks.size(), -1);
    for (const ChunkDraw& d : draws) levelOf[d.Chunk] = d.Level;
    for (const ChunkDraw& d : draws) {
        // A skirt exactly on the edges shared with a drawn chunk of another level.
        const int row = d.Chunk / grid.Columns, column = d.Chunk % grid.Columns;
        const int neighbour[4] = {row > 0 ? d.Chunk - grid.Columns : -1,
                                  row + 1 < grid.Rows ? d.Chunk + grid.Columns : -1,
                                  column > 0 ? d.Chunk - 1 : -1,
                                  column + 1 < grid.Columns ? d.Chunk + 1 : -1};
        for (int edge = 0; edge < 4; ++edge) {
            const int other = neighbour[edge] < 0 ? -1 : levelOf[neighbour[edge]];
            EXPECT_EQ((d.Skirts >> edge) & 1, other >= 0 && other != d.Level ? 1 : 0)
                << d.Chunk << " edge " << edge;
        }
        const Chunk& chunk = grid.Chunks[static_cast<std::size_t>(d.Chunk)];
        // Every part under the pixel limit on screen at the chosen level; one level coarser,
        // some part near or over it.
        float coarser = 0.0f;
        for (int part = 0; part < kParts * kParts; ++part) {
            const float metres = 1000.0f / (res - 1);
            const Vector3 corner = origin + chunk.Min +
                                   Vector3(part % kParts, 0, part / kParts) * (kPartQuads * metres);
            const Vector3 lo(corner.x, origin.y + chunk.Min.y, corner.z);
            const Vector3 hi = Vector3(corner.x, origin.y + chunk.Max.y, corner.z) +
                               Vector3(kPartQuads * metres, 0, kPartQuads * metres);
            const PartErrors& error = chunk.PartError[static_cast<std::size_t>(part)];
            EXPECT_LE(SpannedPixels(view, lo, hi, error[d.Level]), view.MaxPixelError * 1.01f)
                << d.Chunk << " part " << part;
            if (d.Level + 1 < kLevels)
                coarser = std::max(coarser, SpannedPixels(view, lo, hi, error[d.Level + 1]));
        }
        if (d.Level + 1 < kLevels && chunk.Error(d.Level + 1) > chunk.Error(d.Level)) {
            EXPECT_GT(coarser, view.MaxPixelError * 0.7f) << d.Chunk;
        }
        coarse = coarse || d.Level > 0;
    }
    EXPECT_TRUE(coarse) << "far chunks draw coarser";
    // Every chunk the camera's view holds is kept: the chunk under the point it looks at.
    const int below = (grid.Rows / 2) * grid.Columns + grid.Columns / 2;
    const LodView down = ViewFrom({1.0f, 400.0f, 1.0f}, Vector3(0.001f, -1, 0));
    const auto center = SelectChunks(grid, origin, down, {});
    EXPECT_TRUE(std::any_of(center.begin(), center.end(),
                            [&](const ChunkDraw& d) { return d.Chunk == below; }));

    // A finer terrain over the middle: chunks wholly under it go, chunks it only overlaps stay,
    // and so do chunks that reach above it anywhere.
    struct CoverCase {
        const char* name;
        float height;  // of the finer terrain, metres
        bool hidesAny;
    };
    for (const CoverCase c :
         {CoverCase{"above the hills", 60.0f, true}, CoverCase{"among the hills", 30.0f, true},
          CoverCase{"below the hills", 15.0f, false}}) {
        const TerrainData fine =
            MakeTerrain(4 * kChunkQuads + 1, 520.0f, [&](int, int) { return c.height; });
        const ChunkGrid fineGrid = BuildChunks(fine, nullptr);
        const Cover middle{&fineGrid, Vector3(-260.0f, 0.0f, -260.0f)};
        const auto covered = SelectChunks(grid, origin, down, {middle});
        EXPECT_EQ(covered.size() < center.size(), c.hidesAny) << c.name;
        for (const ChunkDraw& d : center) {
            const Chunk& box = grid.Chunks[static_cast<std::size_t>(d.Chunk)];
            const Vector3 lo = origin + box.Min, hi = origin + box.Max;
            const bool inside =
                lo.x >= -260.0f && hi.x <= 260.0f && lo.z >= -260.0f && hi.z <= 260.0f;
            const bool kept = std::any_of(covered.begin(), covered.end(),
                                          [&](const ChunkDraw& k) { return k.Chunk == d.Chunk; });
            EXPECT_EQ(kept, !(inside && hi.y < c.height)) << c.name << " chunk " << d.Chunk;
        }
    }

    // Full detail: every chunk, every one at level 0, whatever the view and the cover.
    LodView full = view;
    full.FullDetail = true;
    const TerrainData fine = MakeTerrain(kChunkQuads + 1, 520.0f, [](int, int) { return 90.0f; });
    const ChunkGrid fineGrid = BuildChunks(fine, nullptr);
    const auto all = SelectChunks(grid, origin, full, {Cover{&fineGrid, {-260.0f, 0.0f, -260.0f}}});
    ASSERT_EQ(all.size(), grid.Chunks.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].Chunk, static_cast<int>(i));
        EXPECT_EQ(all[i].Level, 0);
        EXPECT_EQ(all[i].Skirts, 0);
    }
}

}  // namespace
}  // namespace golfview::platform::lod
