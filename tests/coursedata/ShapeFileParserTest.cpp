#include "coursedata/ShapeFileParser.h"

#include "platform/base/Log.h"
#include "support/Fixtures.h"
#include "support/ShapeBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>

namespace golfview {
namespace {

using ::testing::ElementsAre;
using testing::FixturePath;
using testing::HoleTable;
using ::testing::IsEmpty;
using testing::ShapeBytes;

std::vector<int> Holes(const ShapeFile& file) {
    std::vector<int> holes;
    for (const auto& r : file.Records) holes.push_back(r->HoleNumber);
    return holes;
}

std::vector<std::size_t> PartSizes(const ShapeFileRecord& r) {
    std::vector<std::size_t> sizes;
    for (const auto& p : r.Parts) sizes.push_back(p.Points.size());
    return sizes;
}

class ShapeFileParserTest : public ::testing::Test {
protected:
    std::unique_ptr<ShapeFile> ReadFixture(const std::string& name) {
        return ShapeFileParser().Read(FixturePath(name + ".shp"), "", "");
    }
    std::unique_ptr<ShapeFile> ReadBytes(const ShapeBytes& shapes, MemoryStream table) {
        MemoryStream stream = shapes.Stream();
        return ShapeFileParser().ReadStreams(stream, table);
    }
    platform::LogCapture log;
};

TEST_F(ShapeFileParserTest, PolygonRingsDropTheirRepeatedFirstPoint) {
    auto file = ReadFixture("polygons");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Records.size(), 3u);
    EXPECT_THAT(Holes(*file), ElementsAre(1, 2, 3));
    EXPECT_THAT(PartSizes(*file->Records[0]), ElementsAre(4));  // stored closed
    EXPECT_THAT(PartSizes(*file->Records[1]), ElementsAre(4));  // stored open
    EXPECT_THAT(PartSizes(*file->Records[2]), ElementsAre(4, 4));
    const ShapeFileRecord& first = *file->Records[0];
    EXPECT_EQ(first.ShapeType, 5);
    EXPECT_EQ(first.RecordNumber, 1);
    EXPECT_DOUBLE_EQ(first.XMin, 10.0);
    EXPECT_DOUBLE_EQ(first.YMax, 50.005);
    EXPECT_EQ(first.Parts[0].Points[0], (ShapePoint{10.0, 50.0, 0.0}));
    EXPECT_TRUE(first.Points.empty());
    // The header's 0.03 by 0.11 degree box is widened by 5 degrees on every side.
    EXPECT_DOUBLE_EQ(file->FileHeader.XMin, 10.0 - 5.0);
    EXPECT_DOUBLE_EQ(file->FileHeader.XMax, 10.03 + 5.0);
    EXPECT_DOUBLE_EQ(file->FileHeader.YMin, 50.0 - 5.0);
    file->UpdateMinValues();
    EXPECT_DOUBLE_EQ(file->XMin, 10.0);
    EXPECT_DOUBLE_EQ(file->XMax, 10.03);
    EXPECT_DOUBLE_EQ(file->YMax, 50.11);
    EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(ShapeFileParserTest, PolygonZTakesItsZArrayAndSkipsMeasures) {
    auto file = ReadFixture("polygonzm");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Records.size(), 2u);
    const ShapeFileRecord& r = *file->Records[0];
    EXPECT_EQ(r.ShapeType, 15);
    EXPECT_THAT(PartSizes(r), ElementsAre(4));
    EXPECT_DOUBLE_EQ(r.Parts[0].Points[2].z, 3.5);
    EXPECT_DOUBLE_EQ(r.ZMin, 1.5);
    EXPECT_DOUBLE_EQ(r.ZMax, 4.5);
    // The second record is found after the first one's M values.
    EXPECT_EQ(file->Records[1]->HoleNumber, 5);
    EXPECT_DOUBLE_EQ(file->Records[1]->ZMin, -2.0);
    EXPECT_THAT(PartSizes(*file->Records[1]), ElementsAre(3));
}

TEST_F(ShapeFileParserTest, PointZWithAndWithoutMeasure) {
    for (const auto& [name, firstHole, firstZ] :
         {std::tuple{"pointzm", 1, 100.0}, std::tuple{"pointz14", 7, 200.0}}) {
        auto file = ReadFixture(name);
        ASSERT_TRUE(file) << name;
        ASSERT_EQ(file->Records.size(), 3u) << name;
        for (int i = 0; i < 3; ++i) {
            const ShapeFileRecord& r = *file->Records[static_cast<std::size_t>(i)];
            EXPECT_EQ(r.HoleNumber, firstHole + i) << name;
            ASSERT_EQ(r.Points.size(), 1u);
            EXPECT_EQ(r.Points[0], (ShapePoint{10.0 + i, 50.0 + i, firstZ + i})) << name;
            EXPECT_DOUBLE_EQ(r.ZMax, firstZ + i);
        }
    }
}

TEST_F(ShapeFileParserTest, HoleNumbersFromTheTable) {
    struct Case {
        const char* name;
        std::vector<int> holes;
        std::size_t logLines;
    };
    const Case cases[] = {
        {"noholeno", {0, 0}, 0},
        {"blankholeno", {5, 0, 6}, 0},  // pyshp writes a missing number as asterisks
        {"spacesholeno", {4, 0}, 0},    // blanks
        {"deletedrows", {1, 2, 3}, 0},  // a deleted row still belongs to its record
        {"decimalholeno", {}, 2},       // not an integer column: fails at the first record, named
    };
    for (const Case& c : cases) {
        log.Clear();
        auto file = ReadFixture(c.name);
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(Holes(*file), c.holes) << c.name;
        EXPECT_EQ(log.Lines().size(), c.logLines) << c.name;
    }
}

// An empty layer file is damage a user must hear of: it is named (the description logged
// nothing), as is a missing one.
TEST_F(ShapeFileParserTest, MissingOrEmptyFilesGiveNoneAndAreNamed) {
    EXPECT_EQ(ReadFixture("emptytable"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr("emptytable.dbf is empty"));
    log.Clear();
    EXPECT_EQ(ReadFixture("nosuchlayer"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr("nosuchlayer.shp"));
}

TEST_F(ShapeFileParserTest, HeaderFailures) {
    ShapeBytes littleEndian;
    littleEndian.bytes[0] = 0x0A;
    littleEndian.bytes[1] = 0x27;
    littleEndian.bytes[2] = 0x00;
    littleEndian.bytes[3] = 0x00;
    EXPECT_EQ(ReadBytes(littleEndian, HoleTable({})), nullptr);
    ShapeBytes shortHeader;
    shortHeader.bytes.resize(50);
    EXPECT_EQ(ReadBytes(shortHeader, HoleTable({})), nullptr);
    MemoryStream notATable{{1, 2, 3}, 0};
    EXPECT_EQ(ReadBytes(ShapeBytes{}, notATable), nullptr);
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0], "Invalid FileCode encountered. Expecting 9994.");
    EXPECT_EQ(log.Lines()[1], "Unable to read beyond the end of the stream.");
}

TEST_F(ShapeFileParserTest, HeaderWideningStopsAtOneDegree) {
    auto file = ReadBytes(ShapeBytes(5, 10.0, 50.0, 11.0, 50.3), HoleTable({}));
    ASSERT_TRUE(file);
    EXPECT_DOUBLE_EQ(file->FileHeader.XMin, 10.0);
    EXPECT_DOUBLE_EQ(file->FileHeader.XMax, 11.0);
    EXPECT_DOUBLE_EQ(file->FileHeader.YMin, 45.0);
    EXPECT_DOUBLE_EQ(file->FileHeader.YMax, 55.3);
    file->UpdateMinValues();
    EXPECT_DOUBLE_EQ(file->XMin, 10.0);
    EXPECT_DOUBLE_EQ(file->YMax, 55.3);
    EXPECT_DOUBLE_EQ(file->ZMax, 0.0);
    EXPECT_EQ(file->FileHeader.ToString(),
              "ShapeFileHeader: FileCode=9994, FileLength=50, Version=1000, ShapeType=5, xMin=10, "
              "xMax=11, yMin=45, yMax=55.3, zMin=0, zMax=0");
}

TEST_F(ShapeFileParserTest, RecordLayoutCases) {
    const std::vector<std::pair<double, double>> eight = {{0, 0}, {0, 1}, {1, 1}, {0, 0},
                                                          {5, 5}, {5, 6}, {6, 6}, {5, 5}};
    ShapeBytes shapes;
    shapes
        .Polygon(1, {0, 4}, eight)                     // two rings of four, each stored closed
        .Polygon(2, {0}, {{0, 0}, {1, 0}, {1, 1}}, 8)  // 8 words more than its geometry
        .Point(3, 7.0, 8.0)
        .RecordHeader(4, 6)
        .Int(31)
        .Int(0)
        .Int(0)  // a type the reader does not take
        .Point(5, 9.0, 9.5);
    auto file = ReadBytes(shapes, HoleTable({"1", "2", "3", "4", "5"}));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Records.size(), 4u);
    EXPECT_THAT(PartSizes(*file->Records[0]), ElementsAre(3, 3));
    EXPECT_THAT(PartSizes(*file->Records[1]), ElementsAre(3));
    EXPECT_EQ(file->Records[2]->Points[0], (ShapePoint{7.0, 8.0, 0.0}));
    // The unknown record took its own table row: the next keeps its number.
    EXPECT_THAT(Holes(*file), ElementsAre(1, 2, 3, 5));
    EXPECT_EQ(file->Records[3]->RecordNumber, 5);
    EXPECT_THAT(log.Lines(), IsEmpty());
}

// A record's length and its shape may disagree: a longer record is passed to its stated end (a
// measure, padding), a shorter one is read by its counts and said in the log, and either way the
// records after it are read in step (a PointZ of an odd length once lost every later tree).
TEST_F(ShapeFileParserTest, LengthsThatDisagreeWithTheShape) {
    struct Case {
        const char* what;
        std::function<void(ShapeBytes&)> middle;
        std::size_t logLines;
    };
    auto pointZ = [](int words) {
        return [words](ShapeBytes& b) {
            b.RecordHeader(2, words).Int(11).Double(3.0).Double(4.0).Double(5.0);
            if (words > 14)
                b.bytes.insert(b.bytes.end(), 2 * static_cast<std::size_t>(words - 14), 0);
        };
    };
    const Case cases[] = {
        {"a polygon six words short",
         [](ShapeBytes& b) {
             b.Polygon(2, {0}, {{3, 4}, {4, 4}, {4, 5}}, -6);
         },
         1},
        {"a polygon of negative length",
         [](ShapeBytes& b) {
             b.Polygon(2, {0}, {{3, 4}, {4, 4}, {4, 5}}, -60);
         },
         1},
        {"a point z of 14 words", pointZ(14), 0},
        {"a point z with its measure", pointZ(18), 0},
        {"a point z of 16 words", pointZ(16), 0},
        {"a point z of 22 words", pointZ(22), 0},
        {"a point z of 10 words", pointZ(10), 1},
    };
    for (const Case& c : cases) {
        log.Clear();
        ShapeBytes shapes;
        shapes.Point(1, 1.0, 2.0);
        c.middle(shapes);
        shapes.Point(3, 7.0, 8.0);
        auto file = ReadBytes(shapes, HoleTable({"1", "2", "3"}));
        ASSERT_TRUE(file) << c.what;
        ASSERT_EQ(file->Records.size(), 3u) << c.what;
        const ShapeFileRecord& middle = *file->Records[1];
        const auto& points = middle.Parts.empty() ? middle.Points : middle.Parts.front().Points;
        ASSERT_FALSE(points.empty()) << c.what;
        EXPECT_EQ(points.front().x, 3.0) << c.what;
        EXPECT_EQ(file->Records[2]->Points[0], (ShapePoint{7.0, 8.0, 0.0})) << c.what;
        EXPECT_THAT(Holes(*file), ElementsAre(1, 2, 3)) << c.what;
        ASSERT_EQ(log.Lines().size(), c.logLines) << c.what;
        if (c.logLines > 0) {
            EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr("record 2 says it is")) << c.what;
            EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr("read by its counts")) << c.what;
        }
    }
}

TEST_F(ShapeFileParserTest, ARepeatOfTheFirstPointIsDroppedAnywhereInThePart) {
    ShapeBytes shapes;
    shapes.Polygon(1, {0}, {{0, 0}, {1, 0}, {0, 0}, {1, 1}, {0, 0}});
    auto file = ReadBytes(shapes, HoleTable({"1"}));
    ASSERT_TRUE(file);
    EXPECT_THAT(PartSizes(*file->Records[0]), ElementsAre(3));
}

TEST_F(ShapeFileParserTest, PartIndicesOutOfRange) {
    // A last part that starts beyond the points is empty; an earlier one that runs beyond them
    // fails the file after the records before it.
    ShapeBytes lastBeyond;
    lastBeyond.Polygon(1, {0, 3}, {{0, 0}, {1, 0}, {1, 1}});
    auto file = ReadBytes(lastBeyond, HoleTable({"1"}));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Records.size(), 1u);
    EXPECT_THAT(PartSizes(*file->Records[0]), ElementsAre(3, 0));

    ShapeBytes earlierBeyond;
    earlierBeyond.Point(1, 1, 1).Polygon(2, {0, 7}, {{0, 0}, {1, 0}, {1, 1}}).Point(3, 2, 2);
    file = ReadBytes(earlierBeyond, HoleTable({"1", "2", "3"}));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Records.size(), 1u);
    EXPECT_EQ(log.Lines().size(), 1u);
}

// A whole record whose content cannot be used (starts that go back or do not begin at 0, a
// coordinate that is not finite) is left out with its row, named in the log, and reading goes
// on: overlapping starts once copied every point into every part (a 656 KB file took 1.9 GB).
TEST_F(ShapeFileParserTest, UnusableRecordsAreLeftOutAndReadingGoesOn) {
    struct Case {
        const char* what;
        ShapeBytes middle;
        const char* why;
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Case> cases(4);
    cases[0].what = "starts that go back";
    cases[0].why = "goes back";
    cases[0].middle.Polygon(2, {0, 2, 1, 2, 1}, {{0, 0}, {1, 0}, {1, 1}});
    cases[1].what = "a first start past 0";
    cases[1].why = "start at point 0";
    cases[1].middle.Polygon(2, {1}, {{0, 0}, {1, 0}, {1, 1}});
    cases[2].what = "an infinite point";
    cases[2].why = "not a finite number";
    cases[2].middle.Point(2, inf, 1);
    cases[3].what = "a NaN vertex";
    cases[3].why = "not a finite number";
    cases[3].middle.Polygon(2, {0}, {{0, 0}, {std::nan(""), 0}, {1, 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        ShapeBytes bytes;
        bytes.Point(1, 1, 1);
        bytes.bytes.insert(bytes.bytes.end(), c.middle.bytes.begin() + 100, c.middle.bytes.end());
        bytes.Point(3, 2, 2);
        auto file = ReadBytes(bytes, HoleTable({"1", "2", "3"}));
        ASSERT_TRUE(file);
        EXPECT_EQ(Holes(*file), (std::vector<std::int32_t>{1, 3}));  // the rows stay in step
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr("record 2 is left out"));
        EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr(c.why));
    }
}

TEST_F(ShapeFileParserTest, HostileCountsEndReadingWithoutAllocating) {
    struct Case {
        const char* what;
        ShapeBytes tail;
    };
    std::vector<Case> cases;
    auto polygonHead = [](std::int32_t contentWords, std::int32_t parts, std::int32_t points) {
        ShapeBytes b;
        b.bytes.clear();
        b.RecordHeader(2, contentWords).Int(5).Double(0).Double(0).Double(1).Double(1);
        b.Int(parts).Int(points);
        return b;
    };
    cases.push_back({"two billion points", polygonHead(30, 1, 2'000'000'000)});
    cases.push_back({"negative parts", polygonHead(30, -5, 3)});
    cases.push_back({"counts beyond the content length", polygonHead(24, 1, 1)});
    ShapeBytes multipoint;
    multipoint.bytes.clear();
    multipoint.RecordHeader(2, 40).Int(8).Double(0).Double(0).Double(1).Double(1).Int(1 << 30);
    cases.push_back({"multipoint", multipoint});
    ShapeBytes cut;
    cut.bytes.clear();
    cut.RecordHeader(2, 10).Int(1).Double(1.0);  // a point without its y
    cases.push_back({"cut off", cut});
    for (const Case& c : cases) {
        ShapeBytes shapes;
        shapes.Point(1, 3.0, 4.0);
        shapes.bytes.insert(shapes.bytes.end(), c.tail.bytes.begin(), c.tail.bytes.end());
        auto file = ReadBytes(shapes, HoleTable({"1", "2"}));
        ASSERT_TRUE(file) << c.what;
        EXPECT_EQ(file->Records.size(), 1u) << c.what;
        EXPECT_EQ(file->Records[0]->HoleNumber, 1) << c.what;
    }
    // The layer ends as described, and says where: one line each.
    ASSERT_EQ(log.Lines().size(), cases.size());
    for (const std::string& line : log.Lines()) {
        EXPECT_THAT(line, ::testing::HasSubstr("record 2 cannot be read to its end"));
    }
}

TEST_F(ShapeFileParserTest, HoleValueSemantics) {
    struct Case {
        std::string value;
        int hole;
        bool fails;
    };
    const Case cases[] = {{"12", 12, false}, {"", 0, false},
                          {"abc", 0, false}, {"-3", -3, false},
                          {"+4", 4, false},  {"9999999999", 0, true},
                          {"1 2", 0, false}, {"2147483647", 2147483647, false}};
    for (const Case& c : cases) {
        log.Clear();
        ShapeBytes shapes;
        shapes.Point(1, 1, 1);
        auto file = ReadBytes(shapes, HoleTable({c.value}));
        ASSERT_TRUE(file) << c.value;
        EXPECT_EQ(file->Records.empty(), c.fails) << c.value;
        if (!c.fails) {
            EXPECT_EQ(file->Records[0]->HoleNumber, c.hole) << c.value;
        }
        EXPECT_EQ(log.Lines().size(), c.fails ? 1u : 0u) << c.value;
    }
    // A value that begins with NUL counts as empty; more records than rows keep 0.
    ShapeBytes shapes;
    shapes.Point(1, 1, 1).Point(2, 2, 2);
    MemoryStream table = HoleTable({"7"});
    table.Data[table.Data.size() - 11] = 0;
    auto file = ReadBytes(shapes, table);
    ASSERT_TRUE(file);
    EXPECT_THAT(Holes(*file), ElementsAre(0, 0));
}

TEST_F(ShapeFileParserTest, EncryptedAndPlainReadTheSame) {
    const auto manifest = testing::FixtureManifest()["aes256"];
    const std::string key = testing::ReadText(FixturePath("key.xml"));
    auto encrypted = ShapeFileParser(key).Read(
        manifest["folder"].get<std::string>() + "/polygons.shp", manifest["key"].get<std::string>(),
        manifest["iv"].get<std::string>());
    auto plain = ReadFixture("polygons");
    ASSERT_TRUE(encrypted);
    ASSERT_EQ(encrypted->Records.size(), plain->Records.size());
    for (std::size_t i = 0; i < plain->Records.size(); ++i) {
        EXPECT_EQ(encrypted->Records[i]->HoleNumber, plain->Records[i]->HoleNumber);
        EXPECT_EQ(PartSizes(*encrypted->Records[i]), PartSizes(*plain->Records[i]));
    }
    // A blank wrapped key reads the files as they are.
    auto blank = ShapeFileParser(key).Read(FixturePath("polygons.shp"), "  ",
                                           manifest["iv"].get<std::string>());
    EXPECT_TRUE(blank);
    // A wrong key is logged and gives none.
    auto wrong = ShapeFileParser(key).Read(manifest["folder"].get<std::string>() + "/polygons.shp",
                                           manifest["otherKey"].get<std::string>(),
                                           manifest["iv"].get<std::string>());
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
}

// The table's end marker ends it for good (the row after it was read again for the next
// record), and a table shorter than its header's count says so, once.
TEST_F(ShapeFileParserTest, TheTablesEndMarkerEndsItForGood) {
    ShapeBytes shapes;
    shapes.Point(1, 1, 1).Point(2, 2, 2).Point(3, 3, 3).Point(4, 4, 4);
    MemoryStream table = HoleTable({"1", "2", "3", "4"});
    const std::size_t header = table.Data[8] | (std::size_t{table.Data[9]} << 8);
    const std::size_t row = table.Data[10] | (std::size_t{table.Data[11]} << 8);
    table.Data[header + row] = 0x1A;  // the second row's place
    auto file = ReadBytes(shapes, table);
    ASSERT_TRUE(file);
    EXPECT_EQ(Holes(*file), (std::vector<std::int32_t>{1, 0, 0, 0}));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr("ends after 1 rows, before the 4"));
}

// A folder with ".shp" in its name is still a folder: only the extension becomes ".dbf".
TEST_F(ShapeFileParserTest, AFolderNamedLikeALayerStillLoads) {
    const std::filesystem::path folder =
        std::filesystem::path(FixturePath("")) / "courses.shp" / "x.shp.d";
    std::filesystem::create_directories(folder);
    for (const char* ext : {".shp", ".dbf"}) {
        std::filesystem::copy_file(FixturePath(std::string("polygons") + ext),
                                   folder / (std::string("green") + ext),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    auto file = ShapeFileParser().Read((folder / "green.shp").string(), "", "");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Records.empty());
    EXPECT_THAT(log.Lines(), IsEmpty());
}

// A layer file past 256 MiB is passed over unread, by name (64 MiB of padding once made 5.6 M
// null records and 1.2 GB).
TEST_F(ShapeFileParserTest, AHugeLayerFileIsPassedOverUnread) {
    const std::string path = FixturePath("huge.shp");
    std::filesystem::copy_file(FixturePath("polygons.dbf"), FixturePath("huge.dbf"),
                               std::filesystem::copy_options::overwrite_existing);
    { std::ofstream(path, std::ios::binary).put('\0'); }
    std::filesystem::resize_file(path, (std::uintmax_t{256} << 20) + 1);  // sparse
    EXPECT_EQ(ShapeFileParser().Read(path, "", ""), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr("huge.shp is larger than 256 MiB"));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace golfview
