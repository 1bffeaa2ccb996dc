#include "terrain/TerrainHeightMap.h"

#include "platform/engine/Engine.h"
#include "support/MetreShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace golfview::terrain {
namespace {

using platform::TerrainData;
using platform::Vector2;

std::vector<float> Grid(int res) {
    return std::vector<float>(static_cast<std::size_t>(res) * res, 0.0f);
}
float At(const std::vector<float>& grid, int res, int row, int col) {
    return grid[static_cast<std::size_t>(row) * res + col];
}

TEST(TerrainHeightMapTest, FourSamplesOnATwentyOneGrid) {
    const SampleTable table = {{0, {{0, 0.0f}, {10, 0.25f}}}, {10, {{0, 0.5f}, {10, 0.75f}}}};
    std::vector<float> grid = Grid(21);
    FillFromSampleTable(grid, table, 21, 1);
    EXPECT_FLOAT_EQ(At(grid, 21, 5, 5), 0.375f);
    EXPECT_FLOAT_EQ(At(grid, 21, 5, 15), 0.5f);    // east margin: column 10's profile
    EXPECT_FLOAT_EQ(At(grid, 21, 15, 5), 0.625f);  // north margin: row 10's profile
    EXPECT_FLOAT_EQ(At(grid, 21, 10, 10), 0.75f);  // the last sample keeps its value
    EXPECT_FLOAT_EQ(At(grid, 21, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(grid, 21, 9, 0), 0.45f);  // (1 - 0.9) * 0 + 0.9 * 0.5
    EXPECT_FLOAT_EQ(At(grid, 21, 20, 20), 0.75f);
}

// Samples a million cells beyond the grid on every side: the block between them covers the
// grid, and the fill visits its cells only (the fuzzer's input of such vertices ran for minutes).
TEST(TerrainHeightMapTest, SamplesFarBeyondTheGridFillItFromTheirBlock) {
    const int far = 1'000'000;
    const SampleTable table = {{-far, {{-far, 0.0f}, {far, 1.0f}}},
                               {far, {{-far, 0.0f}, {far, 1.0f}}}};
    std::vector<float> grid = Grid(21);
    FillFromSampleTable(grid, table, 21, 1);
    for (const int column : {0, 10, 20}) {
        const float t = static_cast<float>(column + far) / static_cast<float>(2 * far);
        EXPECT_FLOAT_EQ(At(grid, 21, 7, column), t) << column;
    }
}

TEST(TerrainHeightMapTest, MarginsContinueTheEdgeTheyAdjoin) {
    // Samples inside the grid: each margin carries on the row or column next to it, so the
    // border follows the slope (taking the far edge put a step along a sloping terrain's border).
    const SampleTable table = {{4, {{4, 0.1f}, {8, 0.2f}}}, {8, {{4, 0.3f}, {8, 0.4f}}}};
    std::vector<float> grid = Grid(13);
    FillFromSampleTable(grid, table, 13, 1);
    EXPECT_FLOAT_EQ(At(grid, 13, 0, 6), 0.15f);   // south margin: the profile of row 4
    EXPECT_FLOAT_EQ(At(grid, 13, 0, 0), 0.1f);    // south-west corner: its own corner sample
    EXPECT_FLOAT_EQ(At(grid, 13, 6, 0), 0.2f);    // west margin: column 4's profile at ty 0.5
    EXPECT_FLOAT_EQ(At(grid, 13, 6, 12), 0.3f);   // east margin: column 8's profile
    EXPECT_FLOAT_EQ(At(grid, 13, 12, 6), 0.35f);  // north margin: row 8's profile
    EXPECT_FLOAT_EQ(At(grid, 13, 12, 12), 0.4f);  // north-east corner
}

TEST(TerrainHeightMapTest, FewerDataRowsThanTheStepGiveOnlyTheDirectCells) {
    // Two data rows with a step of 2: nothing is interpolated.
    TerrainData data(11, 4, 7);
    UpdateTerrainHeightMap({{0, 0}, {100, 0}, {0, 100}, {100, 100}}, {1, 2, 4, 8}, data, 2);
    int nonZero = 0;
    for (float h : data.Heights()) nonZero += h != 0.0f;
    EXPECT_EQ(nonZero, 4);
    EXPECT_FLOAT_EQ(data.HeightFraction(10, 10), 1.0f);
    EXPECT_FLOAT_EQ(data.HeightFraction(0, 10), 0.25f);
}

TEST(TerrainHeightMapTest, ALaterVertexInACellWinsTheGridButNotTheTable) {
    // The north-east cell holds the later 6 directly, but the interpolation used the earlier 2,
    // and the north margin carries that row's profile over the direct value.
    TerrainData data(11, 4, 7);
    UpdateTerrainHeightMap({{0, 0}, {100, 0}, {0, 100}, {100, 100}, {100, 100}}, {0, 0, 4, 2, 6},
                           data);
    EXPECT_FLOAT_EQ(data.HeightFraction(5, 5), 0.25f);  // (0 + 0 + 4/6 + 2/6) / 4, not with 6/6
    EXPECT_FLOAT_EQ(data.HeightFraction(5, 10), 1.0f / 6.0f);   // east margin: column 10's profile
    EXPECT_FLOAT_EQ(data.HeightFraction(10, 10), 1.0f / 3.0f);  // the table's 2/6, not the 6/6
}

TEST(TerrainHeightMapTest, StepTwoWithFiveRowsSkipsTheNorthMargin) {
    SampleTable table;
    for (int row : {0, 2, 4, 6, 8}) table[row] = {{0, 0.5f}, {4, 0.5f}, {8, 0.5f}};
    std::vector<float> grid = Grid(13);
    FillFromSampleTable(grid, table, 13, 2);
    EXPECT_FLOAT_EQ(At(grid, 13, 1, 2), 0.5f);   // block of rows 0..3
    EXPECT_FLOAT_EQ(At(grid, 13, 5, 2), 0.5f);   // block of rows 4..7
    EXPECT_FLOAT_EQ(At(grid, 13, 10, 2), 0.0f);  // no north margin: 2 != 5 - 4
}

TEST(TerrainHeightMapTest, AShortNorthernRowStopsTheColumnsAndTheEastMargin) {
    const SampleTable table = {{0, {{0, 0.2f}, {5, 0.2f}, {10, 0.2f}}},
                               {10, {{0, 0.6f}, {5, 0.6f}}}};
    std::vector<float> grid = Grid(21);
    FillFromSampleTable(grid, table, 21, 1);
    EXPECT_FLOAT_EQ(At(grid, 21, 5, 2), 0.4f);   // the one block, columns 0..4
    EXPECT_FLOAT_EQ(At(grid, 21, 5, 7), 0.0f);   // no second block
    EXPECT_FLOAT_EQ(At(grid, 21, 5, 18), 0.0f);  // and no east margin (c != |C1| - 2)
}

TEST(TerrainHeightMapTest, UpdateTerrainPlacesAndShapes) {
    platform::Engine engine;
    platform::Engine::Scope scope(engine);
    engine.RegisterScene(0, "T", [](platform::Scene& scene) { scene.CreateRoot("terrain"); });
    engine.LoadEntryScene(0);
    platform::SceneObject& object = *engine.Find("terrain");
    TerrainData data(21, 4, 7);
    const double k = testing::kMetresPerDegree;
    // A 200 x 100 m field rising eastwards from 10 to 30 m, 50 m east and 20 m north of the base.
    std::vector<ShapePoint> points;
    for (int n = 0; n <= 100; n += 10) {
        for (int e = 0; e <= 200; e += 10)
            points.push_back({(50.0 + e) / k, (20.0 + n) / k, 10.0 + e / 10.0});
    }
    UpdateTerrain(points, {0.0, 0.0, 0.0}, object, data, -1.05f);
    EXPECT_NEAR(object.GetTransform().Position().x, 50.0f, 1e-3f);
    EXPECT_NEAR(object.GetTransform().Position().z, 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(object.GetTransform().Position().y, -1.05f);
    EXPECT_NEAR(data.Size.x, 200.0f, 1e-3f);
    EXPECT_NEAR(data.Size.z, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(data.Size.y, 30.0f);
    const platform::Vector3 position = object.GetTransform().Position();
    EXPECT_NEAR(GetTerrainHeight(position, position, data), 10.0f, 1e-4f);  // south-west sample
    // The north-east sample keeps its 30 m: the border follows the slope (the far edge's copy gave
    // 29 m, a step along the terrain's north and east edges).
    EXPECT_NEAR(GetTerrainHeight(position + platform::Vector3(200, 0, 100), position, data), 30.0f,
                1e-4f);
    EXPECT_NEAR(GetTerrainHeight(position + platform::Vector3(100, 0, 50), position, data), 20.0f,
                1e-4f);
    // Outside the terrain: the nearest edge sample.
    EXPECT_NEAR(GetTerrainHeight(position + platform::Vector3(-500, 0, 50), position, data), 10.0f,
                1e-4f);
    EXPECT_NEAR(GetTerrainHeight(position + platform::Vector3(900, 0, 900), position, data), 30.0f,
                1e-4f);

    // A slab without elevation points.
    const RecordList records = {testing::MetreRecord({testing::Rect(100, 40, 400, 240)})};
    UpdateTerrainNoH(records, {0.0, 0.0, 0.0}, object, data, -0.5f);
    EXPECT_NEAR(object.GetTransform().Position().x, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(object.GetTransform().Position().y, -0.5f);
    EXPECT_NEAR(data.Size.x, 300.0f, 1e-3f);
    EXPECT_FLOAT_EQ(data.Size.y, 10.0f);
    EXPECT_NEAR(data.Size.z, 200.0f, 1e-3f);
    for (float h : data.Heights()) ASSERT_EQ(h, 1.0f);
}

TEST(TerrainHeightMapTest, DegenerateInputsGiveAFlatFiniteTerrain) {
    struct Case {
        const char* name;
        std::vector<Vector2> vertices;
        std::vector<float> elevations;
    };
    const Case cases[] = {{"no points", {}, {}},
                          {"zero width", {{0, 0}, {0, 50}}, {1, 2}},
                          {"zero length", {{0, 0}, {50, 0}}, {1, 2}},
                          {"zero top", {{0, 0}, {50, 50}}, {0, 0}}};
    for (const Case& c : cases) {
        TerrainData data(9, 4, 7);
        UpdateTerrainHeightMap(c.vertices, c.elevations, data);
        EXPECT_TRUE(std::isfinite(data.Size.x) && data.Size.x > 0) << c.name;
        EXPECT_TRUE(std::isfinite(data.Size.y) && data.Size.y > 0) << c.name;
        EXPECT_TRUE(std::isfinite(data.Size.z) && data.Size.z > 0) << c.name;
        for (float h : data.Heights()) ASSERT_EQ(h, 0.0f) << c.name;
        EXPECT_EQ(GetTerrainHeight({3, 0, 3}, {0, 0, 0}, data), 0.0f) << c.name;
    }
    EXPECT_EQ(Nearest(2.5f), 2);
    EXPECT_EQ(Nearest(3.5f), 4);
    EXPECT_EQ(Nearest(-0.5f), 0);
    EXPECT_EQ(Nearest(std::nanf("")), 0);
}

}  // namespace
}  // namespace golfview::terrain
