#pragma once

#include "geo/DistanceUnitType.h"
#include "geo/ShapePoint.h"
#include "platform/base/Math.h"

#include <utility>

namespace golfview {

// The world frame of a course: x east, z north, y up, in metres from its base point, a degree
// north always kMetersPerDegree long. A degree east is EastScale times that: 1 (equator scale,
// which stretches east-west shapes by 1 / cos(latitude)) or cos(base latitude), which keeps shapes
// true.
struct GeoFrame : ShapePoint {
    double EastScale = 1.0;

    static GeoFrame At(const ShapePoint& base, bool trueShape);
};

// Geographic positions to a course's world frame and back, and ground distances.
struct ProjectionHelper {
    static constexpr double EarthsRadius = 6378137.0;
    static constexpr double DegreeToRadians = 0.017453292519943;
    static constexpr double HeightMapDistanceInterval = 10.0;
    static constexpr double MeterToYards = 1.09361;
    static constexpr double MeterToFeet = 3.28084;
    static constexpr double YardToFeet = 3.0;
    // The product of the two stored constants, which every division by metres per degree uses.
    static constexpr double kMetersPerDegree = EarthsRadius * DegreeToRadians;

    // World units per projected metre.
    static constexpr float UnitScaleFactor = 1.0f;

    // (east, north) metres of a degree offset in the frame.
    static platform::Vector2 ConvertTo(double lon, double lat, const GeoFrame& frame);
    // (longitude, latitude) of a world position.
    static std::pair<double, double> ConvertBack(const platform::Vector3& pos,
                                                 const GeoFrame& baseRef);
    // Haversine ground distance between the x/z of two world positions, in yards or metres.
    static float DistanceBetweenPoints(const platform::Vector3& p1, const platform::Vector3& p2,
                                       const GeoFrame& baseRef, DistanceUnitType distanceUnit);

    // The ground position (e, 0, n) of a geographic point.
    static platform::Vector3 GroundPosition(const ShapePoint& p, const GeoFrame& baseReference) {
        const platform::Vector2 en =
            ConvertTo(p.x - baseReference.x, p.y - baseReference.y, baseReference);
        return {en.x, 0.0f, en.y};
    }
};

}  // namespace golfview
