/*
 * Converts between longitude/latitude degrees and a flat plane of metres around a course's base
 * point. GeoFrame::At fixes the east scale once per course, and every conversion and distance here
 * takes that same frame, so points converted with one frame must be converted back and measured
 * with it too.
 */
#include "geo/ProjectionHelper.h"

#include <cmath>

namespace golfview {

GeoFrame GeoFrame::At(const ShapePoint& base, bool trueShape) {
    GeoFrame frame;
    static_cast<ShapePoint&>(frame) = base;
    // The cosine is taken at the base latitude alone and serves the whole course. At 60 degrees it
    // is 0.5, so a degree east counts about 55,660 m instead of 111,319 m.
    if (trueShape) frame.EastScale = std::cos(base.y * ProjectionHelper::DegreeToRadians);
    return frame;
}

platform::Vector2 ProjectionHelper::ConvertTo(double lon, double lat, const GeoFrame& frame) {
    // The product is formed in double and narrowed last. An offset of 0.001 degrees at scale 1
    // gives about 111.3 m.
    const float east = static_cast<float>(lon * DegreeToRadians * EarthsRadius * frame.EastScale);
    const float north = static_cast<float>(lat * DegreeToRadians * EarthsRadius);
    return {east * UnitScaleFactor, north * UnitScaleFactor};
}

std::pair<double, double> ProjectionHelper::ConvertBack(const platform::Vector3& pos,
                                                        const GeoFrame& baseRef) {
    return {baseRef.x + static_cast<double>(pos.x) / (kMetersPerDegree * baseRef.EastScale),
            baseRef.y + static_cast<double>(pos.z) / kMetersPerDegree};
}

float ProjectionHelper::DistanceBetweenPoints(const platform::Vector3& p1,
                                              const platform::Vector3& p2, const GeoFrame& baseRef,
                                              DistanceUnitType distanceUnit) {
    const double k = kMetersPerDegree;
    // East offsets must be divided by the scale they were made with, or the longitude difference
    // comes out wrong.
    const double kEast = kMetersPerDegree * baseRef.EastScale;
    const double z1 = static_cast<double>(p1.z) / k;
    const double z2 = static_cast<double>(p2.z) / k;
    const double lat1 = z1 + baseRef.y;
    const double lat2 = baseRef.y + z2;
    const double dLat = (z2 - z1) * DegreeToRadians;
    const double dLon =
        (static_cast<double>(p2.x) / kEast - static_cast<double>(p1.x) / kEast) * DegreeToRadians;
    const double sinLat = std::sin(dLat / 2.0);
    const double sinLon = std::sin(dLon / 2.0);
    const double a = sinLat * sinLat + sinLon * sinLon * std::cos(lat1 * DegreeToRadians) *
                                           std::cos(lat2 * DegreeToRadians);
    const double c = 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
    double d = c * EarthsRadius;
    // Any unit other than Yard returns metres: 100 m becomes 109.361 yards.
    if (distanceUnit == DistanceUnitType::Yard) d *= MeterToYards;
    return static_cast<float>(d);
}

}  // namespace golfview
