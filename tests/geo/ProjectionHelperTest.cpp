#include "geo/ProjectionHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace golfview {
namespace {

using platform::Vector3;

TEST(ProjectionHelperTest, ConvertToUsesTheStoredConstantsInDoublePrecision) {
    EXPECT_EQ(ProjectionHelper::ConvertTo(0.0, 0.0, GeoFrame{}), platform::Vector2(0.0f, 0.0f));
    // One degree is EarthsRadius x DegreeToRadians metres on both axes, with no cos(latitude).
    constexpr double kMetresPerDegree = 6378137.0 * 0.017453292519943;
    EXPECT_DOUBLE_EQ(kMetresPerDegree, 111319.49079327169);
    const platform::Vector2 one = ProjectionHelper::ConvertTo(1.0, -0.5, GeoFrame{});
    EXPECT_EQ(one.x, static_cast<float>(1.0 * 0.017453292519943 * 6378137.0));
    EXPECT_EQ(one.y, static_cast<float>(-0.5 * 0.017453292519943 * 6378137.0));
    // Not pi / 180: the 15-digit constant gives other metres per degree, which ConvertBack uses.
    EXPECT_EQ(ProjectionHelper::kMetersPerDegree, kMetresPerDegree);
    EXPECT_NE(ProjectionHelper::kMetersPerDegree, 6378137.0 * M_PI / 180.0);
    const auto [lon, lat] =
        ProjectionHelper::ConvertBack({1000.0f, 0.0f, 2000.0f}, {0.0, 0.0, 0.0});
    EXPECT_EQ(lon, 1000.0 / 111319.49079327169);
    EXPECT_EQ(lat, 2000.0 / 111319.49079327169);
}

TEST(ProjectionHelperTest, ConvertBackUndoesConvertToWithinAMillimetre) {
    const GeoFrame base = GeoFrame::At({8.5, 47.3, 123.0}, false);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(-0.02, 0.02);
    for (int i = 0; i < 500; ++i) {
        const double lon = offset(random);
        const double lat = offset(random);
        const platform::Vector2 en = ProjectionHelper::ConvertTo(lon, lat, GeoFrame{});
        const auto [backLon, backLat] = ProjectionHelper::ConvertBack({en.x, 55.0f, en.y}, base);
        EXPECT_NEAR((backLon - base.x - lon) * 111319.49, 0.0, 1e-3);
        EXPECT_NEAR((backLat - base.y - lat) * 111319.49, 0.0, 1e-3);
    }
}

TEST(ProjectionHelperTest, GroundDistances) {
    const GeoFrame equator = GeoFrame::At({0.0, 0.0, 0.0}, false);
    const GeoFrame sixty = GeoFrame::At({0.0, 60.0, 0.0}, false);
    const Vector3 origin{0.0f, 0.0f, 0.0f};
    EXPECT_EQ(
        ProjectionHelper::DistanceBetweenPoints(origin, origin, sixty, DistanceUnitType::Yard),
        0.0f);
    EXPECT_NEAR(ProjectionHelper::DistanceBetweenPoints(origin, {0, 0, 1000}, sixty,
                                                        DistanceUnitType::Meter),
                1000.0f, 1e-3f);
    EXPECT_NEAR(ProjectionHelper::DistanceBetweenPoints(origin, {0, 0, 1000}, sixty,
                                                        DistanceUnitType::Yard),
                1093.61f, 1e-3f);
    // The world frame stretches east-west lengths by 1 / cos(latitude).
    EXPECT_NEAR(ProjectionHelper::DistanceBetweenPoints(origin, {1000, 0, 0}, equator,
                                                        DistanceUnitType::Meter),
                1000.0f, 1e-3f);
    EXPECT_NEAR(ProjectionHelper::DistanceBetweenPoints(origin, {1000, 0, 0}, sixty,
                                                        DistanceUnitType::Meter),
                500.0f, 1e-3f);
    // Heights never enter; an unknown unit gives metres.
    EXPECT_EQ(ProjectionHelper::DistanceBetweenPoints({3, 0, 4}, {3, 80, 4}, sixty,
                                                      DistanceUnitType::Yard),
              0.0f);
    EXPECT_EQ(ProjectionHelper::DistanceBetweenPoints(origin, {0, 0, 1000}, sixty,
                                                      static_cast<DistanceUnitType>(7)),
              ProjectionHelper::DistanceBetweenPoints(origin, {0, 0, 1000}, sixty,
                                                      DistanceUnitType::Meter));
}

// True shapes: a degree east is cos(base latitude) of a degree north, so east-west lengths in the
// frame are ground lengths, and positions and distances come back as in the default frame.
TEST(ProjectionHelperTest, TrueShapeFrameKeepsEastWestLengths) {
    struct Case {
        double latitude;
        double eastScale;
    };
    for (const Case c :
         {Case{0.0, 1.0}, Case{50.9, 0.630676}, Case{60.0, 0.5}, Case{-33.9, 0.830012}}) {
        SCOPED_TRACE(c.latitude);
        const ShapePoint base{5.5, c.latitude, 0.0};
        const GeoFrame equator = GeoFrame::At(base, false);
        const GeoFrame frame = GeoFrame::At(base, true);
        EXPECT_EQ(equator.EastScale, 1.0);
        EXPECT_NEAR(frame.EastScale, c.eastScale, 1e-5);
        EXPECT_EQ(static_cast<const ShapePoint&>(frame), base);

        // 0.01 degrees each way: north lengths agree, east lengths shrink by the scale.
        const platform::Vector2 wide = ProjectionHelper::ConvertTo(0.01, 0.01, equator);
        const platform::Vector2 right = ProjectionHelper::ConvertTo(0.01, 0.01, frame);
        EXPECT_EQ(right.y, wide.y);
        EXPECT_NEAR(right.x, wide.x * c.eastScale, 1e-5 * wide.x);

        // A metre east in the frame is a metre on the ground (haversine), as a metre north is.
        const Vector3 origin{0.0f, 0.0f, 0.0f};
        EXPECT_NEAR(ProjectionHelper::DistanceBetweenPoints(origin, {300, 0, 0}, frame,
                                                            DistanceUnitType::Meter),
                    300.0f, 0.01f);
        EXPECT_NEAR(ProjectionHelper::DistanceBetweenPoints(origin, {0, 0, 300}, frame,
                                                            DistanceUnitType::Meter),
                    300.0f, 0.01f);

        // A geographic point goes to the frame and back to where it was (the layup's latitude
        // and longitude), to float precision of a metre-scale position.
        const ShapePoint p{base.x + 0.004, base.y - 0.003, 0.0};
        const auto [lon, lat] =
            ProjectionHelper::ConvertBack(ProjectionHelper::GroundPosition(p, frame), frame);
        EXPECT_NEAR((lon - p.x) * ProjectionHelper::kMetersPerDegree * frame.EastScale, 0.0, 1e-4);
        EXPECT_NEAR((lat - p.y) * ProjectionHelper::kMetersPerDegree, 0.0, 1e-4);
    }
}

}  // namespace
}  // namespace golfview
