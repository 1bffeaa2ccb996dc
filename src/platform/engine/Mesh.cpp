#include "platform/engine/Mesh.h"

#include "platform/engine/SceneObject.h"

#include <cmath>

namespace golfview::platform {

Bounds Mesh::LocalBounds() const {
    if (Positions.empty()) return {};
    Vector3 lo = Positions.front();
    Vector3 hi = lo;
    for (const Vector3& p : Positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Bounds::FromMinMax(lo, hi);
}

Bounds Renderer::WorldBounds() const {
    const Bounds local = SharedMesh ? SharedMesh->LocalBounds() : Bounds{};
    const Matrix4 toWorld = Owner().GetTransform().LocalToWorld();
    // The centre carried into the world, the half-extents through the absolute linear part: the
    // box around the carried local box.
    const Vector3 center = Vector3(toWorld * glm::vec4(local.Center, 1.0f));
    Vector3 extents(0.0f);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            extents[row] += std::abs(toWorld[column][row]) * local.Extents[column];
        }
    }
    return {center, extents};
}

}  // namespace golfview::platform
