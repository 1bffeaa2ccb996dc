/*
 * Loads small course folders and checks the course that comes out: which holes exist, which layer
 * records each hole gets, the height grid, the decryption key's use, and the facts and card in
 * course.json. The fixture starts an engine whose entry scene creates the loader, and the tests
 * reach it through Instance(). A load gives back either a course or null, and the captured log
 * shows what was reported on the way. The tests treat an unset layer list and an empty one as
 * different results. Settings on the loader, such as ReadFacts, hold until they are changed, so
 * the order of steps within a test matters.
 */
#include "coursedata/CourseShapeDataLoader.h"

#include "coursedata/CourseCard.h"
#include "coursedata/ElevationGrid.h"
#include "demo/CourseGenerator.h"

#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/Engine.h"
#include "support/Fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace golfview {
namespace {

using ::testing::ElementsAre;
using testing::FixturePath;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class LoaderTest : public ::testing::Test {
protected:
    // The engine scope must be in place and the entry scene loaded before Instance() can give the
    // loader to a test.
    LoaderTest() : scope(engine), log(engine.GetLog()) {
        engine.RegisterScene(0, "Entry", [](platform::Scene& scene) {
            scene.CreateRoot("loader").AddComponent<CourseShapeDataLoader>();
        });
        engine.LoadEntryScene(0);
    }
    std::shared_ptr<CourseShapeInfo> Load(const std::string& folder, bool elevation = false) {
        return CourseShapeDataLoader::Instance()->LoadCourseShapeData(FixturePath(folder), "", "",
                                                                      elevation);
    }
    // Keeps the order in which the map is walked, so the ElementsAre checks also require the holes
    // to come in rising order.
    std::vector<int> HoleKeys(const CourseShapeInfo& course) {
        std::vector<int> keys;
        for (const auto& [n, hole] : course.HoleItems) keys.push_back(n);
        return keys;
    }

    platform::Engine engine;
    platform::Engine::Scope scope;
    platform::LogCapture log;
};

TEST_F(LoaderTest, FlatFolderGivesEighteenHolesWithTheirRecords) {
    auto course = Load("flat");
    ASSERT_TRUE(course);
    EXPECT_EQ(course->HoleItems.size(), 18u);
    // The layer list is tested before it is used because a layer without a file leaves it unset;
    // the same holds for the lists of single holes.
    ASSERT_TRUE(course->GreenShapeRecords);
    EXPECT_EQ(course->GreenShapeRecords->size(), 18u);
    // Fairway.shp is the fairway layer; FAIRWAY.SHP is not read.
    ASSERT_TRUE(course->FairwayShapeRecords);
    EXPECT_EQ(course->FairwayShapeRecords->size(), 20u);
    for (const auto& [n, hole] : course->HoleItems) {
        ASSERT_TRUE(hole.GreenShapeRecords);
        ASSERT_EQ(hole.GreenShapeRecords->size(), 1u);
        EXPECT_EQ(hole.GreenShapeRecords->front()->HoleNumber, n);
        // Shared with the course list, not copied.
        EXPECT_EQ(hole.GreenShapeRecords->front(),
                  course->GreenShapeRecords->at(static_cast<std::size_t>(n - 1)));
        EXPECT_EQ(hole.HoleShape->Name, "h" + std::to_string(n));
        EXPECT_FALSE(hole.BunkerShapeRecords);  // no bunker layer
        EXPECT_FALSE(hole.HeightPoints);        // elevation off
    }
    EXPECT_FALSE(course->BunkerShapeRecords);
    EXPECT_FALSE(course->HeightPoints);
    EXPECT_EQ(course->MinHeightValue, 0.0f);
    EXPECT_DOUBLE_EQ(course->BasePoint.x, 10.01);
    EXPECT_DOUBLE_EQ(course->BasePoint.y, 50.0);
    EXPECT_THAT(log.Lines(), IsEmpty());
}

// A fairway is given to a hole by its position, so a hole can have several. The test pins the
// border of that rule: touching the box counts as inside, and passing it by a tiny amount does
// not.
TEST_F(LoaderTest, FairwaysMustLieInsideTheHoleBox) {
    auto course = Load("flat");
    ASSERT_TRUE(course);
    const HoleShapeInfo& hole3 = course->HoleItems.at(3);
    ASSERT_TRUE(hole3.FairwayShapeRecords);
    // The one that sticks out by 0.0001 degrees is left out; the one on the box edge stays.
    EXPECT_EQ(hole3.FairwayShapeRecords->size(), 2u);
    EXPECT_EQ(course->HoleItems.at(4).FairwayShapeRecords->size(), 1u);
}

TEST_F(LoaderTest, SplitFolderRenumbersTheBackNine) {
    auto course = Load("split");
    ASSERT_TRUE(course);
    EXPECT_EQ(course->HoleItems.size(), 18u);
    ASSERT_TRUE(course->GreenShapeRecords);
    std::vector<int> numbers;
    // The back folder counts its greens from 1 again. The loader adds 9 and puts them after the
    // front's, which gives one unbroken run from 1 to 18.
    for (const auto& r : *course->GreenShapeRecords) numbers.push_back(r->HoleNumber);
    EXPECT_THAT(numbers,
                ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18));
    // Hole 12 is the third hole of the back folder, as 9 + 3 = 12. Its green and its outline must
    // both have been moved to the new number.
    const HoleShapeInfo& hole12 = course->HoleItems.at(12);
    ASSERT_TRUE(hole12.GreenShapeRecords);
    EXPECT_EQ(hole12.GreenShapeRecords->size(), 1u);
    EXPECT_DOUBLE_EQ(hole12.HoleShape->XMin, 10.12);
    // The fairway layer is only in the front folder: back holes have none, not an empty list.
    EXPECT_FALSE(hole12.FairwayShapeRecords);
    EXPECT_TRUE(course->HoleItems.at(2).FairwayShapeRecords);
}

TEST_F(LoaderTest, MissingHoleFilesAndFolders) {
    auto gap = Load("gap");
    ASSERT_TRUE(gap);
    // Hole 7 has no outline, and the holes after it keep their own numbers instead of closing the
    // gap.
    EXPECT_THAT(HoleKeys(*gap),
                ElementsAre(1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18));
    EXPECT_FALSE(gap->FairwayShapeRecords);
    EXPECT_FALSE(gap->HoleItems.at(1).FairwayShapeRecords);

    auto front = Load("frontonly");
    ASSERT_TRUE(front);
    EXPECT_THAT(HoleKeys(*front), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9));

    // No folder at all, or one without perimeter points: no reference point and no course.
    EXPECT_EQ(Load("no-such-course"), nullptr);
    std::filesystem::create_directories(FixturePath("empty-course"));
    EXPECT_EQ(Load("empty-course"), nullptr);
    // The log has not been cleared since the test began, so two lines in all also show that the
    // missing hole and the missing back nine were not reported.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_THAT(log.Lines()[0], HasSubstr("does not exist"));
    EXPECT_THAT(log.Lines()[1], HasSubstr("no perimeter point"));
}

TEST_F(LoaderTest, ElevationGridAndPerHoleHeights) {
    auto course = Load("flat", true);
    ASSERT_TRUE(course);
    ASSERT_TRUE(course->HeightPoints);
    // The perimeter box spans 0.178 by 0.01 degrees.
    const std::size_t columns = static_cast<std::size_t>(0.178 / Elevation::GridStep) + 1;
    const std::size_t rows = static_cast<std::size_t>(0.01 / Elevation::GridStep) + 1;
    EXPECT_EQ(course->HeightPoints->size(), columns * rows);
    EXPECT_EQ(course->MinHeightValue, 0.0f);
    std::size_t inHoles = 0;
    for (const auto& [n, hole] : course->HoleItems) {
        ASSERT_TRUE(hole.HeightPoints);
        EXPECT_FALSE(hole.HeightPoints->empty());
        for (const auto& p : *hole.HeightPoints) {
            // Only the west and east limits are checked here, so a point too far north or south
            // would not be caught by this test.
            EXPECT_GE(p.x, hole.HoleShape->XMin);
            EXPECT_LE(p.x, hole.HoleShape->XMax);
        }
        inHoles += hole.HeightPoints->size();
    }
    // The holes together hold fewer points than the grid, so points that lie outside the hole
    // boxes are not forced into a hole.
    EXPECT_LT(inHoles, course->HeightPoints->size());
}

TEST_F(LoaderTest, UnusableElevationFilesFailTheLoad) {
    const std::string folder = FixturePath("badelevation");
    std::filesystem::create_directories(folder);
    // The perimeter is enough to give the course its reference point. Without it the loads below
    // would fail for that reason and say nothing about the elevation file.
    for (const char* ext : {".shp", ".dbf"}) {
        std::filesystem::copy_file(FixturePath(std::string("flat/perimeter") + ext),
                                   folder + "/perimeter" + ext,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The texts fail at different depths: broken JSON, a top level that is no object, coordinates
    // that are absent or null, a point with two numbers instead of three, and a height that is a
    // string.
    const char* bad[] = {"{\"coordinates\": [[1, 2, 3]",
                         "null",
                         "{\"points\": []}",
                         "{\"coordinates\": null}",
                         "{\"coordinates\": [[10.0, 50.0]]}",
                         "{\"coordinates\": [[10.0, 50.0, \"high\"]]}",
                         "[]"};
    for (const char* text : bad) {
        // Opening the stream cuts the file to nothing first, so no text of the previous case is
        // left, and the file is closed before the load.
        std::ofstream(folder + "/elevation_data.json") << text;
        log.Clear();
        EXPECT_EQ(CourseShapeDataLoader::Instance()->LoadCourseShapeData(folder, "", "", true),
                  nullptr)
            << text;
        EXPECT_EQ(log.Lines().size(), 1u) << text;
        EXPECT_EQ(log.Subjects().front(), folder + "/elevation_data.json") << text;
    }
    // Without elevation the same folder loads; a missing file gives an empty grid.
    EXPECT_TRUE(CourseShapeDataLoader::Instance()->LoadCourseShapeData(folder, "", "", false));
    std::filesystem::remove(folder + "/elevation_data.json");
    auto course = CourseShapeDataLoader::Instance()->LoadCourseShapeData(folder, "", "", true);
    ASSERT_TRUE(course);
    ASSERT_TRUE(course->HeightPoints);
    EXPECT_TRUE(course->HeightPoints->empty());
}

TEST_F(LoaderTest, EncryptedCourseUnwrapsItsKeyOnce) {
    const auto manifest = testing::FixtureManifest()["aes128"];
    const std::string folder = FixturePath("enc-course");
    std::filesystem::create_directories(folder);
    // The same encrypted polygons serve as perimeter and as hole 1, which makes two shapefiles out
    // of four files, enough to show whether the key is unwrapped again for the second.
    std::filesystem::copy_file(manifest["folder"].get<std::string>() + "/polygons.shp",
                               folder + "/perimeter.shp",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(manifest["folder"].get<std::string>() + "/polygons.dbf",
                               folder + "/perimeter.dbf",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(manifest["folder"].get<std::string>() + "/polygons.shp",
                               folder + "/h1.shp",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(manifest["folder"].get<std::string>() + "/polygons.dbf",
                               folder + "/h1.dbf",
                               std::filesystem::copy_options::overwrite_existing);
    auto* loader = CourseShapeDataLoader::Instance();
    loader->PrivateKey = platform::SecretString(testing::ReadText(FixturePath("key.xml")));
    // The count runs on across loads, so only the difference is compared. Two operations are one
    // for the key and one for the IV, however many files are decrypted with them.
    const auto before = platform::RsaPrivateOperationCount();
    auto course = loader->LoadCourseShapeData(folder, manifest["key"].get<std::string>(),
                                              manifest["iv"].get<std::string>(), false);
    EXPECT_EQ(platform::RsaPrivateOperationCount() - before, 2u);
    ASSERT_TRUE(course);
    EXPECT_EQ(course->PerimeterShapeRecords->size(), 3u);
    EXPECT_EQ(course->HoleItems.size(), 1u);

    // A wrong key fails every file, each logged, and the course has no perimeter.
    log.Clear();
    course = loader->LoadCourseShapeData(folder, manifest["otherKey"].get<std::string>(),
                                         manifest["iv"].get<std::string>(), false);
    EXPECT_EQ(course, nullptr);
    // A shapefile that fails is reported once, not once for its .shp and again for its .dbf.
    EXPECT_EQ(log.Lines().size(), 3u);  // two files, then the missing reference point
}

// The facts of a split course: each half's course.json counts its own water.shp's records, the
// back nine's following the front's; read only when asked.
TEST_F(LoaderTest, CourseFactsNameEachHalfsLateralWater) {
    const std::string folder = (std::filesystem::path(::testing::TempDir()) /
                                ("golfview-facts-" + std::to_string(::getpid())))
                                   .string();
    demo::CourseOptions options;
    options.Split = true;
    options.ElevationPoints = 0;
    demo::WriteCourse(folder, options);
    // Holes 1 and 5, 13 and 17 cross a pond: two in each half; 7 lies past the front's.
    std::ofstream(folder + "/front/course.json") << R"({"lateralWater": [1, 7]})";
    std::ofstream(folder + "/back/course.json") << R"({"lateralWater": [0]})";
    auto* loader = CourseShapeDataLoader::Instance();
    auto course = loader->LoadCourseShapeData(folder, "", "", false);
    ASSERT_TRUE(course);
    ASSERT_TRUE(course->WaterShapeRecords);
    ASSERT_EQ(course->WaterShapeRecords->size(), 4u);
    // Both course.json files exist already, so the empty set shows that they are left alone while
    // ReadFacts is off.
    EXPECT_THAT(course->LateralWater, IsEmpty());
    loader->ReadFacts = true;
    course = loader->LoadCourseShapeData(folder, "", "", false);
    ASSERT_TRUE(course);
    // The front has two water records, so its index 1 stays 1 and its index 7 is dropped. The
    // back's index 0 is moved past those two and becomes 0 + 2 = 2.
    EXPECT_THAT(course->LateralWater, ElementsAre(1u, 2u));
    // Index 2 is the first pond of the back half; its hole number is moved as well, 9 + 4 = 13.
    EXPECT_EQ((*course->WaterShapeRecords)[2]->HoleNumber, 13);
    // The index 7 that lies past the front's records is dropped without a log line, unlike the
    // unreadable files below.
    EXPECT_THAT(log.Lines(), IsEmpty());

    // A file that says nothing readable is passed over with a line naming it; the course loads.
    for (const char* text :
         {"{\"lateralWater\": [0", "[0]", "{\"lateralWater\": 0}", "{\"lateralWater\": [-1]}",
          "{\"lateralWater\": [\"0\"]}", "{\"lateralWater\": [0.5]}"}) {
        // Only the back's file is spoiled. The front's entry must survive, so the expected set
        // shrinks to 1 and does not become empty.
        std::ofstream(folder + "/back/course.json") << text;
        log.Clear();
        course = loader->LoadCourseShapeData(folder, "", "", false);
        ASSERT_TRUE(course) << text;
        EXPECT_THAT(course->LateralWater, ElementsAre(1u)) << text;
        ASSERT_EQ(log.Lines().size(), 1u) << text;
        EXPECT_EQ(log.Subjects().front(), folder + "/back/course.json") << text;
    }
    // No facts of its own is no lateral water; other keys are left to later readers.
    std::ofstream(folder + "/back/course.json") << R"({"name": "Back nine"})";
    log.Clear();
    course = loader->LoadCourseShapeData(folder, "", "", false);
    EXPECT_THAT(course->LateralWater, ElementsAre(1u));
    EXPECT_THAT(log.Lines(), IsEmpty());
    std::filesystem::remove_all(folder);
}

// A course of one folder keeps its facts in its scorecard's file, read once: a folder without it
// is quiet, a file that is no JSON is one line, a card or facts that are wrong one line each,
// naming the file; what can be read of it is kept.
TEST_F(LoaderTest, CourseFactsAndCardComeFromOneFileToldOfOnce) {
    const std::string folder = (std::filesystem::path(::testing::TempDir()) /
                                ("golfview-facts-card-" + std::to_string(::getpid())))
                                   .string();
    demo::CourseOptions options;
    options.ElevationPoints = 0;
    demo::WriteCourse(folder, options);
    const std::string file = folder + "/course.json";
    // The par field tells three results apart. Unset means that the course has no card, 0 means a
    // card that gives no par for hole 1, and another number is the par itself.
    struct Case {
        const char* text;  // none: no file
        std::size_t lines;
        std::optional<int> par;  // of hole 1, where a card is read; 0: a card without it
        bool lateral;
    };
    // In the third row the facts are wrong but the card is kept, and in the fourth the card is
    // wrong but the lateral water is kept. The second row is broken JSON, which would hurt both,
    // yet must give one line and not two.
    const Case cases[] = {
        {nullptr, 0, std::nullopt, false},
        {R"({"version": 1, "holes": [], "lateralWater": [0)", 1, std::nullopt, false},
        {R"({"version": 1, "holes": [], "lateralWater": 0})", 1, 0, false},
        {R"({"version": 1, "holes": [{"hole": 1, "par": "four"}], "lateralWater": [0]})", 1,
         std::nullopt, true},
        {R"({"version": 1, "holes": [{"hole": 1, "par": 4}], "lateralWater": [0]})", 0, 4, true},
    };
    auto* loader = CourseShapeDataLoader::Instance();
    loader->ReadFacts = true;
    for (const Case& c : cases) {
        const std::string name = c.text ? c.text : "no file";
        // Removing the file first gives the row without text a folder that really has no
        // course.json. Removing one that is not there is no error.
        std::filesystem::remove(file);
        if (c.text) std::ofstream(file) << c.text;
        log.Clear();
        const auto course = loader->LoadCourseShapeData(folder, "", "", false);
        ASSERT_TRUE(course) << name;
        EXPECT_EQ(log.Lines().size(), c.lines) << name;
        for (const std::string& line : log.Lines()) EXPECT_THAT(line, HasSubstr(file)) << name;
        // Whether a card exists is checked apart from its content, since a card with no holes is
        // still a card. Only then is hole 1 looked up, which may give null.
        EXPECT_EQ(course->Card.has_value(), c.par.has_value()) << name;
        if (course->Card && c.par) {
            const HoleCard* one = course->Card->Hole(1);
            EXPECT_EQ(one && one->Par ? *one->Par : 0, *c.par) << name;
        }
        // Index 0 is in the set only when the facts were read, even where the card beside them was
        // refused.
        EXPECT_EQ(course->LateralWater.count(0), c.lateral ? 1u : 0u) << name;
    }
    loader->ReadFacts = false;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace golfview
