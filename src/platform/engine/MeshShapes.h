#pragma once

#include "platform/engine/Mesh.h"

namespace golfview::platform {

// Simple solids for props, centred on the y axis, their base at height `y0`.
Mesh Frustum(float radiusBottom, float radiusTop, float height, int segments, float y0 = 0.0f);
// A lumpy ball: a subdivided octahedron with its radius varied by a seeded noise.
Mesh Blob(float radius, float squash, float lumpiness, unsigned seed, float centerY);
// A flat quad in the x-y plane from (x0, y0) to (x1, y1).
Mesh Quad(float x0, float y0, float x1, float y1);
// Appends one mesh to another.
void Append(Mesh& to, const Mesh& from);

}  // namespace golfview::platform
