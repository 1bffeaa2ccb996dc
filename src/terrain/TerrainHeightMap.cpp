/*
 * Turns elevation points, or just their bounding box, into a terrain's size, position and square
 * height grid, and reads heights back from that grid. UpdateTerrain projects the points to offsets
 * from their south-west corner and passes them to UpdateTerrainHeightMap, which snaps them to
 * cells in a sorted table; FillFromSampleTable then interpolates between those cells. Grid values
 * are fractions of the terrain's vertical size, so size and grid belong together. UpdateTerrainNoH
 * ignores elevations and lays a level slab. Writing and reading both round through Nearest, so a
 * sample is found by the rule that placed it.
 */
#include "terrain/TerrainHeightMap.h"

#include "geo/ProjectionHelper.h"
#include "platform/base/Parallel.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace golfview::terrain {

using platform::Vector2;

// Saturates at the limits of int, because casting a float outside that range is undefined
// behaviour. NaN and the infinities give 0, so a division by a zero extent still ends in an index.
// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int Nearest(float value) {
    if (!std::isfinite(value)) return 0;
    const float rounded = std::nearbyint(value);  // the default mode rounds ties to even
    // The largest int has no exact float and converts to 2147483648, one past the range, so
    // equality has to saturate as well.
    if (rounded >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

// The minimum has to be known before any point is projected, since vertices are offsets from it
// while the object's position is the corner's own offset from the reference point. An empty list
// puts the object at x and z 0, and UpdateTerrainHeightMap then makes the terrain flat.
void UpdateTerrain(const std::vector<ShapePoint>& heightPoints, const GeoFrame& referencePoint,
                   platform::SceneObject& terrainObject, platform::TerrainData& terrain,
                   float heightOffset, int smoothingStepFactor) {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    for (const ShapePoint& p : heightPoints) {
        if (p.x < minX) minX = p.x;
        if (p.y < minY) minY = p.y;
    }
    std::vector<Vector2> vertices;
    std::vector<float> elevations;
    vertices.reserve(heightPoints.size());
    elevations.reserve(heightPoints.size());
    for (const ShapePoint& p : heightPoints) {
        // The minimum is subtracted in double precision, before the result becomes floats, so
        // large map coordinates keep their fine digits.
        vertices.push_back(ProjectionHelper::ConvertTo(p.x - minX, p.y - minY, referencePoint));
        elevations.push_back(static_cast<float>(p.z));
    }
    const Vector2 corner =
        heightPoints.empty() ? Vector2(0.0f)
                             : ProjectionHelper::ConvertTo(minX - referencePoint.x,
                                                           minY - referencePoint.y, referencePoint);
    terrainObject.GetTransform().SetPosition({corner.x, heightOffset, corner.y});
    UpdateTerrainHeightMap(vertices, elevations, terrain, smoothingStepFactor);
}

// The step counts entries of the table, not grid cells: data rows 0, 4, 9 and 15 form the bands
// 0-4, 4-9 and 9-15 at step 1, but the single band 0-15 at step 3. With no more data rows than the
// step there is no band, and the grid stays as the caller filled it.
void FillFromSampleTable(std::vector<float>& grid, const SampleTable& table, int res, int step) {
    auto cell = [&](int row, int column) -> float& {
        return grid[static_cast<std::size_t>(row) * res + column];
    };
    std::vector<int> rows;
    // The map iterates in ascending key order, so the rows run from south to north without
    // duplicates and y2 - y1 below is never zero.
    for (const auto& [row, columns] : table) rows.push_back(row);
    const int s = std::max(1, step);
    const int rowCount = static_cast<int>(rows.size());
    // Writes only inside the grid: vertices beyond the extent (there are none from
    // UpdateTerrain) must not write outside it.
    auto put = [&](int y, int x, float value) {
        if (y >= 0 && y < res && x >= 0 && x < res) cell(y, x) = value;
    };
    // The loops keep to the grid too: a vertex far beyond it would otherwise walk millions of
    // cells that put() then discards.
    auto from = [](int first) { return std::max(first, 0); };
    auto upTo = [res](int end) { return std::min(end, res); };
    if (rowCount - s >= 1) {
        // Each band of rows between two sample rows (and the margins beyond the first and last)
        // is written by its own block row alone: the bands are filled side by side.
        const int bands = (rowCount - s + s - 1) / s;
        // The band count is (rowCount - s) / s rounded up, matching the starts r takes: 10 rows at
        // step 3 start at entries 0, 3 and 6. The workers share the table but only read it.
        platform::ParallelFor(bands, [&](int firstBand, int endBand) {
            for (int r = firstBand * s; r < std::min(rowCount - s, endBand * s); r += s) {
                const int y1 = rows[static_cast<std::size_t>(r)];
                const int y2 = rows[static_cast<std::size_t>(r + s)];
                const auto& row1 = table.at(y1);
                const auto& row2 = table.at(y2);
                std::vector<int> c1;
                std::vector<int> c2;
                for (const auto& [c, v] : row1) c1.push_back(c);
                for (const auto& [c, v] : row2) c2.push_back(c);
                const int n1 = static_cast<int>(c1.size());
                const int n2 = static_cast<int>(c2.size());
                struct Block {
                    int c, x1, x2;
                    float a, b, cc, d;
                };
                std::vector<Block> blocks;
                // Samples are paired by their place in each row, not by their column: the c-th of
                // the southern row goes with the c-th of the northern one. The two limits keep c +
                // s inside the shorter row.
                for (int c = 0; c < n1 - s && c < n2 - s; c += s) {
                    const int x1 = c1[static_cast<std::size_t>(c)];
                    const int x2 = c1[static_cast<std::size_t>(c + s)];
                    const int x3 = c2[static_cast<std::size_t>(c)];
                    const int x4 = c2[static_cast<std::size_t>(c + s)];
                    // The block's x range comes from the southern row alone; x3 and x4 only fetch
                    // the northern heights. The corners are a south-west, b north-west, cc
                    // south-east and d north-east.
                    blocks.push_back(
                        {c, x1, x2, row1.at(x1), row2.at(x3), row1.at(x2), row2.at(x4)});
                }
                auto tx = [](int x, int x1, int x2) {
                    return static_cast<float>(x - x1) / static_cast<float>(x2 - x1);
                };
                // Interior rows of the block, with the west and east margins.
                for (const Block& k : blocks) {
                    // Stopping short of y2 leaves that row to the next band, so two workers never
                    // write the same row.
                    for (int y = from(y1); y < upTo(y2); ++y) {
                        const float ty = static_cast<float>(y - y1) / static_cast<float>(y2 - y1);
                        // The west and east edges are blended along y first, then the cell between
                        // them along x. With a = 0.2, b = 0.4, cc = 0.6 and d = 0.8, the middle of
                        // the block has left 0.3, right 0.7 and height 0.5.
                        const float left = (1 - ty) * k.a + ty * k.b;
                        const float right = (1 - ty) * k.cc + ty * k.d;
                        for (int x = from(k.x1); x < upTo(k.x2); ++x) {
                            const float t = tx(x, k.x1, k.x2);
                            put(y, x, (1 - t) * left + t * right);
                        }
                        if (k.c == 0 && k.x1 >= 1) {
                            for (int x = 0; x < upTo(k.x1); ++x) put(y, x, left);
                        }
                        if (k.c == n1 - 2 * s && k.x2 < res) {
                            // This starts at x2 itself because the block's own loop stops one
                            // column before it.
                            for (int x = from(k.x2); x < res; ++x) put(y, x, right);
                        }
                    }
                }
                // A margin row repeats the profile of a data row: each block's west and east
                // heights on it, and beyond the first and last block their own.
                auto margin = [&](int yFrom, int yTo, float Block::*west, float Block::*east) {
                    // The member pointers choose the edge to repeat: a and cc for the southern
                    // row, b and d for the northern. Nothing is blended along y, so the margin's
                    // rows are all alike.
                    for (const Block& k : blocks) {
                        for (int y = yFrom; y < yTo; ++y) {
                            for (int x = from(k.x1); x < upTo(k.x2); ++x) {
                                const float t = tx(x, k.x1, k.x2);
                                put(y, x, (1 - t) * k.*west + t * k.*east);
                            }
                            if (k.c == 0 && k.x1 >= 1) {
                                for (int x = 0; x < upTo(k.x1); ++x) put(y, x, k.*west);
                            }
                            if (k.c == n1 - 2 * s && k.x2 < res) {
                                for (int x = from(k.x2); x < res; ++x) put(y, x, k.*east);
                            }
                        }
                    }
                };
                // South margin: the profile of the block's own southern row.
                if (r == 0 && y1 >= 1) margin(0, upTo(y1), &Block::a, &Block::cc);
                // North margin, from the last data row on: the profile of that row.
                if (r == rowCount - 2 * s && y2 < res) margin(from(y2), res, &Block::b, &Block::d);
            }
        });
    }
}

// Expects positions that start at 0 in both directions: they are divided by the extent without
// subtracting the minimum. Samples from 100 to 300 have a width of 200, and the last would land at
// 1.5 times the grid.
void UpdateTerrainHeightMap(const std::vector<Vector2>& vertices,
                            const std::vector<float>& elevations,
                            platform::TerrainData& terrainData, int smoothingStepFactor) {
    const int res = terrainData.HeightmapResolution();
    // Starting from the infinities makes an empty list end with infinite extents, which the usable
    // test rejects.
    float minE = std::numeric_limits<float>::infinity(), maxE = -minE;
    float minN = minE, maxN = -minE;
    float maxH = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector2& v = vertices[i];
        if (v.x < minE) minE = v.x;
        if (v.x > maxE) maxE = v.x;
        if (v.y < minN) minN = v.y;
        if (v.y > maxN) maxN = v.y;
        if (i < elevations.size() && elevations[i] > maxH) maxH = elevations[i];
    }
    const float width = std::abs(maxE - minE);
    const float length = std::abs(maxN - minN);
    const float top = std::abs(maxH);
    std::vector<float> grid(static_cast<std::size_t>(res) * res, 0.0f);
    auto cell = [&](int row, int column) -> float& {
        return grid[static_cast<std::size_t>(row) * res + column];
    };

    // The three extents are divisors further down, and elevations is indexed by vertex, so it must
    // be at least as long.
    const bool usable = !vertices.empty() && elevations.size() >= vertices.size() &&
                        std::isfinite(width) && std::isfinite(length) && std::isfinite(top) &&
                        width > 0.0f && length > 0.0f && top > 0.0f;
    if (!usable) {
        // Nothing to interpolate over: a flat terrain at its base.
        auto extent = [](float e) { return std::isfinite(e) && e > 0.0f ? e : 1.0f; };
        terrainData.Size = {extent(width), extent(top), extent(length)};
        terrainData.SetHeights(std::move(grid));
        return;
    }
    terrainData.Size = {width, top, length};

    SampleTable table;
    const auto last = static_cast<float>(res - 1);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // Scaling by res - 1 puts the far edge on the last sample. With a width of 200 and 513
        // samples, x = 100 gives 0.5 * 512 = column 256.
        const int col = Nearest(vertices[i].x / width * last);
        const int row = Nearest(vertices[i].y / length * last);
        const float h = elevations[i] * ProjectionHelper::UnitScaleFactor / top;
        // Unlike the table, the grid keeps the last vertex of a cell.
        if (row >= 0 && row < res && col >= 0 && col < res) cell(row, col) = h;
        table[row].emplace(col, h);  // the first vertex of a cell wins in the table
    }

    // Runs after the direct writes and replaces them wherever a block covers their cell, so
    // samples skipped by a larger step give way to the interpolated surface. Where nothing is
    // filled, the direct samples stand alone among zeros.
    FillFromSampleTable(grid, table, res, smoothingStepFactor);
    terrainData.SetHeights(std::move(grid));
}

// Only the x and y of the points count. Opposite corners of the box are projected separately, and
// their difference gives the horizontal size.
void UpdateTerrainNoH(const RecordList& records, const GeoFrame& referencePoint,
                      platform::SceneObject& terrainObject, platform::TerrainData& terrain,
                      float heightOffset) {
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minY = minX, maxY = -minX;
    for (const auto& record : records) {
        for (const ShapePart& part : record->Parts) {
            for (const ShapePoint& p : part.Points) {
                if (p.x < minX) minX = p.x;
                if (p.x > maxX) maxX = p.x;
                if (p.y < minY) minY = p.y;
                if (p.y > maxY) maxY = p.y;
            }
        }
    }
    const int res = terrain.HeightmapResolution();
    // Without points the minima stay at plus infinity and the maxima at minus infinity, so these
    // comparisons fail.
    if (!(minX <= maxX) || !(minY <= maxY)) {
        // No point at all: a flat 1 m slab at the reference point rather than an infinite one.
        terrainObject.GetTransform().SetPosition({0.0f, heightOffset, 0.0f});
        terrain.Size = {1.0f, 10.0f, 1.0f};
        terrain.SetHeights(std::vector<float>(static_cast<std::size_t>(res) * res, 1.0f));
        return;
    }
    const Vector2 sw = ProjectionHelper::ConvertTo(minX - referencePoint.x, minY - referencePoint.y,
                                                   referencePoint);
    terrainObject.GetTransform().SetPosition({sw.x, heightOffset, sw.y});
    const Vector2 ne = ProjectionHelper::ConvertTo(maxX - referencePoint.x, maxY - referencePoint.y,
                                                   referencePoint);
    // A grid value of 1 means the full vertical size, which puts the surface 10 m above
    // heightOffset everywhere.
    terrain.Size = {std::abs(ne.x - sw.x), 10.0f, std::abs(ne.y - sw.y)};
    terrain.SetHeights(std::vector<float>(static_cast<std::size_t>(res) * res, 1.0f));
}

// Takes one sample without blending its neighbours, so the result changes in steps as the position
// moves. On a 200 m wide terrain with 513 samples, 50 m east of the corner reads column 128. The y
// of worldPos has no influence, and a caller wanting a world height must add the terrain's own y.
float GetTerrainHeight(const platform::Vector3& worldPos, const platform::Vector3& terrainPosition,
                       const platform::TerrainData& terrain) {
    const platform::Vector3 local = worldPos - terrainPosition;
    const auto last = static_cast<float>(terrain.HeightmapResolution() - 1);
    const int col = Nearest(local.x / terrain.Size.x * last);
    const int row = Nearest(local.z / terrain.Size.z * last);
    return terrain.GetHeight(col, row);  // clamped to the nearest edge sample
}

}  // namespace golfview::terrain
