#include "scene/CourseSceneDataLoader.h"

#include "support/MetreShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace golfview {
namespace {

using platform::Vector3;
using testing::MetreRecord;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A green of radius 10 centred 100 m north of the origin, outline points every 30 degrees
// starting due south of the centre.
RecordPtr TwelvePointGreen() {
    std::vector<testing::Metre> ring;
    for (int i = 0; i < 12; ++i) {
        const double a = -std::numbers::pi / 2 - i * std::numbers::pi / 6;
        ring.push_back({10 * std::cos(a), 100 + 10 * std::sin(a)});
    }
    return MetreRecord({ring});
}

const GeoFrame kBase = GeoFrame::At({0.0, 0.0, 0.0}, false);

TEST(GreenFrontBackTest, TwelvePointCircle) {
    const auto green = TwelvePointGreen();
    const auto [front, back] =
        CourseSceneDataLoader::GetGreenFrontBackPoints({0, 0, 100}, green.get(), {0, 0, 0}, kBase);
    ASSERT_TRUE(front && back);
    ExpectNear(*front, {0, 0, 90});
    ExpectNear(*back, {0, 0, 110});
    // A reference point at another height gives the same points.
    const auto [front2, back2] =
        CourseSceneDataLoader::GetGreenFrontBackPoints({0, 0, 100}, green.get(), {0, 35, 0}, kBase);
    EXPECT_EQ(*front2, *front);
    EXPECT_EQ(*back2, *back);
}

TEST(GreenFrontBackTest, AbsentCases) {
    const auto green = TwelvePointGreen();
    // From the green centre itself every point is a back candidate.
    const auto atCenter = CourseSceneDataLoader::GetGreenFrontBackPoints({0, 0, 100}, green.get(),
                                                                         {0, 0, 100}, kBase);
    EXPECT_FALSE(atCenter.first);
    EXPECT_FALSE(atCenter.second);
    EXPECT_FALSE(
        CourseSceneDataLoader::GetGreenFrontBackPoints({0, 0, 100}, nullptr, {0, 0, 0}, kBase)
            .first);
    ShapeFileRecord empty;
    EXPECT_FALSE(
        CourseSceneDataLoader::GetGreenFrontBackPoints({0, 0, 100}, &empty, {0, 0, 0}, kBase)
            .first);
    // An outline entirely on the far side of the centre.
    const auto far = MetreRecord({{{-5, 120}, {0, 130}, {5, 120}}});
    EXPECT_FALSE(
        CourseSceneDataLoader::GetGreenFrontBackPoints({0, 0, 100}, far.get(), {0, 0, 0}, kBase)
            .first);
}

TEST(GreenFrontBackTest, CrossLinePointsAreBackAndOnlyTheFirstPartCounts) {
    // Two points on the cross line through the centre (s = 0) and one in front: the back point
    // must come from the cross line; a second part nearer the reference is ignored.
    const auto green = MetreRecord({{{-10, 100}, {0, 90}, {10, 100}}, {{0, 50}, {1, 50}, {0, 51}}});
    const auto [front, back] =
        CourseSceneDataLoader::GetGreenFrontBackPoints({0, 0, 100}, green.get(), {0, 0, 0}, kBase);
    ASSERT_TRUE(front && back);
    ExpectNear(*front, {0, 0, 90});
    EXPECT_NEAR(back->z, 100.0f, 1e-3f);
    EXPECT_NEAR(back->x, -10.0f, 1e-3f);  // equal angles: the earlier one
}

TEST(BunkerFrontTest, NearestOutlinePointPerRing) {
    // The nearer point wins over the one straight north; an island ring gives its own point.
    const auto bunker =
        MetreRecord({{{5, 40}, {0, 60}, {20, 70}, {30, 45}}, {{10, 50}, {12, 52}, {11, 55}}});
    const auto tie = MetreRecord({{{30, 40}, {-30, 40}, {0, 90}}});
    const PointList points =
        CourseSceneDataLoader::GetBunkerFrontPoints({0, 17, 0}, RecordList{bunker, tie}, kBase);
    ASSERT_EQ(points.size(), 3u);
    ExpectNear(points[0], {5, 0, 40});
    ExpectNear(points[1], {10, 0, 50});
    ExpectNear(points[2], {30, 0, 40});  // (30, 40) and (-30, 40) are equally near: the earlier
    ShapeFileRecord noPoints;
    noPoints.Parts.emplace_back();
    const PointList empty = CourseSceneDataLoader::GetBunkerFrontPoints(
        {0, 0, 0}, RecordList{std::make_shared<ShapeFileRecord>(noPoints)}, kBase);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0], Vector3(0.0f));
}

}  // namespace
}  // namespace golfview
