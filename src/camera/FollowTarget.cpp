/*
 * Moves a camera around a rig, with LateUpdate easing it in one of two modes: _animate flies it
 * towards the rig, _follow holds it at an offset in the rig's frame. With neither set it stays
 * where the other methods or a running glide put it. Flights and glides start as routines that
 * wait on frame ends, and the _glides counter lets a newer placement end an older glide. Both
 * modes share _velocity, which is zeroed where a motion must begin at rest. CameraController is a
 * separate, simpler easing between two fixed points.
 */
#include "camera/FollowTarget.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace golfview {

using platform::Vector3;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// A vector with almost no horizontal part gives zero instead of being divided by a tiny length, so
// offsets multiplied by the result vanish.
Vector3 Horizontal(const Vector3& v) {
    const Vector3 flat{v.x, 0.0f, v.z};
    const float length = glm::length(flat);
    return length > 1e-5f ? flat / length : Vector3(0.0f);
}

}  // namespace

// The offset runs along the rig's own axes: {0, 2, -5} is 2 up and 5 behind it. Without a rig this
// returns the camera's present position, so setting the result moves nothing.
Vector3 FollowTarget::InRigFrame(const Vector3& offset) const {
    const platform::SceneObject* rig = Target.Get();
    if (rig == nullptr) return Owner().GetTransform().Position();
    const platform::Transform& t = rig->GetTransform();
    return t.Position() + t.Right() * offset.x + t.Up() * offset.y + t.Forward() * offset.z;
}

// Keeps the light at a constant angle to the view: with _shadowAngle 30, a camera yaw of 90 turns
// the light to 60.
void FollowTarget::TurnLight(float yaw) {
    if (platform::SceneObject* light = LightSource.Get())
        light->GetTransform().SetEulerAngles({36.0f, yaw - _shadowAngle, 0.0f});
}

void FollowTarget::LateUpdate() {
    const platform::SceneObject* rig = Target.Get();
    if (rig == nullptr) return;
    platform::Transform& camera = Owner().GetTransform();
    const float dt = static_cast<float>(GetEngine().DeltaTime());
    if (_animate) {
        // Measured anew each frame from the camera's side, so the goal stays on the line of
        // approach; a negative FlyOffsetFromTarget.z stops it short of the rig. The yaw below
        // comes from the rig's heading, not from this line.
        const Vector3 d = Horizontal(rig->GetTransform().Position() - camera.Position());
        const Vector3 goal = rig->GetTransform().Position() + d * FlyOffsetFromTarget.z +
                             Vector3(0, 1, 0) * FlyOffsetFromTarget.y;
        camera.SetPosition(
            platform::SmoothDamp(camera.Position(), goal, _velocity, FlySmoothTime, dt));
        camera.SetEulerAngles(
            {FlyLookDownAngle, rig->GetTransform().EulerAngles().y, camera.EulerAngles().z});
    } else if (_follow) {
        // Only the position is eased; the angles stay as last set.
        camera.SetPosition(platform::SmoothDamp(camera.Position(), InRigFrame(_offsetFromTarget),
                                                _velocity, SmoothTime, dt));
    }
}

// Needs no rig: the position comes from the arguments and the framing alone. Pitch and yaw changes
// made through UpdateCameraDirection are dropped.
void FollowTarget::PlaceAt(const Vector3& startPos, const Vector3& startDir) {
    ++_glides;
    _velocity = Vector3(0.0f);
    _animate = false;
    _follow = false;
    const Vector3 dir = Horizontal(startDir);
    _currentXAngle = LookDownAngle;
    _currentYAngleOffset = 0.0f;
    _offsetFromTarget = OffsetFromTarget;
    _lookDirection = dir;
    platform::Transform& camera = Owner().GetTransform();
    camera.SetPosition(startPos + Vector3(0, 1, 0) * _offsetFromTarget.y +
                       dir * _offsetFromTarget.z);
    const float yaw = platform::YawOf(_lookDirection);
    camera.SetEulerAngles({_currentXAngle, yaw, 0.0f});
    TurnLight(yaw);
}

void FollowTarget::LookAtDirection(const Vector3& direction) {
    _lookDirection = direction;
    _currentYAngleOffset = 0.0f;
    const float yaw = platform::YawOf(direction);
    Owner().GetTransform().SetEulerAngles({_currentXAngle, yaw, 0.0f});
    TurnLight(yaw);
}

void FollowTarget::UpdateCameraDirection(const platform::Vector2& dir) {
    const float dt = static_cast<float>(GetEngine().DeltaTime());
    // The larger component wins, so one call changes pitch or yaw but not both; a tie goes to yaw.
    // Values are degrees per second: dir.y of 20 over 0.05 s adds 1 degree of pitch.
    if (std::abs(dir.y) > std::abs(dir.x)) {
        _currentXAngle = std::clamp(_currentXAngle + dir.y * dt, 6.0f, 46.0f);
    } else {
        _currentYAngleOffset = std::clamp(_currentYAngleOffset - dir.x * dt, -15.0f, 15.0f);
    }
    Owner().GetTransform().SetEulerAngles(
        {_currentXAngle, platform::YawOf(_lookDirection) + _currentYAngleOffset, 0.0f});
    // Derives the offset from the framing rather than from its last value, so repeated calls do
    // not drift. With OffsetFromTarget.y 2 and LookDownAngle 30, r is 4, and a pitch of 45 gives a
    // height of about 2.83. At the framing pitch the cosines cancel and the framing offset
    // returns. LookDownAngle must not be 0, as its sine is the divisor.
    const float r = OffsetFromTarget.y / std::sin(LookDownAngle * kDegreesToRadians);
    _offsetFromTarget.y = r * std::sin(_currentXAngle * kDegreesToRadians);
    _offsetFromTarget.z = OffsetFromTarget.z + (r * std::cos(_currentXAngle * kDegreesToRadians) -
                                                r * std::cos(LookDownAngle * kDegreesToRadians));
    Owner().GetTransform().SetPosition(InRigFrame(_offsetFromTarget));
}

// Raising _glides makes a running glide quit when it next resumes. With both flags off, LateUpdate
// leaves the camera alone until FlyIn sets _animate.
void FollowTarget::StartFly(const Vector3& startPos, const Vector3& startDir) {
    ++_glides;
    _animate = false;
    _follow = false;
    StartRoutine(FlyIn(startPos, startDir));
}

// The vectors are taken by value because the routine outlives the call that starts it; references
// could dangle after the first wait.
platform::Routine FollowTarget::FlyIn(Vector3 startPos, Vector3 startDir) {
    co_await platform::WaitForEndOfFrame{};
    co_await platform::WaitForEndOfFrame{};
    platform::Transform& camera = Owner().GetTransform();
    camera.SetPosition(startPos + Vector3(0, 1, 0) * FlyOffsetFromTarget.y +
                       startDir * FlyOffsetFromTarget.z);
    const platform::SceneObject* rig = Target.Get();
    // Must follow SetPosition, since the direction is measured from the camera's new place.
    const Vector3 towards =
        rig ? Horizontal(rig->GetTransform().Position() - camera.Position()) : Horizontal(startDir);
    camera.SetEulerAngles({FlyLookDownAngle, platform::YawOf(towards), 0.0f});
    if (auto* lens = Owner().GetComponent<platform::Camera>()) {
        // A lens value of 0 or less leaves the camera's own setting in force.
        if (FlyFieldOfView > 0.0f) lens->FieldOfView = FlyFieldOfView;
        if (FlyNearClip > 0.0f) lens->NearClip = FlyNearClip;
        if (FlyFarClip > 0.0f) lens->FarClip = FlyFarClip;
    }
    _velocity = Vector3(0.0f);
    _animate = true;
}

void FollowTarget::StopFly() {
    _velocity = Vector3(0.0f);
    _animate = false;
    _follow = false;
}

// _velocity is kept, so a flight passes into following without a jolt in speed.
void FollowTarget::Follow() {
    _animate = false;
    _follow = true;
}

// Sets both the framing and the current offset and pitch, so later look changes start from here.
// The position is not touched: a following camera eases to the new offset.
void FollowTarget::SetFraming(const Vector3& offset, float pitch) {
    OffsetFromTarget = offset;
    LookDownAngle = pitch;
    _offsetFromTarget = offset;
    _currentXAngle = pitch;
    Owner().GetTransform().SetEulerAngles(
        {pitch, platform::YawOf(_lookDirection) + _currentYAngleOffset, 0.0f});
}

void FollowTarget::GlideToFraming(const Vector3& offset, float pitch, float seconds) {
    const platform::SceneObject* rig = Target.Get();
    if (rig == nullptr) return;
    _animate = false;
    _follow = false;
    _velocity = Vector3(0.0f);
    OffsetFromTarget = offset;
    LookDownAngle = pitch;
    _offsetFromTarget = offset;
    _currentXAngle = pitch;
    _currentYAngleOffset = 0.0f;
    // The glide's end is worked out once, from the rig's pose now; later moves of the rig do not
    // shift it.
    _lookDirection = Horizontal(rig->GetTransform().Forward());
    const float yaw = platform::YawOf(_lookDirection);
    TurnLight(yaw);
    // Must come before the routine starts, because Glide notes the counter as its own number.
    ++_glides;
    StartRoutine(Glide(InRigFrame(offset), {pitch, yaw, 0.0f}, seconds));
}

platform::Routine FollowTarget::Glide(Vector3 position, Vector3 euler, float seconds) {
    platform::Transform& camera = Owner().GetTransform();
    const Vector3 from = camera.Position();
    const platform::Quaternion turnFrom = camera.Rotation();
    const platform::Quaternion turnTo = platform::QuaternionFromEuler(euler);
    const unsigned glide = _glides;
    for (float t = 0.0f; t < seconds;) {
        co_await platform::WaitForEndOfFrame{};
        // Checked after every wait, since a mode or a newer placement may have taken over the
        // camera in the meantime.
        if (_animate || _follow || glide != _glides) co_return;
        t += static_cast<float>(GetEngine().DeltaTime());
        // Capped at 1 so that a long last frame lands exactly on the end pose. For a 2 s glide, t
        // = 0.5 gives 0.25, smoothed to about 0.16.
        const float k = glm::smoothstep(0.0f, 1.0f, std::min(1.0f, t / seconds));
        camera.SetPosition(glm::mix(from, position, k));
        camera.SetRotation(glm::slerp(turnFrom, turnTo, k));
    }
}

// Each call jumps back to BeginTarget and flips the motion, so a call during a run stops it there.
void CameraController::StartAnim() {
    _velocity = Vector3(0.0f);
    Owner().GetTransform().SetPosition(BeginTarget);
    _animate = !_animate;
}

void CameraController::LateUpdate() {
    if (!_animate) return;
    platform::Transform& t = Owner().GetTransform();
    // The frame that ends the motion still takes one last step below.
    if (glm::distance(t.Position(), EndTarget) < MinDistance) _animate = false;
    t.SetPosition(platform::SmoothDamp(t.Position(), EndTarget, _velocity, SmoothTime,
                                       static_cast<float>(GetEngine().DeltaTime())));
}

}  // namespace golfview
