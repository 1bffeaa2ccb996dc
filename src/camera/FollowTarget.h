#pragma once

#include "platform/engine/Component.h"
#include "platform/base/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace golfview {

// The main camera trailing the movement rig: following at an offset in the rig's frame, or
// flying behind it; turned by swipes within limits, with the light turned along.
class FollowTarget : public platform::Component {
public:
    platform::ObjectRef Target;
    platform::ObjectRef LightSource;
    float _shadowAngle = 30.0f;
    float SmoothTime = 0.3f;
    platform::Vector3 OffsetFromTarget{0.0f, 12.0f, -30.0f};
    platform::Vector3 _velocity{0.0f};
    bool _animate = false;
    bool _follow = false;
    float FlySmoothTime = 3.0f;
    platform::Vector3 FlyOffsetFromTarget{0.0f, 25.0f, -40.0f};
    float LookDownAngle = 35.0f;
    float FlyLookDownAngle = 18.0f;
    float _currentXAngle = 35.0f;
    float _currentYAngleOffset = 0.0f;
    platform::Vector3 _lookDirection{0.0f, 0.0f, 1.0f};
    platform::Vector3 _offsetFromTarget{0.0f, 12.0f, -30.0f};

    void PlaceAt(const platform::Vector3& startPos, const platform::Vector3& startDir);
    void LookAtDirection(const platform::Vector3& direction);
    void UpdateCameraDirection(const platform::Vector2& dir);
    void StartFly(const platform::Vector3& startPos, const platform::Vector3& startDir);
    void StopFly();
    void Follow();

protected:
    void LateUpdate() override;

private:
    platform::Routine FlyIn(platform::Vector3 startPos, platform::Vector3 startDir);
    void TurnLight(float yaw);
    platform::Vector3 InRigFrame(const platform::Vector3& offset) const;
};

// A start animation: a jump to a begin point, then a glide to an end point.
class CameraController : public platform::Component {
public:
    platform::Vector3 EndTarget{0.0f};
    platform::Vector3 BeginTarget{0.0f};
    float SmoothTime = 0.3f;
    platform::Vector3 _velocity{0.0f};
    bool _animate = false;
    float MinDistance = 5.0f;

    void StartAnim();

protected:
    void LateUpdate() override;
};

}  // namespace golfview
