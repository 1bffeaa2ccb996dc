#include "geo/Utilities.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace golfview {
namespace {

using platform::Vector2;

const std::vector<Vector2> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(UtilitiesTest, PointInPolygon) {
    struct Case {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, true}, {{2.0f, 0.5f}, false}, {{0.5f, 2.0f}, false}, {{-0.5f, 0.5f}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Utilities::IsPointInPolygon(kSquare, c.point), c.inside)
            << c.point.x << ", " << c.point.y;
    }
    // The test segment runs to 10 right of the largest-x vertex, at that vertex's y: from
    // (0.5, 0.9) towards (11, 0) it leaves through the right edge only.
    EXPECT_TRUE(Utilities::IsPointInPolygon(kSquare, {0.5f, 0.9f}));
    EXPECT_THROW(Utilities::IsPointInPolygon(std::vector<Vector2>{}, {0, 0}), std::out_of_range);
    EXPECT_FALSE(Utilities::IsPointInPolygon(std::vector<std::vector<Vector2>>{}, {0.5f, 0.5f}));
    const std::vector<Vector2> far = {{10, 10}, {11, 10}, {11, 11}, {10, 11}};
    EXPECT_TRUE(
        Utilities::IsPointInPolygon(std::vector<std::vector<Vector2>>{far, kSquare}, {0.5f, 0.5f}));
}

TEST(UtilitiesTest, SegmentIntersectionRules) {
    // Sharing an end point counts only with end points included.
    EXPECT_TRUE(Utilities::AreLinesIntersecting({0, 0}, {1, 0}, {1, 0}, {1, 1}, true));
    EXPECT_FALSE(Utilities::AreLinesIntersecting({0, 0}, {1, 0}, {1, 0}, {1, 1}, false));
    // Collinear overlap is parallel: never an intersection.
    EXPECT_FALSE(Utilities::AreLinesIntersecting({0, 0}, {2, 0}, {1, 0}, {3, 0}, true));
    EXPECT_FALSE(Utilities::AreLinesIntersecting({0, 0}, {2, 0}, {1, 0}, {3, 0}, false));
    EXPECT_TRUE(Utilities::AreLinesIntersecting({0, 0}, {2, 2}, {0, 2}, {2, 0}, false));
    EXPECT_FALSE(Utilities::AreLinesIntersecting({0, 0}, {1, 1}, {3, 0}, {2, 1}, true));
}

TEST(UtilitiesTest, ClampListIndexWraps) {
    EXPECT_EQ(Utilities::ClampListIndex(-1, 4), 3);
    EXPECT_EQ(Utilities::ClampListIndex(4, 4), 0);
    EXPECT_EQ(Utilities::ClampListIndex(9, 4), 1);
    EXPECT_EQ(Utilities::ClampListIndex(-9, 4), 3);
}

TEST(UtilitiesTest, PointInsideShapeIsHalfOpenAndStrict) {
    const std::vector<ShapePoint> ring = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    EXPECT_TRUE(IsPointInsideShape(ring, {0.5, 0.5, 0}));
    EXPECT_FALSE(IsPointInsideShape(ring, {1.5, 0.5, 0}));
    EXPECT_FALSE(IsPointInsideShape({}, {0.5, 0.5, 0}));
    // On the left edge: that edge counts (x not strictly left of it fails only for the right
    // edge), so a point on the left edge is inside and one on the right edge is not.
    EXPECT_TRUE(IsPointInsideShape(ring, {0.0, 0.5, 0}));
    EXPECT_FALSE(IsPointInsideShape(ring, {1.0, 0.5, 0}));
    // Bottom edge: the lower end of the vertical edges is counted, the top is not.
    EXPECT_TRUE(IsPointInsideShape(ring, {0.5, 0.0, 0}));
    EXPECT_FALSE(IsPointInsideShape(ring, {0.5, 1.0, 0}));
}

}  // namespace
}  // namespace golfview
