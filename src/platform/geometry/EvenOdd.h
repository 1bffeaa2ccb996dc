#pragma once

#include "platform/base/Math.h"

#include <cstdint>
#include <span>
#include <vector>

namespace golfview::platform {

// Whether two edges of a ring that are not neighbours meet (cross, touch or overlap): such a
// ring has no single inside, and ear clipping fills triangles outside what it encloses.
bool CrossesItself(std::span<const Vector2> ring);

// Triangles over the even-odd area of a ring (a point is inside when a ray from it crosses the
// ring an odd number of times), whatever the ring does: crossings, loops that go out and come
// back along themselves, repeated points. Cut into horizontal slabs at every vertex and crossing,
// each slab into trapezoids between pairs of the edges that span it. The vertices are new (the
// corners of the trapezoids); every triangle is wound clockwise in (x, y) with y up. A ring with
// a point that is not finite gives nothing.
struct EvenOddMesh {
    std::vector<Vector2> Vertices;
    std::vector<std::uint32_t> Triangles;
};
EvenOddMesh TriangulateEvenOdd(std::span<const Vector2> ring);

}  // namespace golfview::platform
