/*
 * Turns markers towards the main camera and enlarges those that would look too small. The work is
 * done in LateUpdate from the camera's current position, and without a main camera a marker keeps
 * its last pose. Rotation and scale are set by separate components, so one object can use both.
 */
#include "camera/FacingMarkers.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace golfview {

using platform::Quaternion;
using platform::Vector3;

Quaternion FacingRotation(const Vector3& position, const Vector3& cameraPosition) {
    return platform::LookRotation(position - cameraPosition);
}

Quaternion UprightFacingRotation(const Vector3& position, const Vector3& cameraPosition) {
    // Keeping yaw alone leaves the marker vertical however high the camera is.
    const Vector3 euler = platform::EulerFromQuaternion(FacingRotation(position, cameraPosition));
    return platform::QuaternionFromEuler({0.0f, euler.y, 0.0f});
}

void LookAtCamera::LateUpdate() {
    platform::Camera* camera = platform::Camera::Main(GetEngine());
    if (camera == nullptr) return;
    platform::Transform& t = Owner().GetTransform();
    t.SetRotation(FacingRotation(t.Position(), camera->Owner().GetTransform().Position()));
}

void TeeboxMarker::LateUpdate() {
    platform::Camera* camera = platform::Camera::Main(GetEngine());
    if (camera == nullptr) return;
    platform::Transform& t = Owner().GetTransform();
    t.SetRotation(UprightFacingRotation(t.Position(), camera->Owner().GetTransform().Position()));
}

void KeepsScreenSize::LateUpdate() {
    platform::Camera* camera = platform::Camera::Main(GetEngine());
    if (camera == nullptr || !(Height > 0.0f)) return;
    platform::Transform& t = Owner().GetTransform();
    const float distance = glm::length(camera->Owner().GetTransform().Position() - t.Position());
    const int screen = GetEngine().GetInput().ScreenHeight();
    const float tangent = std::tan(glm::radians(camera->FieldOfView) * 0.5f);
    if (screen <= 0 || !(tangent > 0.0f) || !std::isfinite(distance)) return;
    // Pixels a metre covers at that distance, for a perspective camera.
    const float pixelsPerMetre = static_cast<float>(screen) / (2.0f * tangent * distance);
    // With 1000 screen rows, a 90 degree view and distance 100, a metre covers 5 pixels; Height 2
    // gives 10, so MinPixels 40 needs scale 4. Near markers stay at 1.
    const float scale = std::max(1.0f, MinPixels / (Height * pixelsPerMetre));
    t.SetLocalScale(Vector3(std::isfinite(scale) ? scale : 1.0f));
}

}  // namespace golfview
