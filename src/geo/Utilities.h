#pragma once

#include "geo/ShapePoint.h"
#include "platform/base/Math.h"

#include <cstdint>
#include <vector>

namespace golfview {

// Point-in-polygon and segment tests in single precision, with exact (epsilon-free) rules.
struct Utilities {
    // True as soon as one polygon, in order, holds the point.
    static bool IsPointInPolygon(const std::vector<std::vector<platform::Vector2>>& polygonList,
                                 const platform::Vector2& point);
    // Crossings of the segment from the point to 10 units right of the largest-x vertex; odd is
    // inside. Throws std::out_of_range for a polygon without vertices.
    static bool IsPointInPolygon(const std::vector<platform::Vector2>& polygonPoints,
                                 const platform::Vector2& point);
    static bool AreLinesIntersecting(const platform::Vector2& l1_p1, const platform::Vector2& l1_p2,
                                     const platform::Vector2& l2_p1, const platform::Vector2& l2_p2,
                                     bool shouldIncludeEndPoints);
    static std::int32_t ClampListIndex(std::int32_t index, std::int32_t listSize);
};

// Even-odd test of a geographic point against one ring, with a horizontal ray towards +x, in
// double precision.
// No course reaches farther: distances beyond it come from damaged coordinates, and work that
// steps along them in metres is not done.
inline constexpr float kMaxCourseExtentMetres = 50'000.0f;

bool IsPointInsideShape(const std::vector<ShapePoint>& shapePoints, const ShapePoint& p);

}  // namespace golfview
