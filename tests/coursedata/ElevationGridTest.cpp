#include "coursedata/ElevationGrid.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace golfview {
namespace {

RecordPtr Perimeter(std::vector<ShapePoint> points) {
    auto record = std::make_shared<ShapeFileRecord>();
    record->Parts.push_back(ShapePart{std::move(points)});
    return record;
}

std::string WriteElevation(const std::string& name, const std::string& json) {
    const std::string path = testing::FixturePath(name);
    std::ofstream(path) << json;
    return path;
}

TEST(ElevationTest, BaseReferencePointIsTheSouthWestCornerOfAllPerimeterPoints) {
    const RecordList records = {
        Perimeter({{10.001, 50.002, 0}, {10.003, 50.004, 0}, {10.002, 50.003, 0}}),
        Perimeter({{10.002, 50.003, 0}, {10.005, 50.001, 0}})};
    EXPECT_EQ(Elevation::GetBaseReferencePoint(records), (ShapePoint{10.001, 50.001, 0.0}));
    EXPECT_TRUE(std::isinf(Elevation::GetBaseReferencePoint({}).x));
}

TEST(ElevationTest, GridCoversThePerimeterBoxFromItsSouthWestCorner) {
    const OptionalRecords perimeter =
        RecordList{Perimeter({{10.0, 50.0, 0}, {10.0005, 50.0002, 0}})};
    const std::string file = WriteElevation("grid.json", R"({"coordinates": [[10.0, 50.0, 5.5]]})");
    const auto grid = Elevation::GetCourseHPoints(perimeter, file);
    ASSERT_EQ(grid.size(), 18u);  // 6 per row, 3 rows
    EXPECT_EQ(grid[0], (ShapePoint{10.0, 50.0, 5.5}));
    EXPECT_DOUBLE_EQ(grid[5].x, 10.0 + 5 * Elevation::GridStep);
    EXPECT_DOUBLE_EQ(grid[6].y, 50.0 + Elevation::GridStep);
    for (const auto& p : grid) EXPECT_EQ(p.z, 5.5);  // a single point far or near gives its height
}

// A perimeter off the earth's degrees (a damaged coordinate) is refused at once: at 1e13 degrees
// the grid's step vanishes in the rounding and its loop never ended.
TEST(ElevationTest, APerimeterOffTheEarthIsRefused) {
    const std::vector<std::array<double, 3>> kept = {{10.0, 50.0, 5.0}};
    for (const ShapePoint& far : {ShapePoint{1e13, 50.0, 0}, ShapePoint{10.0, 1e13, 0},
                                  ShapePoint{-181.0, 50.0, 0}, ShapePoint{10.0, 90.5, 0}}) {
        const RecordList perimeter = {Perimeter({far, {far.x + 0.001, far.y + 0.001, 0}})};
        EXPECT_THROW(Elevation::ResampleGrid(perimeter, kept), std::domain_error)
            << far.x << " " << far.y;
    }
    EXPECT_EQ(Elevation::ResampleGrid({Perimeter({{179.9995, 89.9995, 0}, {180.0, 90.0, 0}})}, kept)
                  .size(),
              36u);
}

TEST(ElevationTest, ValidityThresholdTiesAndNoPerimeter) {
    const std::string file = WriteElevation(
        "ties.json",
        R"({"COORDINATES": [[10.0, 50.0, -100.5], [10.0, 50.0, -100.0], [10.002, 50.0, 7.0], [9.998, 50.0, 9.0, 1, 2]]})");
    // Without perimeter records: the valid points themselves, in file order.
    const auto raw = Elevation::GetCourseHPoints(std::nullopt, file);
    ASSERT_EQ(raw.size(), 3u);
    EXPECT_EQ(raw[0].z, -100.0);
    EXPECT_EQ(raw[2], (ShapePoint{9.998, 50.0, 9.0}));
    // Half-way between the two at 10.002 and 9.998: the one first in the file wins.
    const std::vector<std::array<double, 3>> points = {{10.002, 50.0, 7.0}, {9.998, 50.0, 9.0}};
    EXPECT_EQ(Elevation::FindNearestHeight(points, 10.0, 50.0), 7.0);
    EXPECT_EQ(NearestHeightIndex(points).FindNearestHeight(10.0, 50.0), 7.0);
    EXPECT_EQ(Elevation::FindNearestHeight({}, 1.0, 1.0), 0.0);
    // All invalid, or a perimeter without points: an empty grid.
    const std::string invalid =
        WriteElevation("invalid.json", R"({"coordinates": [[1, 2, -101]]})");
    EXPECT_TRUE(Elevation::GetCourseHPoints(std::nullopt, invalid).empty());
    EXPECT_TRUE(Elevation::GetCourseHPoints(RecordList{Perimeter({})}, file).empty());
    EXPECT_TRUE(
        Elevation::GetCourseHPoints(std::nullopt, testing::FixturePath("none.json")).empty());
}

// Which member holds the points, and what the parse must refuse wherever in the text it lies.
TEST(ElevationTest, TheFileIsReadForItsCoordinatesAndWhollyChecked) {
    struct Case {
        const char* text;
        std::size_t points;  // 0: the text is refused
        double firstHeight;
    };
    const Case cases[] = {
        {R"({"coordinates": [[1, 2, 3]], "Coordinates": [[4, 5, 6], [7, 8, 9]]})", 1, 3},
        {R"({"COORDINATES": [[4, 5, 6]], "coordinates": [[1, 2, 3], [1, 2, 3]]})", 2, 3},
        {R"({"COORDINATES": [[1, 2, 3]], "Coordinates": [[4, 5, 6], [7, 8, 9]]})", 2, 6},
        {R"({"type": {"a": [[0, 0, 0]], "s": "]}"}, "coordinates": [[1, 2, 3, 9]], "z": [{}]})", 1,
         3},
        {R"({"coordinates": [[1, 2, 3]]}{})", 0, 0},
        {R"({"coordinates": [[1, 2, 3]]} x)", 0, 0},
        {R"({"coordinates": [[1, 2, 3] [4, 5, 6]]})", 0, 0},
        {R"({"coordinates": [[1, 2, 3], [4, 5, 6]])", 0, 0},
        {R"({"coordinates": [[1, 2, 3]], "b": [1,}})", 0, 0},
        {R"({"a": [1 2], "coordinates": [[1, 2, 3]]})", 0, 0},
        {R"({"coordinates": [[1, 2, 3, "x" 4]]})", 0, 0},
        {R"({"coordinates": [[1, 2]]})", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        if (c.points == 0) {
            EXPECT_THROW(Elevation::ParseHeightInfo(c.text), ElevationFileError) << c.text;
            continue;
        }
        const HeightInfo info = Elevation::ParseHeightInfo(c.text);
        ASSERT_EQ(info.coordinates.size(), c.points) << c.text;
        EXPECT_EQ(info.coordinates[0][2], c.firstHeight) << c.text;
    }
    // Brackets nested past any use, beside the points or among a point's numbers: refused, not
    // walked down until the stack runs out.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& text : {R"({"a": )" + deep + R"(, "coordinates": [[1, 2, 3]]})",
                                    R"({"coordinates": [[1, 2, 3, )" + deep + "]]}"}) {
        EXPECT_THROW(Elevation::ParseHeightInfo(text), ElevationFileError) << text.substr(0, 30);
    }
}

TEST(ElevationTest, MinHeightValue) {
    EXPECT_EQ(Elevation::MinHeightValue({{0, 0, 12.5}, {0, 0, 3.25}, {0, 0, 7.0}}), 3.25f);
    EXPECT_EQ(Elevation::MinHeightValue({}), 0.0f);
}

TEST(ElevationTest, AHugePerimeterBoxIsRefused) {
    const OptionalRecords perimeter = RecordList{Perimeter({{0.0, 0.0, 0}, {10.0, 10.0, 0}})};
    const std::string file = WriteElevation("huge.json", R"({"coordinates": [[1, 2, 3]]})");
    EXPECT_THROW(Elevation::GetCourseHPoints(perimeter, file), std::length_error);
}

// The index must give the reference's answer everywhere, ties included.
TEST(NearestHeightIndexTest, MatchesTheReferenceOnRandomFilesWithTies) {
    std::mt19937_64 random(1234);
    for (int trial = 0; trial < 20; ++trial) {
        std::uniform_real_distribution<double> lon(10.0, 10.02);
        std::uniform_real_distribution<double> lat(50.0, 50.01);
        std::uniform_int_distribution<int> lattice(0, 40);
        std::vector<std::array<double, 3>> points;
        const int count = 50 + trial * 100;
        for (int i = 0; i < count; ++i) {
            if (trial % 2 == 0) {
                // Points on a coarse lattice, many repeated: exact ties everywhere.
                points.push_back({10.0 + lattice(random) * 0.0005, 50.0 + lattice(random) * 0.00025,
                                  static_cast<double>(i)});
            } else {
                points.push_back({lon(random), lat(random), static_cast<double>(i)});
            }
        }
        const NearestHeightIndex index(points);
        for (int q = 0; q < 400; ++q) {
            // Queries on the lattice (ties), inside and outside the points' box.
            const double x =
                q % 3 == 0 ? 10.0 + lattice(random) * 0.00025 : lon(random) * 1.0001 - 0.001;
            const double y = q % 3 == 0 ? 50.0 + lattice(random) * 0.000125 : lat(random);
            ASSERT_EQ(index.FindNearestHeight(x, y), Elevation::FindNearestHeight(points, x, y))
                << "trial " << trial << " query " << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace golfview

namespace golfview {
namespace {

TEST(NearestHeightIndexTest, ExtremeCoordinatesStillMatchTheReference) {
    const std::vector<std::array<double, 3>> points = {{-1e308, 0.0, 1.0},
                                                       {1e308, 1e-300, 2.0},
                                                       {0.0, -1e308, 3.0},
                                                       {5.0, 5.0, 4.0},
                                                       {5.0, 5.0, 5.0}};
    const NearestHeightIndex index(points);
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{1e308, 1e308}, std::pair{-1e308, 5.0},
                               std::pair{5.0, 5.0}, std::pair{4.9, 5.1}}) {
        EXPECT_EQ(index.FindNearestHeight(x, y), Elevation::FindNearestHeight(points, x, y))
            << x << ", " << y;
    }
}

// Extents far thinner than they are long get no more cells than points allow: two points 3e-5
// degrees apart once made a 16,384-cell row that a query from far off walked cell by cell (the
// elevation-grid fuzzer's find: seconds a grid).
TEST(NearestHeightIndexTest, AThinExtentKeepsFewCells) {
    struct Case {
        const char* what;
        std::vector<std::array<double, 3>> points;
    };
    const Case cases[] = {
        {"subnormal heights apart", {{2.26e-312, 8.79e-315, 1.0}, {3.05e-5, 5.7e-306, 2.0}}},
        {"a line of ten",
         [] {
             std::vector<std::array<double, 3>> line;
             for (int i = 0; i < 10; ++i) line.push_back({i * 1e-4, 1e-300 * i, double(i)});
             return line;
         }()},
        {"a column of three", {{5.0, 1.0, 1.0}, {5.0, 1.5, 2.0}, {5.0, 2.0, 3.0}}},
    };
    for (const Case& c : cases) {
        const NearestHeightIndex index(c.points);
        EXPECT_LE(index.CellCount(), 2 * c.points.size() + 2) << c.what;
        for (const auto& [x, y] : {std::pair{23.0, 23.0}, std::pair{-40.0, 0.0},
                                   std::pair{1.5e-5, 0.0}, std::pair{5.0, 1.7}}) {
            EXPECT_EQ(index.FindNearestHeight(x, y), Elevation::FindNearestHeight(c.points, x, y))
                << c.what << " at " << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace golfview

namespace golfview {
namespace {

// Inputs the fuzzer found; each must parse and give the reference's answers quickly.
TEST(NearestHeightIndexTest, FuzzFindings) {
    for (const char* name : {"elevation-timeout-1.json"}) {
        const std::string text =
            testing::ReadText(std::string(GOLFVIEW_TEST_DATA) + "/fuzz/" + name);
        const HeightInfo info = Elevation::ParseHeightInfo(text);
        const NearestHeightIndex index(info.coordinates);
        for (const auto& c : info.coordinates) {
            for (double dx : {0.0, 1e-4, -3e-5}) {
                EXPECT_EQ(index.FindNearestHeight(c[0] + dx, c[1] - dx),
                          Elevation::FindNearestHeight(info.coordinates, c[0] + dx, c[1] - dx))
                    << name;
            }
        }
    }
}

}  // namespace
}  // namespace golfview
