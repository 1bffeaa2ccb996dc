// The golfer's view's ground, on small terrains: the hole terrain's border laid on the course
// terrain, tee plates, first cut and dished bunkers.
#include "terrain/GolferGround.h"

#include "support/MetreShapes.h"
#include "terrain/TerrainTexturing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace golfview::terrain {
namespace {

using platform::TerrainData;
using platform::Vector3;
using testing::MetreRecord;
using testing::Rect;

// A terrain of `size` metres a side whose samples lie 1 m apart, its ground in metres at
// (east, north) from its corner as `height` gives it.
template <typename Height>
TerrainData Ground(int size, float top, Height height) {
    TerrainData data(size + 1, size, 8);
    data.Size = {static_cast<float>(size), top, static_cast<float>(size)};
    std::vector<float> heights;
    for (int row = 0; row <= size; ++row)
        for (int column = 0; column <= size; ++column)
            heights.push_back(height(static_cast<float>(column), static_cast<float>(row)) / top);
    data.SetHeights(std::move(heights));
    return data;
}

float At(const TerrainData& data, int east, int north) { return data.GetHeight(east, north); }

TEST(GolferGroundTest, TheHoleTerrainsBorderLiesOnTheCourseTerrain) {
    // A hole terrain 100 m a side, flat 5 m up (raised to 5.5 m); the course terrain under it
    // flat at `course`.
    struct Case {
        const char* name;
        float course;
        float edge, inside;  // the heights the hole terrain takes there
    };
    for (const Case& c : {Case{"below", 4.0f, 4.2f, 5.5f}, Case{"above", 6.0f, 6.2f, 6.2f}}) {
        SCOPED_TRACE(c.name);
        TerrainData hole = Ground(100, 10.0f, [](float, float) { return 5.0f; });
        const TerrainData course = Ground(400, 10.0f, [&](float, float) { return c.course; });
        FitToCourseGround(hole, {0, 0, 0}, {&course, {-150, 0, -150}}, 24.0f);
        for (const auto& [east, north] : {std::pair{0, 50}, std::pair{100, 30}, std::pair{60, 0}})
            EXPECT_NEAR(At(hole, east, north), c.edge, 1e-3f) << east << ", " << north;
        EXPECT_NEAR(At(hole, 50, 50), c.inside, 1e-3f);
        // Between, it eases from one to the other without a step.
        for (int east = 1; east <= 24; ++east) {
            const float step = At(hole, east, 50) - At(hole, east - 1, 50);
            EXPECT_GE(step * (c.inside - c.edge), 0.0f) << east;
            EXPECT_LE(std::abs(step), std::abs(c.inside - c.edge) / 10.0f) << east;
        }
    }
    // Beyond the course terrain it is only raised, and a terrain at its base is raised off it.
    TerrainData hole = Ground(100, 10.0f, [](float, float) { return 5.0f; });
    const TerrainData course = Ground(100, 10.0f, [](float, float) { return 1.0f; });
    FitToCourseGround(hole, {0, 0, 0}, {&course, {500, 0, 500}});
    EXPECT_FLOAT_EQ(At(hole, 0, 50), 5.5f);
    TerrainData flat = Ground(100, 1.0f, [](float, float) { return 0.0f; });
    FitToCourseGround(flat, {0, 0, 0}, {});
    EXPECT_FLOAT_EQ(At(flat, 50, 50), kGolferHoleLift);
}

TEST(GolferGroundTest, ATeeBoxIsALevelPlateOverItsGround) {
    // Ground rising 1 m in 20 m eastwards; a tee box 10 m square in the middle.
    TerrainData hole = Ground(60, 10.0f, [](float east, float) { return 2.0f + east / 20.0f; });
    RaiseTeePlates(hole, {0, 0, 0}, {MetreRecord({Rect(25, 25, 35, 35)})}, GeoFrame{});
    // Level at 0.25 m over the highest ground it covers: it reaches 0.8 m past its outline, so
    // its highest sample lies 35 m east.
    const float top = 2.0f + 35.0f / 20.0f + 0.25f;
    for (const auto& [east, north] : {std::pair{25, 25}, std::pair{30, 30}, std::pair{35, 31}})
        EXPECT_NEAR(At(hole, east, north), top, 1e-4f) << east << ", " << north;
    // Its sides fall to the ground within 2.3 m; beyond, the ground is as it was.
    EXPECT_LT(At(hole, 30, 37), top - 0.1f);
    EXPECT_GT(At(hole, 30, 37), 2.0f + 30.0f / 20.0f + 0.05f);
    for (const auto& [east, north] : {std::pair{30, 38}, std::pair{21, 30}, std::pair{50, 50}})
        EXPECT_NEAR(At(hole, east, north), 2.0f + east / 20.0f, 1e-4f) << east << ", " << north;
}

// Splat texels 0.5 m a side: a fairway in the west half, a bunker inside it, rough elsewhere.
TEST(GolferGroundTest, FirstCutRoundTheFairwayAndACollarRoundItsBunker) {
    TerrainData data(65, 128, 8);
    data.Size = {64.0f, 10.0f, 64.0f};
    std::vector<std::uint8_t>& splat = data.EditSplat();
    std::fill(splat.begin(), splat.end(), std::uint8_t{0});
    auto texel = [](float metres) { return static_cast<int>(metres * 2.0f); };
    for (int row = 0; row < 128; ++row) {
        for (int column = 0; column < 128; ++column) {
            const bool fairway = column < texel(32);
            const bool bunker =
                std::abs(column - texel(16)) < texel(3) && std::abs(row - texel(32)) < texel(3);
            const int layer = bunker    ? SplatMapIndexBunker
                              : fairway ? SplatMapIndexFairway
                                        : SplatMapIndexRough;
            splat[data.SplatOffset(row, column, layer)] = 255;
        }
    }
    PaintFirstCut(data);
    auto weight = [&](float east, float north, int layer) {
        return data.Alpha(texel(north), texel(east), layer);
    };
    // Distances count from texel centres: the fairway's last texel is 31.75 m east, the bunker's
    // north edge texel 34.75 m north.
    struct Case {
        float east, north;
        int layer;  // wholly this layer
    };
    for (const Case& c : {
             Case{33.0f, 10.0f, SplatMapIndexFirstCut},  // 1.5 m into the rough
             Case{34.0f, 10.0f, SplatMapIndexFirstCut},  // 2.5 m
             Case{35.0f, 10.0f, SplatMapIndexRough},     // 3.5 m
             Case{40.0f, 10.0f, SplatMapIndexRough},
             Case{31.0f, 10.0f, SplatMapIndexFairway},   // the fairway itself
             Case{16.0f, 32.0f, SplatMapIndexBunker},    // the bunker itself
             Case{16.0f, 35.0f, SplatMapIndexFirstCut},  // its collar, in the fairway
             Case{16.0f, 38.0f, SplatMapIndexFairway},   // 3.5 m off it, fairway again
         }) {
        EXPECT_FLOAT_EQ(weight(c.east, c.north, c.layer), 1.0f) << c.east << ", " << c.north;
    }
    // The band fades into the rough over its last 0.8 m, a soft edge rather than a step.
    const float fading = weight(34.5f, 10.0f, SplatMapIndexFirstCut);
    EXPECT_NEAR(fading, 0.5f, 0.01f);
    EXPECT_NEAR(fading + weight(34.5f, 10.0f, SplatMapIndexRough), 1.0f, 1.0f / 255.0f);
}

TEST(GolferGroundTest, ABunkerIsDishedFromItsLip) {
    // A flat terrain 5 m up, its middle 20 m a bunker; samples 0.5 m apart.
    TerrainData data(129, 128, 8);
    data.Size = {64.0f, 10.0f, 64.0f};
    data.SetHeights(std::vector<float>(129 * 129, 0.5f));
    std::vector<std::uint8_t>& splat = data.EditSplat();
    std::fill(splat.begin(), splat.end(), std::uint8_t{0});
    for (int row = 0; row < 128; ++row) {
        for (int column = 0; column < 128; ++column) {
            const bool bunker = std::abs(column - 64) < 20 && std::abs(row - 64) < 20;
            splat[data.SplatOffset(row, column, bunker ? SplatMapIndexBunker : 0)] = 255;
        }
    }
    DishBunkers(data);
    // Sample k stands on texel k: the bunker holds rows 45 to 83.
    auto height = [&](int row) { return data.GetHeight(64, row); };
    EXPECT_FLOAT_EQ(height(84), 5.0f);             // outside
    EXPECT_NEAR(height(64), 5.0f - 0.15f, 1e-3f);  // the floor
    EXPECT_NEAR(height(81), 5.0f - 0.15f, 1e-3f);  // 1.5 m in from the edge
    // Rising to the lip over the last metre.
    EXPECT_GT(height(82), height(81) + 0.025f);
    EXPECT_GT(height(83), height(82) + 0.025f);
    EXPECT_LT(height(83), 5.0f);
}

}  // namespace
}  // namespace golfview::terrain
