/*
 * Finds the main camera and converts between screen pixels and world space. ScreenPointToRay and
 * WorldToScreenPoint both go through view coordinates that run from -1 to 1 across the picture,
 * scaled by the same half height and aspect. A change to the projection in one has to be made in
 * the other, or picking and drawing positions drift apart.
 */
#include "platform/engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace golfview::platform {

Camera* Camera::Main(Engine& engine) {
    for (Scene* scene : engine.LoadedScenes()) {
        std::vector<Camera*> cameras;
        for (const auto& root : scene->Roots()) root->GetComponentsInChildren(cameras);
        for (Camera* camera : cameras) {
            if (camera->IsMain && camera->Enabled() && !camera->IsDestroyed() &&
                camera->Owner().ActiveInHierarchy()) {
                return camera;
            }
        }
    }
    return nullptr;
}

}  // namespace golfview::platform

namespace golfview::platform {

void Camera::ScreenPointToRay(const Vector2& screen, int width, int height, Vector3& origin,
                              Vector3& direction) const {
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    const float aspect = w / h;
    // Maps pixels to -1..1: on a width of 800, x 600 gives 2 * 600 / 800 - 1 = 0.5.
    const float nx = 2.0f * screen.x / w - 1.0f;
    const float ny = 2.0f * screen.y / h - 1.0f;
    const Transform& t = Owner().GetTransform();
    if (Orthographic) {
        // Orthographic rays are parallel, so the point moves the origin and leaves the direction
        // alone. With half height 5, aspect 2 and nx 0.5 the origin shifts 5 units right.
        origin = t.Position() + t.Right() * (nx * OrthographicSize * aspect) +
                 t.Up() * (ny * OrthographicSize);
        direction = t.Forward();
        return;
    }
    // Half the view height at distance one; a field of view of 60 degrees gives about 0.577.
    const float tanHalf = std::tan(glm::radians(FieldOfView) * 0.5f);
    origin = t.Position();
    direction =
        glm::normalize(t.Forward() + t.Right() * (nx * tanHalf * aspect) + t.Up() * (ny * tanHalf));
}

std::optional<Vector2> Camera::WorldToScreenPoint(const Vector3& world, int width,
                                                  int height) const {
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    const float aspect = w / h;
    const Transform& t = Owner().GetTransform();
    const Vector3 d = world - t.Position();
    float nx = 0.0f, ny = 0.0f;
    if (Orthographic) {
        nx = glm::dot(d, t.Right()) / (OrthographicSize * aspect);
        ny = glm::dot(d, t.Up()) / OrthographicSize;
    } else {
        const float depth = glm::dot(d, t.Forward());
        // Keeps the divisions below from a zero depth and from mirrored points behind the camera.
        // Written as a negation, it also rejects NaN.
        if (!(depth > 0.0f)) return std::nullopt;
        const float tanHalf = std::tan(glm::radians(FieldOfView) * 0.5f);
        nx = glm::dot(d, t.Right()) / (depth * tanHalf * aspect);
        ny = glm::dot(d, t.Up()) / (depth * tanHalf);
    }
    return Vector2((nx + 1.0f) * 0.5f * w, (ny + 1.0f) * 0.5f * h);
}

}  // namespace golfview::platform
