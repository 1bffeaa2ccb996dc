#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace golfview::platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// The world is left-handed: x east, y up, z north. The rotation matrices are the usual ones, so a
// positive yaw turns north towards east and a positive pitch tilts the forward axis down.
inline constexpr Vector3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 kForward{0.0f, 0.0f, 1.0f};

// Euler angles in degrees, applied roll about z first, then pitch about x, then yaw about y.
Quaternion QuaternionFromEuler(const Vector3& degrees);

// The rotation whose forward points along `direction`, its up as near world up as it can be
// (no roll). A zero direction gives no rotation.
Quaternion LookRotation(const Vector3& direction);

// One step of a critically damped spring from `current` towards `target` that arrives in
// about `smoothTime` seconds without overshooting; `velocity` is carried between steps.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                   float smoothTime, float deltaTime);

// The compass bearing of a horizontal direction: atan2(x, z) in degrees, 0 ... 360.
float YawOf(const Vector3& direction);

// The inverse of QuaternionFromEuler, each angle in [0, 360).
Vector3 EulerFromQuaternion(const Quaternion& rotation);

}  // namespace golfview::platform
