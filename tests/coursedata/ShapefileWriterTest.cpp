/*
 * Writes small shapefiles into a temporary folder, reads them back through the parser and compares
 * the result with what went in. Shapes go straight to WriteShapefile or through ShapefileLayers,
 * which gathers them by layer name first. A ring comes back without its closing point, so the
 * tests prove that point was written through the record's content length, counted in 16-bit words.
 * Refused input is checked by the type of exception.
 */
#include "coursedata/ShapefileWriter.h"

#include "coursedata/ShapeFileParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <stdexcept>

namespace golfview {
namespace {

using ::testing::ElementsAre;

ShapeToWrite Shape(ShapeType type, int hole, std::vector<std::vector<ShapePoint>> parts,
                   std::vector<ShapePoint> points = {}) {
    ShapeToWrite shape;
    shape.Type = type;
    shape.HoleNumber = hole;
    shape.Parts = std::move(parts);
    shape.Points = std::move(points);
    return shape;
}

std::vector<int> Holes(const ShapeFile& file) {
    std::vector<int> holes;
    for (const auto& r : file.Records) holes.push_back(r->HoleNumber);
    return holes;
}

// Words of a poly record's content: 22 for its type, box and counts, 2 a part, 8 a point.
std::int32_t PolyWords(int parts, int points) { return 22 + 2 * parts + 8 * points; }

class ShapefileWriterTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Base(const std::string& name) const {
        return (std::filesystem::path(folder) / name).string();
    }
    // The parser wants the .shp ending, which the writer adds by itself. Tests assert the pointer
    // before they look inside.
    std::unique_ptr<ShapeFile> ReadBack(const std::string& name) const {
        return ShapeFileParser().Read(Base(name) + ".shp", "", "");
    }

    // The process id and test name keep tests running at the same time out of each other's folder.
    // The test info is null outside a running test, but gtest builds the fixture while its test is
    // current.
    std::string folder = (std::filesystem::path(::testing::TempDir()) /
                          ("golfview-shapefile-writer-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                             .string();
};

// Four corners clockwise, the shapefile order for an outer ring, without the first repeated at the
// end.
const std::vector<ShapePoint> kSquare{{8.0, 47.0}, {8.0, 47.1}, {8.1, 47.1}, {8.1, 47.0}};

TEST_F(ShapefileWriterTest, PolygonRingsAreWrittenClosedOnceWithTheirHoleNumbers) {
    std::vector<ShapePoint> closed = kSquare;
    closed.push_back(closed.front());
    const std::vector<ShapePoint> open{{9.0, 46.0}, {9.0, 46.1}, {9.1, 46.0}};
    WriteShapefile(
        Base("green"), ShapeType::Polygon,
        {Shape(ShapeType::Polygon, 3, {kSquare}), Shape(ShapeType::Polygon, 12, {closed, open})});

    const auto file = ReadBack("green");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Records.size(), 2u);
    EXPECT_THAT(Holes(*file), ElementsAre(3, 12));
    const ShapeFileRecord& first = *file->Records[0];
    // Five points make 22 + 2 + 40 = 64 words, where the four given would make 56.
    EXPECT_EQ(first.ContentLength, PolyWords(1, 5));  // the open ring gained its closing point
    ASSERT_EQ(first.Parts.size(), 1u);
    EXPECT_EQ(first.Parts[0].Points, kSquare);
    EXPECT_DOUBLE_EQ(first.XMax, 8.1);
    EXPECT_DOUBLE_EQ(first.YMin, 47.0);
    const ShapeFileRecord& second = *file->Records[1];
    // 22 + 4 + 72 = 98 words: five points for the square that came closed, four for the triangle
    // that came with three.
    EXPECT_EQ(second.ContentLength, PolyWords(2, 5 + 4));  // a closed ring is not closed again
    ASSERT_EQ(second.Parts.size(), 2u);
    EXPECT_EQ(second.Parts[1].Points, open);
}

TEST_F(ShapefileWriterTest, LinesStayOpenAndPointsKeepTheirHeight) {
    const std::vector<ShapePoint> path{{8.0, 47.0}, {8.05, 47.02}, {8.1, 47.0}};
    WriteShapefile(Base("cartpath"), ShapeType::PolyLine, {Shape(ShapeType::PolyLine, 4, {path})});
    WriteShapefile(Base("Point"), ShapeType::PointZ,
                   {Shape(ShapeType::PointZ, 7, {}, {{8.0, 47.0, 12.5}}),
                    Shape(ShapeType::PointZ, 8, {}, {{8.1, 47.1, -3.25}})});

    const auto lines = ReadBack("cartpath");
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->Records.size(), 1u);
    // Three points make 22 + 2 + 24 = 48 words; a line closed like a ring would have 56.
    EXPECT_EQ(lines->Records[0]->ContentLength, PolyWords(1, 3));
    ASSERT_EQ(lines->Records[0]->Parts.size(), 1u);
    EXPECT_EQ(lines->Records[0]->Parts[0].Points, path);
    const auto points = ReadBack("Point");
    ASSERT_TRUE(points);
    ASSERT_EQ(points->Records.size(), 2u);
    EXPECT_THAT(Holes(*points), ElementsAre(7, 8));
    EXPECT_THAT(points->Records[0]->Points, ElementsAre(ShapePoint{8.0, 47.0, 12.5}));
    EXPECT_THAT(points->Records[1]->Points, ElementsAre(ShapePoint{8.1, 47.1, -3.25}));
}

TEST_F(ShapefileWriterTest, LayersAreWrittenAsOneFileSetEach) {
    ShapefileLayers layers;
    layers.Add("green", ShapeType::Polygon, Shape(ShapeType::Polygon, 1, {kSquare}));
    layers.Add("Greencenter", ShapeType::Point, Shape(ShapeType::Point, 1, {}, {{8.05, 47.05}}));
    // Added after another layer, this green must join the first one's files, behind it, and not
    // replace them.
    layers.Add("green", ShapeType::Polygon, Shape(ShapeType::Polygon, 2, {kSquare}));
    layers.Write(folder);

    for (const char* name : {"green", "Greencenter"}) {
        for (const char* ext : {".shp", ".shx", ".dbf", ".prj"})
            EXPECT_TRUE(std::filesystem::is_regular_file(Base(name) + ext)) << name << ext;
    }
    const auto greens = ReadBack("green");
    ASSERT_TRUE(greens);
    EXPECT_THAT(Holes(*greens), ElementsAre(1, 2));
    const auto centers = ReadBack("Greencenter");
    ASSERT_TRUE(centers);
    EXPECT_THAT(Holes(*centers), ElementsAre(1));
}

// A shape of another type than the file's, or a point shape without points, throws
// invalid_argument, which is a logic_error. A folder that does not exist throws runtime_error, so
// a caller can tell bad data from a failed write.
TEST_F(ShapefileWriterTest, RefusesShapesItCannotWrite) {
    EXPECT_THROW(WriteShapefile(Base("mixed"), ShapeType::Polygon,
                                {Shape(ShapeType::PolyLine, 1, {kSquare})}),
                 std::invalid_argument);
    EXPECT_THROW(WriteShapefile(Base("empty"), ShapeType::Point, {Shape(ShapeType::Point, 1, {})}),
                 std::invalid_argument);
    EXPECT_THROW(WriteShapefile(Base("missing/folder/green"), ShapeType::Polygon,
                                {Shape(ShapeType::Polygon, 1, {kSquare})}),
                 std::runtime_error);
}

}  // namespace
}  // namespace golfview
