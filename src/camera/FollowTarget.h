#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace golfview {

// The main camera trailing the movement rig: following at an offset in the rig's frame, or
// flying behind it; turned by swipes within limits, with the light turned along.
class FollowTarget : public platform::Component {
public:
    platform::ObjectRef Target;
    platform::ObjectRef LightSource;
    float SmoothTime = 0.3f;
    platform::Vector3 OffsetFromTarget{0.0f, 12.0f, -30.0f};
    float FlySmoothTime = 3.0f;
    platform::Vector3 FlyOffsetFromTarget{0.0f, 25.0f, -40.0f};
    float LookDownAngle = 35.0f;
    float FlyLookDownAngle = 18.0f;
    // The camera's field of view and clip planes in a flight; 0 keeps the one it has.
    float FlyFieldOfView = 0.0f;
    float FlyNearClip = 0.0f, FlyFarClip = 0.0f;

    void PlaceAt(const platform::Vector3& startPos, const platform::Vector3& startDir);
    void LookAtDirection(const platform::Vector3& direction);
    void UpdateCameraDirection(const platform::Vector2& dir);
    void StartFly(const platform::Vector3& startPos, const platform::Vector3& startDir);
    void StopFly();
    // Trails the rig again at once (after a swipe, a flight or a jump to the player).
    void Follow();
    // Takes a framed pose as its resting one: `offset` in the rig's frame (also the base of the
    // swipe tilts) at `pitch` degrees down, the camera turned to it at once and, when following,
    // easing to its place.
    void SetFraming(const platform::Vector3& offset, float pitch);
    // The same pose reached by easing over `seconds` from where the camera is, looking the rig's
    // way (the golfer's view of the green at the end of a fly-over); it rests there.
    void GlideToFraming(const platform::Vector3& offset, float pitch, float seconds);

    // Whether it glides to its place (after a stop) or trails the rig, and how.
    bool Animating() const { return _animate; }
    bool Following() const { return _follow; }
    const platform::Vector3& Velocity() const { return _velocity; }
    // The offset from the rig now, after swipes turned the view up or down.
    const platform::Vector3& CurrentOffset() const { return _offsetFromTarget; }
    float CurrentYAngleOffset() const { return _currentYAngleOffset; }

protected:
    void LateUpdate() override;

private:
    platform::Routine FlyIn(platform::Vector3 startPos, platform::Vector3 startDir);
    platform::Routine Glide(platform::Vector3 position, platform::Vector3 euler, float seconds);
    void TurnLight(float yaw);
    platform::Vector3 InRigFrame(const platform::Vector3& offset) const;

    float _shadowAngle = 30.0f;
    platform::Vector3 _velocity{0.0f};
    bool _animate = false;
    bool _follow = false;
    float _currentXAngle = 35.0f;
    float _currentYAngleOffset = 0.0f;
    platform::Vector3 _lookDirection{0.0f, 0.0f, 1.0f};
    platform::Vector3 _offsetFromTarget{0.0f, 12.0f, -30.0f};
    // Counts the glides begun; a glide ends when another one, a placing or a flight begins.
    unsigned _glides = 0;
};

// A start animation: a jump to a begin point, then a glide to an end point.
class CameraController : public platform::Component {
public:
    platform::Vector3 EndTarget{0.0f};
    platform::Vector3 BeginTarget{0.0f};
    float SmoothTime = 0.3f;
    float MinDistance = 5.0f;

    void StartAnim();
    bool Animating() const { return _animate; }

protected:
    void LateUpdate() override;

private:
    platform::Vector3 _velocity{0.0f};
    bool _animate = false;
};

}  // namespace golfview
