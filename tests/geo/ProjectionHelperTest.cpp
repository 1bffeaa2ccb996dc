#include "geo/ProjectionHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace golfview {
namespace {

using platform::Vector3;

TEST(ProjectionHelperTest, ConvertToUsesTheStoredConstantsInDoublePrecision) {
    EXPECT_EQ(ProjectionHelper::ConvertTo(0.0, 0.0), platform::Vector2(0.0f, 0.0f));
    // One degree is EarthsRadius x DegreeToRadians metres on both axes, with no cos(latitude).
    constexpr double kMetresPerDegree = 6378137.0 * 0.017453292519943;
    EXPECT_DOUBLE_EQ(kMetresPerDegree, 111319.49079327169);
    const platform::Vector2 one = ProjectionHelper::ConvertTo(1.0, -0.5);
    EXPECT_EQ(one.x, static_cast<float>(1.0 * 0.017453292519943 * 6378137.0));
    EXPECT_EQ(one.y, static_cast<float>(-0.5 * 0.017453292519943 * 6378137.0));
    // Not pi / 180: the 15-digit constant gives other metres per degree, which ConvertBack uses.
    EXPECT_EQ(ProjectionHelper::MetersPerDegree, kMetresPerDegree);
    EXPECT_NE(ProjectionHelper::MetersPerDegree, 6378137.0 * M_PI / 180.0);
    const auto [lon, lat] =
        ProjectionHelper::ConvertBack({1000.0f, 0.0f, 2000.0f}, {0.0, 0.0, 0.0});
    EXPECT_EQ(lon, 1000.0 / 111319.49079327169);
    EXPECT_EQ(lat, 2000.0 / 111319.49079327169);
}

TEST(ProjectionHelperTest, ConvertBackUndoesConvertToWithinAMillimetre) {
    const ShapePoint base{8.5, 47.3, 123.0};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(-0.02, 0.02);
    for (int i = 0; i < 500; ++i) {
        const double lon = offset(random);
        const double lat = offset(random);
        const platform::Vector2 en = ProjectionHelper::ConvertTo(lon, lat);
        const auto [backLon, backLat] = ProjectionHelper::ConvertBack({en.x, 55.0f, en.y}, base);
        EXPECT_NEAR((backLon - base.x - lon) * 111319.49, 0.0, 1e-3);
        EXPECT_NEAR((backLat - base.y - lat) * 111319.49, 0.0, 1e-3);
    }
}

TEST(ProjectionHelperTest, GroundDistances) {
    const ShapePoint equator{0.0, 0.0, 0.0};
    const ShapePoint sixty{0.0, 60.0, 0.0};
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

}  // namespace
}  // namespace golfview
