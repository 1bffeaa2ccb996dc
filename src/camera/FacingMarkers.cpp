#include "camera/FacingMarkers.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

namespace golfview {

using platform::Quaternion;
using platform::Vector3;

Quaternion FacingRotation(const Vector3& position, const Vector3& cameraPosition) {
    return platform::LookRotation(position - cameraPosition);
}

Quaternion UprightFacingRotation(const Vector3& position, const Vector3& cameraPosition) {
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

}  // namespace golfview
