/*
 * Answers whether two segments cross and whether a point lies in a polygon, with no shared state.
 * The Vector2 polygon test counts the edges that a segment from the point meets, using the segment
 * test, while the ShapePoint version flips a flag at each crossed edge. Both close the ring
 * themselves, so the first vertex need not be repeated.
 */
#include "geo/Utilities.h"

#include <stdexcept>

namespace golfview {

using platform::Vector2;

// A C++ remainder keeps the sign of the index, so the size is added before the second one: -1 in a
// list of 5 gives -1, then 4. The size must be positive.
std::int32_t Utilities::ClampListIndex(std::int32_t index, std::int32_t listSize) {
    return ((index % listSize) + listSize) % listSize;
}

bool Utilities::AreLinesIntersecting(const Vector2& l1_p1, const Vector2& l1_p2,
                                     const Vector2& l2_p1, const Vector2& l2_p2,
                                     bool shouldIncludeEndPoints) {
    const float d =
        (l1_p2.x - l1_p1.x) * (l2_p2.y - l2_p1.y) - (l1_p2.y - l1_p1.y) * (l2_p2.x - l2_p1.x);
    // Parallel segments have a zero determinant and count as not crossing, even when they overlap.
    if (d == 0.0f) return false;
    const float t =
        ((l1_p1.y - l2_p1.y) * (l2_p2.x - l2_p1.x) - (l1_p1.x - l2_p1.x) * (l2_p2.y - l2_p1.y)) / d;
    const float u =
        ((l1_p2.x - l1_p1.x) * (l1_p1.y - l2_p1.y) - (l1_p2.y - l1_p1.y) * (l1_p1.x - l2_p1.x)) / d;
    if (shouldIncludeEndPoints) return 0.0f <= t && t <= 1.0f && 0.0f <= u && u <= 1.0f;
    return 0.0f < t && t < 1.0f && 0.0f < u && u < 1.0f;
}

bool Utilities::IsPointInPolygon(const std::vector<Vector2>& polygonPoints, const Vector2& point) {
    if (polygonPoints.empty()) throw std::out_of_range("A polygon needs at least one vertex");
    std::size_t far = 0;
    for (std::size_t i = 1; i < polygonPoints.size(); ++i) {
        if (polygonPoints[i].x > polygonPoints[far].x) far = i;
    }
    const Vector2 farPoint{polygonPoints[far].x + 10.0f, polygonPoints[far].y};
    const auto n = static_cast<std::int32_t>(polygonPoints.size());
    int crossings = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector2& a = polygonPoints[static_cast<std::size_t>(i)];
        const Vector2& b = polygonPoints[static_cast<std::size_t>(ClampListIndex(i + 1, n))];
        if (AreLinesIntersecting(point, farPoint, a, b, true)) ++crossings;
    }
    return crossings % 2 == 1;
}

bool Utilities::IsPointInPolygon(const std::vector<std::vector<Vector2>>& polygonList,
                                 const Vector2& point) {
    for (const auto& polygon : polygonList) {
        if (IsPointInPolygon(polygon, point)) return true;
    }
    return false;
}

bool IsPointInsideShape(const std::vector<ShapePoint>& shapePoints, const ShapePoint& p) {
    bool inside = false;
    const std::size_t n = shapePoints.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const ShapePoint& vi = shapePoints[i];
        const ShapePoint& vj = shapePoints[j];
        // Each edge owns its lower end only, so two rising edges sharing a vertex count once
        // there. A level edge fails this test, which keeps the divisor from being zero.
        if (((vi.y <= p.y && p.y < vj.y) || (p.y < vi.y && vj.y <= p.y)) &&
            p.x < vi.x + (p.y - vi.y) * (vj.x - vi.x) / (vj.y - vi.y)) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace golfview
