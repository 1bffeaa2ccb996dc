#include "holeview/CourseTerrainLoader.h"

#include "coursedata/CourseShapeInfo.h"
#include "geo/ProjectionHelper.h"
#include "host/Hole3DViewController.h"
#include "platform/physics/Physics.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"
#include "support/HoleViewFixture.h"
#include "terrain/TerrainReads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace golfview {
namespace {

using platform::Vector3;
using ::testing::EndsWith;
using testing::HoleViewTest;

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
