#pragma once

#include "camera/FollowTarget.h"
#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SingleInstance.h"

#include <functional>
#include <vector>

namespace golfview {

namespace platform {
class CharacterController;
}

// The invisible rig the main camera trails: placed behind each hole's start, walked by swipes
// or drags (or, in rotation mode, turning the view), flown along the hole to the green, and put
// behind the player with auto zoom.
class MovementController : public platform::Component,
                           public platform::SingleInstance<MovementController> {
public:
    float Speed = 10.0f;
    float FlySpeed = 30.0f;
    // The icons that show the input mode, swapped by HandleInputModeToggle.
    platform::ObjectRef InputModeMoveIcon;
    platform::ObjectRef InputModeRotationIcon;
    // The main camera; its FollowTarget is the trailing camera.
    platform::ObjectRef CameraObject;
    // When set, the end of a fly-over asks it to frame the green, and turns the camera down to
    // its LookDownAngle only when it answers false.
    std::function<bool()> FrameAfterFlight;

    void PlaceAt(const std::vector<platform::Vector3>& flyMid, const platform::Vector3& greenCenter,
                 const platform::Vector3& fairwayStart);
    void UpdateToPlayerPosition(const platform::Vector3& playerPos);
    void Fly();
    void StopFlyAnim();
    void HandleInputModeToggle();
    void OnTweenComplete();
    void MoveCharacter(const platform::Vector3& dir);

    bool Flying() const { return _flying; }
    bool Swiping() const { return _swiping; }
    bool RotationModeSelected() const { return _inputModeRotationSelected; }
    // The fly path of the hole placed last, and where the flight begins and stops short of the
    // green.
    const std::vector<platform::Vector3>& PathPoints() const { return _pathPoints; }
    const platform::Vector3& FlyStartPoint() const { return _flyStartPoint; }
    float StopFlightDistance() const { return _stopFlightDistance; }

protected:
    void Start() override;
    void Update() override;

private:
    FollowTarget* Camera() const;
    void SetForward(const platform::Vector3& dir);
    void TouchStep();
    void MouseStep();
    platform::Routine FlyRoutine();
    platform::Routine StopAtGreen();
    platform::Routine EndAnimation();

    float _minDeltaForSwipe = 2.0f;
    float _lookAheadFactor = 0.2f;
    float _lookTime = 0.2f;
    float _stopFlightDistanceFactor = 30.0f;
    float _stopFlightDistance = 0.0f;
    bool _mouseWasDown = false;
    platform::Vector3 _prevMousePos{0.0f};
    bool _swiping = false;
    bool _flying = false;
    std::vector<platform::Vector3> _pathPoints;
    platform::Vector3 _greenCenter{0.0f};
    platform::Vector3 _flyStartPoint{0.0f}, _flyStartDir{0.0f, 0.0f, 1.0f};
    platform::Vector3 _fairwayStartPoint{0.0f}, _fairwayStartDir{0.0f, 0.0f, 1.0f};
    bool _inputModeRotationSelected = false;
    float _swipeSensitivityFactor = 1.0f;
    bool _stopping = false;
};

}  // namespace golfview
