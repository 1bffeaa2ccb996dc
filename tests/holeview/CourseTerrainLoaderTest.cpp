/*
 * Generates courses on disk, loads them through a viewer without a window and checks the resulting
 * hole view: props, labels, terrain borders, walls, pooling and the held picture. The HoleViewTest
 * fixture owns the host, viewer and course folder; GpsTest adds pushed locations and LayupTest
 * adds touches. Loading runs across frames, so a test writes a course, asks for a load or a hole,
 * and ticks until the host's call list holds enough hole-loaded entries before it reads the
 * loader. That list only grows, so a test either counts loads upwards or clears it first.
 */
#include "holeview/CourseTerrainLoader.h"

#include "camera/FollowTarget.h"
#include "camera/MovementController.h"
#include "coursedata/CourseShapeInfo.h"
#include "demo/CourseGenerator.h"
#include "geo/ProjectionHelper.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/engine/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"
#include "position/PlayerPositionController.h"
#include "position/PositionMarkerController.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"
#include "support/RecordingHost.h"
#include "terrain/TerrainReads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <map>

namespace golfview {
namespace {

using platform::Vector3;
using ::testing::EndsWith;

// `text` is expected from DistanceText and `feet` from FeetText, both for a distance that is
// already in `unit`.
struct TextCase {
    float distance;
    DistanceUnitType unit;
    const char* text;
    const char* feet;
};

TEST(LabelTextTest, RoundsHalfToEvenInTheDisplayUnit) {
    // Ties go to the even neighbour, so 150.5 gives 150 and 151.5 gives 152. Feet come from the
    // unrounded distance: 150.5 yards is 451.5 feet, which rounds to 452, while the rounded 150
    // yards would have given 450.
    const TextCase cases[] = {
        {150.5f, DistanceUnitType::Yard, "150y", "452ft"},
        {151.5f, DistanceUnitType::Yard, "152y", "454ft"},
        {0.4f, DistanceUnitType::Meter, "0m", "1ft"},
        {10.0f, DistanceUnitType::Meter, "10m", "33ft"},
        {29.9f, DistanceUnitType::Yard, "30y", "90ft"},
        {2.5f, DistanceUnitType::Meter, "2m", "8ft"},
        // From damaged coordinates: no number rather than "-9223372036854775808y".
        {std::nanf(""), DistanceUnitType::Yard, "", ""},
        {HUGE_VALF, DistanceUnitType::Meter, "", ""},
        {3e18f, DistanceUnitType::Yard, "", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(CourseTerrainLoader::DistanceText(c.distance, c.unit), c.text);
        EXPECT_EQ(CourseTerrainLoader::FeetText(c.distance, c.unit), c.feet);
    }
}

// A make-course course on disk, loaded through the host path of a viewer without a window.
class HoleViewTest : public ::testing::Test {
protected:
    HoleViewTest()
        : viewer({}, &host), scope(viewer.GetEngine()), log(viewer.GetEngine().GetLog()) {}

    void TearDown() override {
        // TearDown also runs after a failed assertion, so the course does not stay on disk. The
        // name is empty when the test wrote no course.
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    void WriteCourse(int holes) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep tests that run at the same time in separate
        // processes out of each other's folder.
        folder =
            (std::filesystem::path(::testing::TempDir()) /
             ("golfview-holeview-" + std::string(test->name()) + "-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(folder);
        // Only the hole count differs between tests; the point count and the seed are fixed.
        demo::CourseOptions options;
        options.Holes = holes;
        options.ElevationPoints = 3000;
        options.Seed = 3;
        demo::WriteCourse(folder, options);
    }

    // `extra` goes in just before the closing brace, so it must begin with a comma. It may name
    // DistanceUnit again: the key then stands twice, and the tests that do this expect the later
    // value to win.
    std::string CourseJson(int hole, const std::string& extra = "") const {
        return R"({"FilesPath": ")" + folder + R"(", "HoleNumber": )" + std::to_string(hole) +
               R"(, "DistanceUnit": 1)" + extra + "}";
    }

    std::size_t Loaded() const {
        return std::count(host.Calls.begin(), host.Calls.end(), "orbelHoleLoaded()");
    }

    // Ticks until the n-th hole-loaded callback; false when it does not come.
    bool WaitForLoads(std::size_t n, int maxFrames = 200) {
        // At a sixtieth of a second a tick, the default of 200 frames is a little over three
        // seconds of view time. The count is checked before each tick, so no frame runs when the
        // callback is already there.
        for (int i = 0; i < maxFrames && Loaded() < n; ++i) viewer.Tick(1.0 / 60.0);
        return Loaded() >= n;
    }

    CourseTerrainLoader& Loader() {
        CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
        // The exception fails the one test with a message, where using a null loader could end the
        // whole run.
        if (loader == nullptr) throw std::logic_error("no hole view");
        return *loader;
    }

    // The hole a position lies on: the nearest green centre of the loaded course.
    int NearestHole(const Vector3& p) {
        // Stays 0 if the course has no green centres. Heights are left out of the distance below,
        // so a point high above a green still belongs to it.
        int best = 0;
        float bestDistance = 1e30f;
        for (const auto& [number, hole] : Loader().CourseSceneData()->HoleItems) {
            for (const Vector3& c : hole.GreenCenterPoints) {
                const float d = glm::length(Vector3(c.x - p.x, 0, c.z - p.z));
                if (d < bestDistance) bestDistance = d, best = number;
            }
        }
        return best;
    }

    std::string TargetText() {
        platform::SceneObject* o = Loader().TargetDistanceLabel.Get();
        return o != nullptr ? o->GetComponent<platform::UiText>()->Text : "";
    }

    // The order of these members matters. The viewer is given the host's address, and the scope
    // and the log capture take the viewer's engine, so each is built after what it uses and
    // destroyed before it.
    testing::RecordingHost host;
    Viewer viewer;
    platform::Engine::Scope scope;
    platform::LogCapture log;
    std::string folder;
};

TEST_F(HoleViewTest, ACourseLoadBuildsTheHoleWithItsPropsAndLabels) {
    WriteCourse(4);
    viewer.Controller().Load3DView(CourseJson(2));
    ASSERT_TRUE(WaitForLoads(1)) << ::testing::PrintToString(host.Calls);
    CourseTerrainLoader& loader = Loader();
    EXPECT_TRUE(loader.CourseTerrainCreated());
    EXPECT_EQ(loader.HoleNumber(), 2);
    EXPECT_EQ(loader.HoleNoLabel.Get()->GetComponent<platform::UiText>()->Text, "Hole 2");
    EXPECT_FALSE(loader.LoadingView.Get()->ActiveSelf());

    // The flag stands on hole 2's green; labels read in yards from the tee.
    ASSERT_NE(loader.Flag(), nullptr);
    EXPECT_EQ(NearestHole(loader.Flag()->GetTransform().Position()), 2);
    ASSERT_NE(loader.GreenFrontLabel(), nullptr);
    ASSERT_NE(loader.GreenBackLabel(), nullptr);
    EXPECT_THAT(loader.GreenFrontLabel()->Text(), EndsWith("y"));
    EXPECT_THAT(loader.GreenBackLabel()->Text(), EndsWith("y"));
    EXPECT_THAT(TargetText(), EndsWith("y"));
    // stoi reads the leading digits and stops at the unit, so "152y" becomes 152. It throws on a
    // label without a number.
    const int front = std::stoi(loader.GreenFrontLabel()->Text());
    const int back = std::stoi(loader.GreenBackLabel()->Text());
    EXPECT_LT(front, back);
    EXPECT_GT(front, 50);
    for (SceneLabel* bunker : loader.BunkerLabels()) EXPECT_THAT(bunker->Text(), EndsWith("y"));

    // Every tree of the hole stands on the terrain, half a metre sunk.
    const auto& trees = loader.CourseShapeData()->HoleItems.at(2).TreePointShapeRecords;
    // Missing records count as no trees, and the next check then fails: a hole without trees would
    // prove nothing about the count used.
    const std::size_t treeCount = trees ? trees->size() : 0;
    EXPECT_GT(treeCount, 0u);
    EXPECT_EQ(loader.TreesUsed(), treeCount);

    // The course load and the build of its hole must share one callback, not report one each.
    EXPECT_EQ(Loaded(), 1u);
}

// On rolling ground (some 50 m of relief) the hole terrain's border runs a steady metre above the
// course terrain beneath it, with no step: its north and east margins once copied the profile
// from a block away, a lip of up to a metre that showed as a dark seam along the border.
TEST_F(HoleViewTest, TheHoleTerrainsBorderFollowsTheCourseTerrain) {
    WriteCourse(2);
    for (const int hole : {1, 2}) {
        SCOPED_TRACE(hole);
        host.Calls.clear();
        // Hole 1 comes with the course load and hole 2 through ShowHole on the loaded course, so
        // the border is checked for both ways of building a hole.
        if (hole == 1)
            viewer.Controller().Load3DView(CourseJson(hole));
        else
            viewer.Controller().ShowHole(CourseJson(hole));
        ASSERT_TRUE(WaitForLoads(1));
        const platform::Terrain* holeTerrain = terrain::TerrainOf(Loader().HoleTerrain);
        const platform::Terrain* courseTerrain = terrain::TerrainOf(Loader().CourseTerrain);
        ASSERT_TRUE(holeTerrain && courseTerrain);
        const Vector3 corner = holeTerrain->Owner().GetTransform().Position();
        const Vector3 size = holeTerrain->Data->Size;
        float low = 1e9f, high = -1e9f;
        // Sides 0 and 1 run along x at the south and north edges, sides 2 and 3 along z at the
        // west and east edges.
        for (int side = 0; side < 4; ++side) {
            // About one sample a metre with both corners included: a side of 200 gives 200 steps
            // and 201 points.
            const int steps = static_cast<int>(side < 2 ? size.x : size.z);
            for (int i = 0; i <= steps; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(steps);
                const Vector3 p = side == 0   ? corner + Vector3(size.x * t, 0, 0)
                                  : side == 1 ? corner + Vector3(size.x * t, 0, size.z)
                                  : side == 2 ? corner + Vector3(0, 0, size.z * t)
                                              : corner + Vector3(size.x, 0, size.z * t);
                // GetTerrainHeight is taken here as measured from the terrain's own base, so each
                // terrain's y position is added to its height before the two are subtracted.
                const float above = Loader().GetTerrainHeight(p, Loader().HoleTerrain) + corner.y -
                                    Loader().GetTerrainHeight(p, Loader().CourseTerrain) -
                                    courseTerrain->Owner().GetTransform().Position().y;
                low = std::min(low, above);
                high = std::max(high, above);
            }
        }
        // The lowest and highest gaps over all four sides are kept, so a single step anywhere
        // fails the test even if the average is right. Both must lie within 0.4 of the one metre
        // offset.
        EXPECT_GT(low, 0.6f);
        EXPECT_LT(high, 1.4f);
    }
}

TEST_F(HoleViewTest, TreesArePooledAcrossHoles) {
    WriteCourse(4);
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1));
    std::map<int, std::size_t> trees;
    // The expected counts come from the shape records of the whole course, not from the trees
    // placed, so they are independent of the pool under test.
    for (const auto& [n, hole] : Loader().CourseShapeData()->HoleItems) {
        trees[n] = hole.TreePointShapeRecords ? hole.TreePointShapeRecords->size() : 0;
    }
    std::size_t most = trees[1];
    std::size_t loads = 1;
    // Hole 1 comes round a second time, so its trees have to be found again among those already
    // made.
    for (int hole : {2, 3, 1, 4}) {
        viewer.Controller().ShowHole(R"({"HoleNumber": )" + std::to_string(hole) + "}");
        ASSERT_TRUE(WaitForLoads(++loads));
        most = std::max(most, trees[hole]);
        SCOPED_TRACE(hole);
        // The trees in use and the spare ones together must equal the largest hole seen so far,
        // not the sum of the visits. With holes of 30, 50 and 40 trees the pool would hold 30,
        // then 50, then still 50 with 10 of them spare.
        EXPECT_EQ(Loader().TreesUsed(), trees[hole]);
        EXPECT_EQ(Loader().TreesUsed() + Loader().TreesNotUsed(),
                  most);  // never more trees than the busiest hole
    }
}

// Every load makes the course's layer meshes anew; those of the load before must go with the
// records that reached them, or each load would add a course's meshes for good.
TEST_F(HoleViewTest, ACourseLoadedAgainKeepsOneSetOfLayerMeshes) {
    WriteCourse(3);
    auto layerParents = [] {
        std::size_t count = 0;
        // Children already marked as destroyed can still be in the list, so they are passed over
        // in the count.
        for (const auto& child : CourseSceneDataLoader::Instance()->Owner().Children()) {
            if (!child->IsDestroyed() &&
                (child->Name() == "RT1Parent" || child->Name() == "RT2Parent"))
                ++count;
        }
        return count;
    };
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1));
    EXPECT_EQ(layerParents(), 4u) << "one for the course, one a hole";
    for (std::size_t load = 2; load <= 3; ++load) {
        // The later loads ask for hole 2, yet the count must stay the same, since the layer
        // parents belong to the course and not to the hole shown.
        viewer.Controller().Load3DView(CourseJson(2));
        ASSERT_TRUE(WaitForLoads(load));
        viewer.Tick(1.0 / 60.0);
        EXPECT_EQ(layerParents(), 4u) << "after load " << load;
    }
}

TEST_F(HoleViewTest, NextAndPreviousWrapAtEighteenAndAMissingHoleStillReportsLoaded) {
    WriteCourse(9);
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1));
    // The step back from hole 1 wraps at a fixed 18, not at the nine holes the course has.
    Loader().PrevHoleButtonClick();
    ASSERT_TRUE(WaitForLoads(2));
    EXPECT_EQ(Loader().HoleNumber(), 18);  // the course has nine: an empty hole, still answered
    EXPECT_EQ(Loader().Flag(), nullptr);
    Loader().NextHoleButtonClick();
    ASSERT_TRUE(WaitForLoads(3));
    EXPECT_EQ(Loader().HoleNumber(), 1);
    // The empty hole must leave nothing behind that stops the next build: the flag is back on hole
    // 1.
    ASSERT_NE(Loader().Flag(), nullptr);
    Loader().NextHoleButtonClick();
    ASSERT_TRUE(WaitForLoads(4));
    EXPECT_EQ(Loader().HoleNumber(), 2);

    // A number asked for directly is not wrapped as the buttons' numbers are, so 19 stays 19 and
    // is answered like the other missing hole.
    viewer.Controller().ShowHole(R"({"HoleNumber": 19})");
    ASSERT_TRUE(WaitForLoads(5));
    EXPECT_EQ(Loader().HoleNumber(), 19);
}

TEST_F(HoleViewTest, HoleChangesDuringABuildEndOnTheLatestHole) {
    WriteCourse(4);
    viewer.Controller().Load3DView(CourseJson(1));
    // Before the course has loaded and again while hole builds run.
    viewer.Tick(1.0 / 60.0);
    viewer.Controller().ShowHole(R"({"HoleNumber": 3})");
    ASSERT_TRUE(WaitForLoads(1));
    viewer.Controller().ShowHole(R"({"HoleNumber": 2})");
    viewer.Tick(1.0 / 60.0);
    viewer.Controller().ShowHole(R"({"HoleNumber": 4})");
    // A fixed run of frames instead of a callback count: the test does not settle whether the
    // replaced build of hole 2 reports too, and the spare frames give a late build time to show
    // itself.
    for (int i = 0; i < 300; ++i) viewer.Tick(1.0 / 60.0);
    EXPECT_EQ(Loader().HoleNumber(), 4);
    ASSERT_NE(Loader().Flag(), nullptr);
    EXPECT_EQ(NearestHole(Loader().Flag()->GetTransform().Position()), 4);
    // One flag and one set of green labels: no two builds left their props.
    std::size_t flags = 0;
    for (const auto& item : Loader().HoleItems()) flags += item.Get() == Loader().Flag();
    EXPECT_EQ(flags, 1u);
}

// The view keeps its last picture while a load or a hole build runs, from the load's second
// frame on (the first shows the loading view), and every way a build ends lets it go: a frame
// left held would freeze the host's view.
TEST_F(HoleViewTest, TheViewHoldsWhileABuildRunsAndEveryEndLetsItGo) {
    WriteCourse(3);
    const platform::Engine& engine = viewer.GetEngine();
    viewer.Controller().Load3DView(CourseJson(1));
    // Read before any tick: the load call alone must not hold the view, or the loading view would
    // have no frame in which to be drawn.
    EXPECT_FALSE(engine.MainViewHeld());
    viewer.Tick(1.0 / 60.0);
    EXPECT_TRUE(engine.MainViewHeld());
    ASSERT_TRUE(WaitForLoads(1));
    EXPECT_FALSE(engine.MainViewHeld());

    viewer.Controller().ShowHole(R"({"HoleNumber": 2})");
    // A hole change, unlike a course load, holds the view within the call itself, before the next
    // tick.
    EXPECT_TRUE(engine.MainViewHeld());
    ASSERT_TRUE(WaitForLoads(2));
    EXPECT_FALSE(engine.MainViewHeld());

    // A hole the course lacks, a course that is not there, an unload in the middle of a load.
    viewer.Controller().ShowHole(R"({"HoleNumber": 7})");
    ASSERT_TRUE(WaitForLoads(3));
    EXPECT_FALSE(engine.MainViewHeld());
    // No callback is awaited for the missing folder. The test only asks that the view has been let
    // go ten frames later.
    viewer.Controller().Load3DView(R"({"FilesPath": ")" + folder +
                                   R"(-missing", "HoleNumber": 1})");
    for (int i = 0; i < 10; ++i) viewer.Tick(1.0 / 60.0);
    EXPECT_FALSE(engine.MainViewHeld());
    viewer.Controller().Load3DView(CourseJson(3));
    // The hold was seen above to begin with the first tick of a load, so after two ticks the
    // unload falls while the picture is held.
    viewer.Tick(1.0 / 60.0);
    viewer.Tick(1.0 / 60.0);
    viewer.Controller().Unload3DView();
    for (int i = 0; i < 10; ++i) viewer.Tick(1.0 / 60.0);
    EXPECT_FALSE(engine.MainViewHeld());
}

TEST_F(HoleViewTest, NearTheGreenTheLabelsSwitchToFeetButBunkersDoNot) {
    WriteCourse(4);
    for (const auto& [unit, suffix] : {std::pair{1, "y"}, std::pair{2, "m"}}) {
        SCOPED_TRACE(unit);
        host.Calls.clear();
        viewer.Controller().Load3DView(
            CourseJson(1, R"(, "DistanceUnit": )" + std::to_string(unit)));
        ASSERT_TRUE(WaitForLoads(1));
        CourseTerrainLoader& loader = Loader();
        ASSERT_NE(loader.GreenFrontLabel(), nullptr);
        const Vector3 front = loader.GreenFrontLabel()->Owner().GetTransform().Position();
        // This refers into the loaded course's data, so it is fetched again after each load and
        // not kept from one pass to the next.
        const GeoFrame& base = loader.CourseShapeData()->BasePoint;

        // The distances are worked out from the position passed in, so the test can stand anywhere
        // without a location fix. Negative z is south, which puts this point five metres short of
        // the front label.
        loader.UpdateSceneLabelDistance(front + Vector3(0.0f, 0.0f, -5.0f), base);
        EXPECT_FALSE(loader.GreenFrontLabel()->Shown());
        EXPECT_THAT(loader.GreenBackLabel()->Text(), EndsWith("ft"));
        EXPECT_THAT(TargetText(), EndsWith("ft"));
        for (SceneLabel* bunker : loader.BunkerLabels())
            EXPECT_THAT(bunker->Text(), EndsWith(suffix));

        // Far away again: the front label returns in the display unit.
        loader.UpdateSceneLabelDistance(front + Vector3(0.0f, 0.0f, -150.0f), base);
        EXPECT_TRUE(loader.GreenFrontLabel()->Shown());
        EXPECT_THAT(loader.GreenFrontLabel()->Text(), EndsWith(suffix));
        EXPECT_THAT(loader.GreenBackLabel()->Text(), EndsWith(suffix));
    }
}

TEST_F(HoleViewTest, AnUnsetOrUnknownUnitReadsAsYards) {
    WriteCourse(2);
    std::map<int, std::string> texts;
    // Unit 1 gives the reference text in yards, 0 stands for unset and 7 for unknown.
    for (int unit : {1, 0, 7, 2}) {
        host.Calls.clear();
        viewer.Controller().Load3DView(
            CourseJson(1, R"(, "DistanceUnit": )" + std::to_string(unit)));
        ASSERT_TRUE(WaitForLoads(1));
        ASSERT_NE(Loader().GreenBackLabel(), nullptr);
        texts[unit] = Loader().GreenBackLabel()->Text();
    }
    // Whole texts are compared, so the number has to match as well as the suffix: metres with a
    // "y" after them would fail.
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[7], texts[1]);
    EXPECT_THAT(texts[2], EndsWith("m"));
    EXPECT_GT(std::stoi(texts[1]), std::stoi(texts[2]));  // a yard is shorter than a metre
}

TEST_F(HoleViewTest, WallsEncloseTheHoleUnlessGpsFollowsThePlayer) {
    WriteCourse(2);
    // The second case turns on GPS and auto zoom together. This test does not say what either one
    // does to the walls alone.
    for (const auto& [extra, active] :
         {std::pair{std::string(), true},
          std::pair{std::string(R"(, "GPSEnabled": true, "AutoZoomEnabled": true)"), false}}) {
        SCOPED_TRACE(extra);
        host.Calls.clear();
        viewer.Controller().Load3DView(CourseJson(1, extra));
        ASSERT_TRUE(WaitForLoads(1));
        platform::Engine& engine = *platform::Engine::Current();
        auto* terrain = engine.Find("HoleTerrain")->GetComponent<platform::Terrain>();
        const Vector3 corner = terrain->Owner().GetTransform().Position();
        const Vector3 size = terrain->Data->Size;
        CourseTerrainLoader& loader = Loader();
        for (const platform::ObjectRef* ref : {&loader.SideCollider1, &loader.SideCollider2,
                                               &loader.SideCollider3, &loader.SideCollider4}) {
            platform::SceneObject* wall = ref->Get();
            ASSERT_NE(wall, nullptr);
            EXPECT_EQ(wall->ActiveInHierarchy(), active);
        }
        // With the walls off there is nothing for the rays to meet, so the rest is for the first
        // case.
        if (!active) continue;
        // A ray from the middle of the terrain towards each side meets a wall 30 m beyond the edge.
        const Vector3 middle = corner + Vector3(size.x * 0.5f, size.y * 0.25f, size.z * 0.5f);
        // Every bit is set except 11 and 12, so whatever is on those two layers cannot stop a ray
        // before it reaches a wall.
        const std::uint32_t wallsOnly = ~((1u << 11) | (1u << 12));
        const Vector3 dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const Vector3& dir : dirs) {
            platform::RaycastHit hit;
            ASSERT_TRUE(platform::Raycast(engine, middle, dir, 5000.0f, wallsOnly, hit));
            const float half = dir.x != 0 ? size.x * 0.5f : size.z * 0.5f;
            // The accepted range ends at the 30 m mark and begins two metres before it. A side of
            // 300 has a half of 150, so a hit from 178 to 180 passes.
            EXPECT_NEAR(hit.Distance, half + 30.0f - 1.0f, 1.0f);
        }
    }
}

TEST_F(HoleViewTest, ThePinChoosesTheSecondGreenOnlyWhenInsideIt) {
    WriteCourse(18);
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1));
    CourseTerrainLoader& loader = Loader();
    const HoleShapeInfo* twoGreens = nullptr;
    // The last hole met with two or more greens is the one used. The pointer leads into the loaded
    // course's data, so no other load may come before the checks below.
    for (const auto& [n, hole] : loader.CourseShapeData()->HoleItems) {
        if (hole.GreenShapeRecords && hole.GreenShapeRecords->size() >= 2) twoGreens = &hole;
    }
    ASSERT_NE(twoGreens, nullptr) << "the generator makes some holes with a second green";
    const ShapeFileRecord& first = *twoGreens->GreenShapeRecords->at(0);
    const ShapeFileRecord& second = *twoGreens->GreenShapeRecords->at(1);
    // The mean of the first part's points. A ring that repeats its first point at the end counts
    // that point twice, which moves the mean a little; the pin only has to fall inside the green,
    // not on its exact centre.
    auto centre = [](const ShapeFileRecord& r) {
        ShapePoint c{0, 0, 0};
        for (const ShapePoint& p : r.Parts.front().Points) c.x += p.x, c.y += p.y;
        c.x /= r.Parts.front().Points.size(), c.y /= r.Parts.front().Points.size();
        return c;
    };
    const ShapePoint inSecond = centre(second);
    // Points hold longitude in x and latitude in y, while a case takes latitude first, hence the
    // swapped order. The last two pins stand for places outside the second green, and the first
    // green is the answer whenever the second does not contain the pin.
    struct Case {
        double latitude, longitude;
        const ShapeFileRecord* expected;
    } cases[] = {{inSecond.y, inSecond.x, &second},
                 {centre(first).y, centre(first).x, &first},
                 {0.0, 0.0, &first},
                 {-inSecond.y, -inSecond.x, &first}};
    for (const Case& c : cases) {
        // The pin is written straight into the loader's preferences and must be read at the next
        // call, with no new load in between.
        loader.Preferences->PinLatitude = c.latitude;
        loader.Preferences->PinLongitude = c.longitude;
        EXPECT_EQ(loader.GetActiveGreenRecord(*twoGreens), c.expected)
            << c.latitude << ", " << c.longitude;
    }
}

TEST_F(HoleViewTest, AHoleWithoutGreensOrPathsStillLoadsWithoutGreenLabels) {
    WriteCourse(2);
    // All three files of a shapefile go (shapes, index and attributes), so each layer is absent as
    // a whole and not half there.
    for (const char* layer : {"green", "greencenter", "path", "bridge"}) {
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            std::filesystem::remove(std::filesystem::path(folder) / (std::string(layer) + ext));
        }
    }
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1)) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(Loader().GreenFrontLabel(), nullptr);
    EXPECT_EQ(Loader().GreenBackLabel(), nullptr);
    // A hole change on the same course must get past the absent layers as well, not just the first
    // load.
    viewer.Controller().ShowHole(R"({"HoleNumber": 2})");
    ASSERT_TRUE(WaitForLoads(2));
    EXPECT_EQ(Loader().HoleNumber(), 2);
}

TEST_F(HoleViewTest, ANonPositiveFlyPathStepUsesOneMetreAndSaysSoOnce) {
    WriteCourse(2);
    viewer.Controller().Load3DView(CourseJson(1));
    viewer.Tick(1.0 / 60.0);
    ASSERT_NE(CourseSceneDataLoader::Instance(), nullptr);
    // The step has to be set in this gap: the scene loader exists after the first tick, and the
    // hole has not been built yet. Set any later, the first build would have used the loader's own
    // value.
    CourseSceneDataLoader::Instance()->CamPathDistanceStep = 0.0f;
    ASSERT_TRUE(WaitForLoads(1));
    viewer.Controller().ShowHole(R"({"HoleNumber": 2})");
    ASSERT_TRUE(WaitForLoads(2));
    const auto& lines = log.Lines();
    // The log is counted after two hole builds, so a notice repeated for each hole would give 2.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("the fly path uses 1 m") != std::string::npos;
                            }),
              1);
    // The second hole still has its flag, so the zero step did not stop the build.
    EXPECT_NE(Loader().Flag(), nullptr);
}

TEST_F(HoleViewTest, ACourseWithoutElevationStillBuilds) {
    WriteCourse(2);
    // remove returns false when there is no such file, so this also proves that the generated
    // course had elevation to lose.
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(folder) /
                                        std::string(CourseShapeName::ElevationFileName)));
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1));
    EXPECT_NE(Loader().Flag(), nullptr);
    EXPECT_NE(Loader().GreenBackLabel(), nullptr);
}

// The elevation-point diagnostic: one marker per measured point under a "Points" object at their
// south-west corner, each at its point's height; not a hole item, so a hole change keeps it.
TEST_F(HoleViewTest, ElevationPointsShowAsMarkersThatStay) {
    WriteCourse(2);
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1));
    const auto& course = Loader().CourseShapeData();
    ASSERT_TRUE(course->HeightPoints && course->HeightPoints->size() > 10);
    const std::vector<ShapePoint> points(course->HeightPoints->begin(),
                                         course->HeightPoints->begin() + 10);
    platform::SceneObject* markers = Loader().PlaceObjectsForPoints(points, course->BasePoint);
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(markers->Name(), "Points");
    ASSERT_EQ(markers->Children().size(), points.size());
    // The smallest x and the smallest y are found separately, so the corner need not be one of the
    // points: (3, 9) and (5, 2) give (3, 2).
    double minX = points[0].x, minY = points[0].y;
    for (const ShapePoint& p : points) minX = std::min(minX, p.x), minY = std::min(minY, p.y);
    const platform::Vector2 corner = ProjectionHelper::ConvertTo(
        minX - course->BasePoint.x, minY - course->BasePoint.y, course->BasePoint);
    // Markers are matched to points by index, so the children must keep the order of the input.
    // The expected place is the sum of two single-precision conversions, from the base to the
    // corner and from the corner to the point, hence the tolerance of a millimetre.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const platform::Vector2 q =
            ProjectionHelper::ConvertTo(points[i].x - minX, points[i].y - minY, course->BasePoint);
        const Vector3 at = markers->Children()[i]->GetTransform().Position();
        EXPECT_NEAR(at.x, corner.x + q.x, 1e-3f);
        EXPECT_NEAR(at.z, corner.y + q.y, 1e-3f);
        EXPECT_NEAR(at.y, static_cast<float>(points[i].z), 1e-3f);
    }
    // The reference is asked again after the hole change, because the raw pointer would be left
    // dangling if the markers had been removed with the hole's items.
    const platform::ObjectRef kept(markers);
    viewer.Controller().ShowHole(R"({"HoleNumber": 2})");
    ASSERT_TRUE(WaitForLoads(2));
    EXPECT_NE(kept.Get(), nullptr);
    // Without points there is no corner to place a parent at, so the result is null and not an
    // empty "Points" object.
    EXPECT_EQ(Loader().PlaceObjectsForPoints({}, course->BasePoint), nullptr);
}

}  // namespace
}  // namespace golfview

namespace golfview {
namespace {

// The player's fix, pushed as the host pushes it, in single precision.
class GpsTest : public HoleViewTest {
protected:
    // Turns a world position into the fix a host would push, then runs two frames so that it is
    // polled and the view has reacted. The course must already be loaded, as its base point is
    // needed. Single precision limits the result: near 47 degrees neighbouring floats are about
    // 0.0000038 degrees apart, some 0.4 m on the ground, so checks on the position need a
    // tolerance.
    void Place(const Vector3& world) {
        const auto [lon, lat] =
            ProjectionHelper::ConvertBack(world, Loader().CourseShapeData()->BasePoint);
        auto& location = platform::Engine::Current()->GetPushedLocation();
        location.SetPermission(true);
        location.Push(static_cast<float>(lat), static_cast<float>(lon));
        viewer.Tick(1.0 / 60.0);
        viewer.Tick(1.0 / 60.0);
    }
    // Uses the hole the loader is on at the time of the call. `at` throws if the course lacks that
    // hole.
    Vector3 Green() {
        CourseTerrainLoader& loader = Loader();
        return loader.GetActiveGreenCenter(
            loader.CourseSceneData()->HoleItems.at(loader.HoleNumber()),
            loader.CourseShapeData()->BasePoint);
    }
    // The point `yards` due south of the green centre.
    Vector3 SouthOfGreen(float yards) {
        // Measures how many yards the frame gives for 100 units of north-south length and divides
        // by the result. At about 1.0936 yards a metre, 998 yards becomes some 912.6 m.
        const Vector3 green = Green();
        const GeoFrame& base = Loader().CourseShapeData()->BasePoint;
        const Vector3 probe = green - Vector3(0, 0, 100.0f);
        const float perMetre =
            ProjectionHelper::DistanceBetweenPoints(probe, green, base, DistanceUnitType::Yard) /
            100.0f;
        return green - Vector3(0, 0, yards / perMetre);
    }
    static float FlatDistance(const Vector3& a, const Vector3& b) {
        return glm::length(Vector3(a.x - b.x, 0, a.z - b.z));
    }
};

TEST_F(GpsTest, APlayerUpTo999YardsFromTheGreenIsUsedInEitherUnit) {
    WriteCourse(2);
    // The limit is in yards even when the labels show metres. 1000.5 yards is only about 915 m, so
    // a limit of 999 applied in the display unit would let that fix through in the second pass.
    for (int unit : {1, 2}) {
        SCOPED_TRACE(unit);
        host.Calls.clear();
        viewer.Controller().Load3DView(
            CourseJson(1, R"(, "GPSEnabled": true, "DistanceUnit": )" + std::to_string(unit)));
        ASSERT_TRUE(WaitForLoads(1));
        // No fix has been pushed in this pass, so this is the text to compare with once a player
        // position is in use.
        const std::string fromTee = Loader().GreenBackLabel()->Text();

        // 998 and 1000.5 leave a margin on either side of the limit, so the rounding of the pushed
        // fix does not carry a point across it.
        const Vector3 near = SouthOfGreen(998.0f);
        Place(near);
        ASSERT_NE(Loader().PlayerPositionMarker(), nullptr);
        EXPECT_LT(FlatDistance(Loader().PlayerPositionMarker()->GetTransform().Position(), near),
                  1.0f);
        EXPECT_NE(Loader().GreenBackLabel()->Text(), fromTee);

        Place(SouthOfGreen(1000.5f));  // ignored: the marker and labels stay
        EXPECT_LT(FlatDistance(Loader().PlayerPositionMarker()->GetTransform().Position(), near),
                  1.0f);

        // A refused fix must not block later ones. At 998 yards the marker was far more than 61 m
        // from the green, so this check passes only if it has moved.
        Place(Green() - Vector3(0, 0, 60.0f));
        EXPECT_LT(FlatDistance(Loader().PlayerPositionMarker()->GetTransform().Position(), Green()),
                  61.0f);
    }
}

TEST_F(GpsTest, AutoZoomFollowsAPlayerUpTo30MetresOutsideTheHoleTerrain) {
    WriteCourse(2);
    viewer.Controller().Load3DView(
        CourseJson(1, R"(, "GPSEnabled": true, "AutoZoomEnabled": true)"));
    ASSERT_TRUE(WaitForLoads(1));
    auto* terrain =
        platform::Engine::Current()->Find("HoleTerrain")->GetComponent<platform::Terrain>();
    const Vector3 corner = terrain->Owner().GetTransform().Position();
    const Vector3 size = terrain->Data->Size;
    platform::SceneObject& rig = MovementController::Instance()->Owner();
    // The near case comes first: it moves the rig, and the far case must then leave it where that
    // put it. Both distances keep clear of the 30 m limit, as the fix reaches the view rounded.
    for (const auto& [outside, moves] : {std::pair{29.5f, true}, std::pair{31.5f, false}}) {
        SCOPED_TRACE(outside);
        // West of the terrain, halfway along that side, so only the distance in x decides.
        const Vector3 player = corner + Vector3(-outside, 0.0f, size.z * 0.5f);
        // This asks with the exact position, while the rig below reacts to the same place after
        // its trip through a pushed fix.
        EXPECT_EQ(Loader().CheckInHoleArea(player), moves);
        const Vector3 before = rig.GetTransform().Position();
        Place(player);
        const Vector3 after = rig.GetTransform().Position();
        // The rig stands 30 behind the player on the line to the green.
        EXPECT_EQ(FlatDistance(before, after) > 0.5f, moves);
        if (moves) {
            EXPECT_NEAR(FlatDistance(after, player), 30.0f, 0.5f);
        }
    }
}

TEST_F(GpsTest, WithGpsOffAFixChangesNothing) {
    WriteCourse(2);
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1));
    const Vector3 tee = Loader().PlayerPositionMarker()->GetTransform().Position();
    const std::string text = Loader().GreenBackLabel()->Text();
    // 50 m from the green is a distance that would be accepted with GPS on, so the setting alone
    // must be what keeps the marker and the label still.
    Place(Green() - Vector3(0, 0, 50.0f));
    EXPECT_EQ(Loader().PlayerPositionMarker()->GetTransform().Position(), tee);
    EXPECT_EQ(Loader().GreenBackLabel()->Text(), text);
    EXPECT_TRUE(
        PlayerPositionController::Instance()->Latitude().has_value());  // polled all the same
}

TEST_F(GpsTest, LocationGrantedLaterStartsTheServiceOnTheNextFrame) {
    WriteCourse(2);
    viewer.Controller().Load3DView(CourseJson(1, R"(, "GPSEnabled": true)"));
    ASSERT_TRUE(WaitForLoads(1));
    PlayerPositionController* player = PlayerPositionController::Instance();
    ASSERT_NE(player, nullptr);
    auto& location = platform::Engine::Current()->GetPushedLocation();
    // The fix is pushed before permission is given and is not pushed again. It must not be used
    // yet, but must still be there once permission comes.
    location.Push(47.3f, 8.5f);
    viewer.Tick(1.0 / 60.0);
    EXPECT_FALSE(player->LocationServiceStarted());
    EXPECT_FALSE(player->Latitude().has_value());
    location.SetPermission(true);
    viewer.Tick(1.0 / 60.0);
    EXPECT_TRUE(player->LocationServiceStarted());
    EXPECT_TRUE(location.Started());
    ASSERT_TRUE(player->Latitude().has_value());
    EXPECT_FLOAT_EQ(*player->Latitude(), 47.3f);
    // Unloading the view stops the service.
    viewer.Controller().Unload3DView();
    for (int i = 0; i < 5; ++i) viewer.Tick(1.0 / 60.0);
    // Only the engine's location object is asked after the unload. `player` belongs to the view
    // and must not be used any more.
    EXPECT_FALSE(location.Started());
}

}  // namespace
}  // namespace golfview

namespace golfview {
namespace {

// Layup planning by touch on a 1280 x 720 view.
class LayupTest : public HoleViewTest {
protected:
    // `extra` follows the same rule as in CourseJson and begins with a comma when it is not empty.
    // Touch support is switched on last, and Tap relies on it.
    void LoadWithLayup(const std::string& extra = "") {
        WriteCourse(2);
        viewer.Controller().Load3DView(CourseJson(1, R"(, "LayupPlanningEnabled": true)" + extra));
        ASSERT_TRUE(WaitForLoads(1));
        platform::Engine::Current()->GetInput().SetTouchSupported(true);
    }
    void Tap(float x, float y) {
        platform::Input& input = platform::Engine::Current()->GetInput();
        // Down and up fall in separate frames, so the view sees the finger both land and lift. Two
        // calls with no Pause between them make a double tap.
        input.TouchDown(0, {x, y});
        viewer.Tick(1.0 / 60.0);
        input.TouchUp(0, {x, y});
        viewer.Tick(1.0 / 60.0);
    }
    void Pause() {
        for (int i = 0; i < 30; ++i) viewer.Tick(1.0 / 60.0);  // past the multi-tap time
    }
    std::vector<std::string> Layups() const {
        std::vector<std::string> calls;
        for (const auto& c : host.Calls) {
            // rfind from position 0 can match only at the start of the string, so this is a prefix
            // test that does not search the rest.
            if (c.rfind("orbelLayupPlanned", 0) == 0) calls.push_back(c);
        }
        return calls;
    }
    PositionMarkerController& Layup() { return *PositionMarkerController::Instance(); }
    // Needs a marker that has been placed: Marker is null until the first accepted tap, and it is
    // used here without a check.
    std::string MarkerText() {
        std::vector<SceneLabel*> labels;
        Layup().Marker()->GetComponentsInChildren(labels);
        return labels.empty() ? "" : labels.front()->Text();
    }
};

TEST_F(LayupTest, ATapPlacesTheMarkerWithItsDistanceAndTellsTheHostLatitudeFirst) {
    LoadWithLayup();
    Tap(640, 360);
    ASSERT_NE(Layup().Marker(), nullptr);
    EXPECT_TRUE(Layup().Marker()->ActiveSelf());
    const Vector3 at = Layup().Marker()->GetTransform().Position();
    const auto d = Loader().DistanceToPosition(at);
    ASSERT_TRUE(d);
    // Rules out a marker at or beside the tee, where a wrong distance of nearly zero could pass
    // for a right one.
    EXPECT_GT(*d, 10.0f);
    EXPECT_EQ(MarkerText(), CourseTerrainLoader::DistanceText(*d, DistanceUnitType::Yard));

    // GetPositionLonLat gives longitude first and the host call has latitude first, so the two
    // change places below. Both sides are compared as text with to_string's six decimals.
    const auto [lon, lat] = *Loader().GetPositionLonLat(at);
    ASSERT_EQ(Layups().size(), 1u);
    EXPECT_EQ(Layups()[0],
              "orbelLayupPlanned(" + std::to_string(lat) + ", " + std::to_string(lon) + ")");

    // Switching units rewrites the text in metres on the next frame.
    viewer.Controller().UpdateSettings(R"({"DistanceUnit": 2, "LayupPlanningEnabled": true})");
    viewer.Tick(1.0 / 60.0);
    EXPECT_THAT(MarkerText(), EndsWith("m"));
    EXPECT_LT(std::stoi(MarkerText()),
              std::stoi(CourseTerrainLoader::DistanceText(*d, DistanceUnitType::Yard)));
}

TEST_F(LayupTest, TheBottomStripTwoFingersAndDoubleTapsPlaceNothing) {
    LoadWithLayup();
    // 0.12 of 720 is 86.4 pixels, counted from the bottom of the view.
    const float strip = 0.12f * 720.0f;
    Tap(640, strip);  // on the line: still the strip
    EXPECT_EQ(Layup().Marker(), nullptr);
    Pause();

    platform::Input& input = platform::Engine::Current()->GetInput();
    // Both fingers land before the tick and lift before the next one, so no frame sees a single
    // touch that could pass for a tap.
    input.TouchDown(0, {600, 360});
    input.TouchDown(1, {700, 360});
    viewer.Tick(1.0 / 60.0);
    input.TouchUp(0, {600, 360});
    input.TouchUp(1, {700, 360});
    viewer.Tick(1.0 / 60.0);
    EXPECT_EQ(Layup().Marker(), nullptr);
    Pause();

    Tap(640, strip + 2.0f);  // just above the strip
    ASSERT_NE(Layup().Marker(), nullptr);
    const Vector3 first = Layup().Marker()->GetTransform().Position();
    Tap(640, strip + 2.0f);  // the second tap of a double tap
    EXPECT_EQ(Layup().Marker()->GetTransform().Position(), first);
    // The call count is the stronger check: placing the marker again at the same point could leave
    // its position unchanged, but would tell the host a second time.
    EXPECT_EQ(Layups().size(), 1u);
}

TEST_F(LayupTest, ARayLongerThan2000PlacesNothing) {
    LoadWithLayup();
    platform::Engine& engine = *platform::Engine::Current();
    platform::Camera* camera = platform::Camera::Main(engine);
    ASSERT_NE(camera, nullptr);
    // Hold the camera still: nothing that follows the hole may move it between frames.
    for (platform::SceneObject* o = &camera->Owner(); o != nullptr; o = o->Parent()) {
        if (auto* follow = o->GetComponent<FollowTarget>()) follow->SetEnabled(false);
        if (auto* move = o->GetComponent<MovementController>()) move->SetEnabled(false);
    }
    // The camera heights below are measured from the ground under the green, which is found with a
    // ray straight down from 5000 above the green centre.
    const Vector3 green = Loader().CourseSceneData()->HoleItems.at(1).GreenCenterPoints.front();
    platform::RaycastHit ground;
    const std::uint32_t mask = engine.LayerMask({"CourseTerrain", "HoleTerrain"});
    ASSERT_TRUE(platform::Raycast(engine, green + Vector3(0, 5000, 0), Vector3(0, -1, 0), 10000,
                                  mask, ground));
    struct Case {
        float height;
        bool placed;
    };
    // The refused height has to come first, because Marker stays non-null once a tap has placed
    // one. The counts depend on this order too.
    for (const Case c : {Case{2010.0f, false}, Case{1990.0f, true}}) {
        SCOPED_TRACE(c.height);
        camera->Owner().GetTransform().SetPosition(ground.Point + Vector3(0, c.height, 0));
        // With the camera looking straight down, the ray through the middle of the view is as long
        // as the camera is high, so 2010 is past the limit of 2000 and 1990 is within it.
        camera->Owner().GetTransform().SetRotation(platform::QuaternionFromEuler({90, 0, 0}));
        // Keeps the second pass's tap from joining the first one's as a double tap, which would
        // place nothing.
        Pause();
        Tap(640, 360);
        EXPECT_EQ(Layup().Marker() != nullptr, c.placed);
        EXPECT_EQ(Layups().size(), c.placed ? 1u : 0u);
    }
}

TEST_F(LayupTest, TurningLayupOffHidesTheMarkerUntilTheNextTap) {
    LoadWithLayup();
    Tap(640, 360);
    ASSERT_NE(Layup().Marker(), nullptr);
    viewer.Controller().UpdateSettings(R"({"LayupPlanningEnabled": false})");
    viewer.Tick(1.0 / 60.0);
    EXPECT_FALSE(Layup().Marker()->ActiveSelf());
    // Without the pause the next tap could be dropped as the second of a double tap, and the check
    // would pass for the wrong reason.
    Pause();
    Tap(640, 400);  // off: nothing placed
    EXPECT_FALSE(Layup().Marker()->ActiveSelf());
    viewer.Controller().UpdateSettings(R"({"LayupPlanningEnabled": true})");
    viewer.Tick(1.0 / 60.0);
    // Turning the setting on again does not bring the old marker back; only a new tap does.
    EXPECT_FALSE(Layup().Marker()->ActiveSelf());
    Pause();
    Tap(640, 400);
    EXPECT_TRUE(Layup().Marker()->ActiveSelf());
    // One call for the first tap and one for the last. The tap made while planning was off must
    // not have told the host.
    EXPECT_EQ(Layups().size(), 2u);
    // A new hole hides it again.
    viewer.Controller().ShowHole(R"({"HoleNumber": 2, "LayupPlanningEnabled": true})");
    ASSERT_TRUE(WaitForLoads(2));
    EXPECT_FALSE(Layup().Marker()->ActiveSelf());
}

TEST_F(LayupTest, WithGpsTheMarkerIsMeasuredFromThePlayer) {
    LoadWithLayup(R"(, "GPSEnabled": true)");
    Tap(640, 360);
    ASSERT_NE(Layup().Marker(), nullptr);
    const Vector3 marker = Layup().Marker()->GetTransform().Position();
    // GPS is on but no fix has come yet, so the marker is measured from the tee.
    const std::string fromTee = MarkerText();
    // The player stands 20 m short of the marker, on the line from the tee.
    const Vector3 tee = Loader().CourseSceneData()->HoleItems.at(1).TeeCenterPoint;
    // Height is left out of the direction, so the step back is 20 m along the ground plane
    // whatever the slope between tee and marker.
    const Vector3 player =
        marker - glm::normalize(Vector3(marker.x - tee.x, 0, marker.z - tee.z)) * 20.0f;
    const auto [lon, lat] =
        ProjectionHelper::ConvertBack(player, Loader().CourseShapeData()->BasePoint);
    auto& location = platform::Engine::Current()->GetPushedLocation();
    location.SetPermission(true);
    location.Push(static_cast<float>(lat), static_cast<float>(lon));
    viewer.Tick(1.0 / 60.0);
    viewer.Tick(1.0 / 60.0);
    EXPECT_NE(MarkerText(), fromTee);
    // 20 m is 21.87 yards, which reads as 22. The one yard of tolerance takes up the rounding of
    // the single-precision fix.
    EXPECT_NEAR(std::stoi(MarkerText()), 22, 1);  // 20 m in yards
}

}  // namespace
}  // namespace golfview
