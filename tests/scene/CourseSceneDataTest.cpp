/*
 * Checks how shape records of a course become scene data: the parent objects, the tee and green
 * centres, the bunker and tree points and the fairway path. Each test fills a CourseShapeInfo with
 * small metre-sized shapes, passes it to the loader once and reads the result per hole. The loader
 * lives in a scene of its own engine, so the scene must be loaded before its instance can be
 * fetched.
 */
#include "scene/CourseSceneDataLoader.h"

#include "platform/engine/Engine.h"
#include "support/MetreShapes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace golfview {
namespace {

using platform::Vector3;
using ::testing::ElementsAre;
using testing::MetrePoints;
using testing::MetreRecord;
using testing::Rect;

class AssemblyTest : public ::testing::Test {
protected:
    // Loading the entry scene runs the registered callback, which creates the loader that
    // Instance() then returns. The course starts without holes.
    AssemblyTest() : scope(engine) {
        engine.RegisterScene(0, "Test", [](platform::Scene& scene) {
            scene.CreateRoot("CourseSceneDataLoader").AddComponent<CourseSceneDataLoader>();
        });
        engine.LoadEntryScene(0);
        loader = CourseSceneDataLoader::Instance();
        course = std::make_shared<CourseShapeInfo>();
    }
    // Indexing adds the hole on first use, so a test creates a hole just by setting its records.
    HoleShapeInfo& Hole(int n) { return course->HoleItems[n]; }
    std::vector<std::string> Names(const platform::SceneObject& object) {
        std::vector<std::string> names;
        for (const auto& child : object.Children()) names.push_back(child->Name());
        return names;
    }

    // The engine is declared before the scope because the scope is built on it, and members are
    // destroyed in reverse order.
    platform::Engine engine;
    platform::Engine::Scope scope;
    CourseSceneDataLoader* loader = nullptr;
    std::shared_ptr<CourseShapeInfo> course;
};

TEST_F(AssemblyTest, NoCourseOrNoHoleGivesNone) {
    EXPECT_EQ(loader->LoadCourseSceneData(nullptr), nullptr);
    // The course exists here but has no holes, which counts the same as no course; no parent
    // object may be left behind either.
    EXPECT_EQ(loader->LoadCourseSceneData(course), nullptr);
    EXPECT_TRUE(loader->Owner().Children().empty());
}

TEST_F(AssemblyTest, ParentsAndWhatGoesUnderThem) {
    course->WaterShapeRecords = RecordList{MetreRecord({Rect(0, 0, 30, 30)})};
    Hole(1).GreenShapeRecords = RecordList{MetreRecord({Rect(0, 100, 20, 120)})};
    Hole(1).BunkerShapeRecords = RecordList{MetreRecord({Rect(30, 90, 35, 95)})};
    Hole(2).BunkerShapeRecords = RecordList{MetreRecord({Rect(130, 90, 135, 95)}, 2)};
    const auto scene = loader->LoadCourseSceneData(course);
    ASSERT_TRUE(scene);
    // One parent for the course comes first, then one for each of the two holes.
    EXPECT_THAT(Names(loader->Owner()), ElementsAre("RT2Parent", "RT1Parent", "RT1Parent"));
    platform::SceneObject* courseParent = scene->ShapesParent.Get();
    ASSERT_NE(courseParent, nullptr);
    EXPECT_TRUE(courseParent->ActiveSelf());
    // Water, then both holes' bunkers, under the course parent; no sand layer without records.
    EXPECT_THAT(Names(*courseParent), ElementsAre("water", "bunker", "bunker"));
    const HoleSceneInfo& hole1 = scene->HoleItems.at(1);
    // A hole's shapes start hidden while the course parent is active from the beginning.
    EXPECT_FALSE(hole1.ShapesParent.Get()->ActiveSelf());
    EXPECT_THAT(Names(*hole1.ShapesParent.Get()), ElementsAre("green"));
    ASSERT_TRUE(hole1.BunkerFrontPoints);
    EXPECT_EQ(hole1.BunkerFrontPoints->size(), 1u);  // only its own bunker
    // Without a teebox the tee centre is the origin, and bunker points are measured from it.
    EXPECT_EQ(hole1.TeeCenterPoint, Vector3(0.0f));
    // Layers without records leave these unset, which differs from a layer whose record list
    // exists but is empty.
    EXPECT_FALSE(hole1.FairWayBounds);
    EXPECT_FALSE(hole1.FairwayPathPoints);
    EXPECT_FALSE(hole1.TreePoints);
}

TEST_F(AssemblyTest, TheBackTeeIsTheOneFarthestFromTheGreen) {
    Hole(1).GreenShapeRecords = RecordList{MetreRecord({Rect(0, 300, 20, 320)})};
    Hole(1).TeeboxShapeRecords =
        RecordList{MetreRecord({Rect(0, 50, 10, 60)}), MetreRecord({Rect(0, 0, 10, 10)}),
                   MetreRecord({Rect(0, 20, 10, 30)})};
    Hole(2).GreenShapeRecords = RecordList{MetreRecord({Rect(0, 300, 20, 320)}, 2)};
    Hole(2).TeeboxShapeRecords =  // two tees equally far from the green: the first
        RecordList{MetreRecord({Rect(-10, 0, 0, 10)}, 2), MetreRecord({Rect(20, 0, 30, 10)}, 2)};
    const auto scene = loader->LoadCourseSceneData(course);
    // The green's centre is at z 310 and the tees' centres are at 55, 5 and 25, so the middle
    // entry is farthest at 305. Taking the first or the last record would fail.
    EXPECT_NEAR(scene->HoleItems.at(1).TeeCenterPoint.z, 5.0f, 1e-3f);
    // The height is that of the teebox surface: the layer offset of 5 counts once in the part
    // object and once in the vertices.
    EXPECT_NEAR(scene->HoleItems.at(1).TeeCenterPoint.y, 10.0f, 1e-6f);
    // The tees are centred at x -5 and 25, each 15 to the side of the green's centre at 10, so the
    // distances tie and the earlier record wins.
    EXPECT_NEAR(scene->HoleItems.at(2).TeeCenterPoint.x, -5.0f, 1e-3f);
}

TEST_F(AssemblyTest, GreenCenterRules) {
    // Two green parts and one green-centre point: the point, then the second box's centre.
    Hole(1).GreenShapeRecords =
        RecordList{MetreRecord({Rect(0, 100, 20, 120), Rect(40, 100, 60, 120)})};
    Hole(1).GreenCenterShapeRecords = RecordList{MetrePoints({{12, 111}})};
    // One green and three centres across two records (one without points): the three points.
    Hole(2).GreenShapeRecords = RecordList{MetreRecord({Rect(0, 100, 20, 120)}, 2)};
    Hole(2).GreenCenterShapeRecords = RecordList{MetrePoints({{1, 101}, {2, 102}}, 2),
                                                 MetreRecord({}, 2), MetrePoints({{3, 103}}, 2)};
    // Centres without greens: no boxes, the points only.
    Hole(3).GreenCenterShapeRecords = RecordList{MetrePoints({{7, 107}}, 3)};
    const auto scene = loader->LoadCourseSceneData(course);
    const PointList& one = scene->HoleItems.at(1).GreenCenterPoints;
    ASSERT_EQ(one.size(), 2u);
    EXPECT_NEAR(one[0].x, 12.0f, 1e-3f);
    // A surveyed point keeps height 0, whereas the centre filled in from a box below has the green
    // surface's height of 10.
    EXPECT_EQ(one[0].y, 0.0f);
    EXPECT_NEAR(one[1].x, 50.0f, 1e-3f);
    EXPECT_NEAR(one[1].y, 10.0f, 1e-6f);
    const PointList& two = scene->HoleItems.at(2).GreenCenterPoints;
    // The number of points may exceed the number of greens, and the record without points adds
    // nothing.
    ASSERT_EQ(two.size(), 3u);
    EXPECT_NEAR(two[2].z, 103.0f, 1e-3f);
    EXPECT_FALSE(scene->HoleItems.at(3).GreenBounds);
    EXPECT_EQ(scene->HoleItems.at(3).GreenCenterPoints.size(), 1u);
}

TEST_F(AssemblyTest, FairwayListsAndTrees) {
    // An empty list must give empty results rather than unset ones.
    Hole(1).FairwayShapeRecords = RecordList{};  // exists but empty
    Hole(2).FairwayShapeRecords = RecordList{MetreRecord({Rect(0, 0, 20, 200)}, 2)};
    Hole(2).GreenShapeRecords = RecordList{MetreRecord({Rect(0, 180, 20, 200)}, 2)};
    Hole(2).TreePointShapeRecords =
        RecordList{MetrePoints({{-5, 10}, {-5, 40}}, 2), MetrePoints({{25, 10}}, 2)};
    const auto scene = loader->LoadCourseSceneData(course);
    const HoleSceneInfo& empty = scene->HoleItems.at(1);
    ASSERT_TRUE(empty.FairWayBounds && empty.FairwayPathPoints);
    EXPECT_TRUE(empty.FairWayBounds->empty());
    EXPECT_TRUE(empty.FairwayPathPoints->empty());
    const HoleSceneInfo& hole = scene->HoleItems.at(2);
    ASSERT_TRUE(hole.FairwayPathPoints);
    ASSERT_FALSE(hole.FairwayPathPoints->empty());
    // Lifted to the green box's height, and stopped before the green box.
    for (const Vector3& p : *hole.FairwayPathPoints) {
        // The green surface is at 10, while the fairway's own surface would be at 4 + 4 = 8, so
        // this shows which box sets the height.
        EXPECT_NEAR(p.y, 10.0f, 1e-6f);
        EXPECT_LT(p.z, 180.0f);
    }
    ASSERT_TRUE(hole.TreePoints);
    // Trees are gathered across records: two points from the first and one from the second.
    EXPECT_EQ(hole.TreePoints->size(), 3u);
}

}  // namespace
}  // namespace golfview
