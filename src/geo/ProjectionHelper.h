#pragma once

#include "geo/DistanceUnitType.h"
#include "geo/ShapePoint.h"
#include "platform/base/Math.h"

#include <utility>

namespace golfview {

// Geographic positions to the local world frame and back, and ground distances. The frame is
// equirectangular at equator scale: x east, z north, y up, in metres from the base point.
struct ProjectionHelper {
    static constexpr double EarthsRadius = 6378137.0;
    static constexpr double DegreeToRadians = 0.017453292519943;
    static constexpr double HeightMapDistanceInterval = 10.0;
    static constexpr double MeterToYards = 1.09361;
    static constexpr double MeterToFeet = 3.28084;
    static constexpr double YardToFeet = 3.0;
    // The product of the two stored constants, which every division by metres per degree uses.
    static constexpr double MetersPerDegree = EarthsRadius * DegreeToRadians;

    // World units per projected metre.
    static constexpr float UnitScaleFactor = 1.0f;

    // (east, north) of a degree offset from the base point.
    static platform::Vector2 ConvertTo(double lon, double lat);
    // (longitude, latitude) of a world position.
    static std::pair<double, double> ConvertBack(const platform::Vector3& pos,
                                                 const ShapePoint& baseRef);
    // Haversine ground distance between the x/z of two world positions, in yards or metres.
    static float DistanceBetweenPoints(const platform::Vector3& p1, const platform::Vector3& p2,
                                       const ShapePoint& baseRef, DistanceUnitType distanceUnit);

    // The ground position (e, 0, n) of a geographic point.
    static platform::Vector3 GroundPosition(const ShapePoint& p, const ShapePoint& baseReference) {
        const platform::Vector2 en = ConvertTo(p.x - baseReference.x, p.y - baseReference.y);
        return {en.x, 0.0f, en.y};
    }
};

}  // namespace golfview
