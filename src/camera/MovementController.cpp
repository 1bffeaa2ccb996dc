/*
 * Keeps the camera rig in one of two states, told apart by `_flying`: on the ground it takes touch
 * or mouse input, in the air it watches the distance to the green. `PlaceAt` must come first,
 * since it stores the path, green centre and start points the later steps read. A flight ends by
 * reaching the stop distance, by running out of path or by a second `Fly` call; the first two
 * share `EndAnimation`. The camera is steered through its `FollowTarget`, looked up at each use
 * and skipped when there is none.
 */
#include "camera/MovementController.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"

#include <cmath>

namespace golfview {

using platform::Vector3;

namespace {

Vector3 Flat(const Vector3& v) { return {v.x, 0.0f, v.z}; }

// Gives the horizontal unit direction, so (3, 7, 4) becomes (0.6, 0, 0.8). A vector with almost no
// horizontal part yields zero instead of a division by nearly nothing.
Vector3 FlatDirection(const Vector3& v) {
    const Vector3 flat = Flat(v);
    const float length = glm::length(flat);
    return length > 1e-5f ? flat / length : Vector3(0.0f);
}

}  // namespace

// An assigned `CameraObject` is kept; the main camera is only the fallback.
void MovementController::Start() {
    _swipeSensitivityFactor = 0.6f;
    if (!CameraObject) {
        if (platform::Camera* main = platform::Camera::Main(GetEngine()))
            CameraObject = &main->Owner();
    }
}

FollowTarget* MovementController::Camera() const {
    platform::SceneObject* camera = CameraObject.Get();
    return camera ? camera->GetComponent<FollowTarget>() : nullptr;
}

void MovementController::SetForward(const Vector3& dir) {
    Owner().GetTransform().SetRotation(platform::LookRotation(dir));
}

void MovementController::PlaceAt(const std::vector<Vector3>& flyMid, const Vector3& greenCenter,
                                 const Vector3& fairwayStart) {
    _pathPoints = flyMid;
    _greenCenter = greenCenter;
    _fairwayStartDir = FlatDirection(greenCenter - fairwayStart);
    // A flight direction needs two path points. The flight begins `_stopFlightDistanceFactor`
    // units before the first point, so the rig approaches the path from behind.
    if (_pathPoints.size() >= 2) {
        _flyStartDir = FlatDirection(_pathPoints[1] - _pathPoints[0]);
        _flyStartPoint = _pathPoints[0] - _flyStartDir * _stopFlightDistanceFactor;
    }
    // The direction is horizontal, so the rig is pulled back without changing height: a start at z
    // = 100 facing +z puts it at z = 70 with the factor at 30.
    _fairwayStartPoint = fairwayStart - _fairwayStartDir * _stopFlightDistanceFactor;
    const float rise = _pathPoints.empty() ? 0.0f : _pathPoints.back().y - greenCenter.y;
    _stopFlightDistance =
        std::sqrt(_stopFlightDistanceFactor * _stopFlightDistanceFactor + rise * rise);
    Owner().GetTransform().SetPosition(_fairwayStartPoint);
    SetForward(_fairwayStartDir);
    if (FollowTarget* camera = Camera()) camera->PlaceAt(_fairwayStartPoint, _fairwayStartDir);
}

// Ignored during a flight or a touch swipe, so that neither is interrupted. The rig keeps its own
// height and takes only x and z from the player.
void MovementController::UpdateToPlayerPosition(const Vector3& playerPos) {
    if (_flying || _swiping) return;
    const Vector3 dir = FlatDirection(_greenCenter - playerPos);
    const float height = Owner().GetTransform().Position().y;
    Owner().GetTransform().SetPosition(Vector3(playerPos.x, height, playerPos.z) -
                                       dir * _stopFlightDistanceFactor);
    SetForward(dir);
    if (FollowTarget* camera = Camera()) {
        camera->Follow();
        camera->LookAtDirection(dir);
    }
}

void MovementController::Update() {
    if (!_flying) {
        if (GetEngine().GetInput().TouchSupported()) {
            TouchStep();
        } else {
            MouseStep();
        }
        return;
    }
    // Height is left out of the distance, so the rig's altitude does not delay the stop.
    // `_stopping` keeps a stop already under way from being started again.
    const Vector3 rig = Owner().GetTransform().Position();
    const float dx = rig.x - _greenCenter.x;
    const float dz = rig.z - _greenCenter.z;
    if (std::sqrt(dx * dx + dz * dz) <= _stopFlightDistance && !_stopping)
        StartRoutine(StopAtGreen());
}

// A swipe is one moving finger whose y lies beyond 12% of the screen height, 86.4 pixels on a
// 720-pixel screen. A resting finger, a second finger or a lift clears `_swiping`, and the next
// movement has to arm it again.
void MovementController::TouchStep() {
    const platform::Input& input = GetEngine().GetInput();
    if (input.TouchCount() == 1 && input.GetTouch(0).Phase == platform::TouchPhase::Moved &&
        input.GetTouch(0).Position.y > 0.12f * static_cast<float>(input.ScreenHeight())) {
        if (!_swiping) {
            _swiping = true;  // the first moved frame only arms the swipe
            return;
        }
        const platform::Vector2 delta = input.GetTouch(0).DeltaPosition;
        // Small jitters are dropped here, but the swipe stays armed.
        if (!(glm::length(delta) > _minDeltaForSwipe)) return;
        const Vector3 s = Vector3(delta.x, delta.y, 0.0f) * _swipeSensitivityFactor;
        if (_inputModeRotationSelected) {
            if (FollowTarget* camera = Camera()) camera->UpdateCameraDirection({s.x, s.y});
        } else {
            MoveCharacter(s);
        }
        return;
    }
    _swiping = false;
}

// The first frame with the button down only records the position; otherwise the first delta would
// be measured from where the previous drag ended.
void MovementController::MouseStep() {
    const platform::Input& input = GetEngine().GetInput();
    if (!input.GetMouseButton(0)) {
        _mouseWasDown = false;
        return;
    }
    const Vector3 mouse(input.MousePosition().x, input.MousePosition().y, 0.0f);
    if (_mouseWasDown) {
        const Vector3 delta = mouse - _prevMousePos;
        if (glm::length(delta) > _minDeltaForSwipe) {
            if (_inputModeRotationSelected) {
                if (FollowTarget* camera = Camera())
                    camera->UpdateCameraDirection({delta.x, delta.y});
            } else {
                MoveCharacter(delta);
            }
        }
    } else {
        _mouseWasDown = true;
    }
    // Stored even when the delta was too small to act on, so slow movements do not add up to a
    // later jump.
    _prevMousePos = mouse;
}

void MovementController::MoveCharacter(const Vector3& dir) {
    if (FollowTarget* camera = Camera()) {
        camera->Follow();
    }
    // The ground moves with the drag, so the rig goes the opposite way: a drag of 10 to the right
    // at speed 10 and a 0.02 s frame moves it 2 units to its left.
    const platform::Transform& t = Owner().GetTransform();
    const Vector3 f = Flat(t.Forward());
    const Vector3 r = Flat(t.Right());
    const Vector3 motion =
        (-f * dir.y - r * dir.x) * static_cast<float>(GetEngine().DeltaTime()) * Speed;
    // With a character controller the motion goes through its `Move`; without one the position is
    // set directly.
    if (auto* character = Owner().GetComponent<platform::CharacterController>()) {
        character->Move(motion);
    } else {
        Owner().GetTransform().SetPosition(t.Position() + motion);
    }
}

// Works as a toggle. When stopping, the camera's turn must start after `StopFlyAnim`, which stops
// every tween and would end this one too.
void MovementController::Fly() {
    FollowTarget* camera = Camera();
    if (_flying) {
        StopFlyAnim();
        if (camera != nullptr) {
            const Vector3 e = camera->Owner().GetTransform().EulerAngles();
            platform::RotateTo(camera->Owner(), {camera->LookDownAngle, e.y, e.z}, 0.5f);
        }
        return;
    }
    StartRoutine(FlyRoutine());
    if (camera != nullptr) {
        camera->StartFly(_flyStartPoint, _flyStartDir);
    }
}

platform::Routine MovementController::FlyRoutine() {
    // `_flying` stays false until the rig has been put at the start and the frame has ended, so
    // `Update` cannot test the green distance from the old position.
    _flying = false;
    Owner().GetTransform().SetPosition(_flyStartPoint);
    SetForward(_flyStartDir);
    // Replaces the distance set by `PlaceAt`: a path ending 4 units above the green stops the
    // flight at 30 + 4 = 34 units.
    _stopFlightDistance = _stopFlightDistanceFactor +
                          ((_pathPoints.empty() ? 0.0f : _pathPoints.back().y) - _greenCenter.y);
    co_await platform::WaitForEndOfFrame{};
    _flying = true;
    _stopping = false;
    platform::PathMove move;
    move.Name = "flyover";
    move.Path = _pathPoints;
    move.Speed = FlySpeed;
    move.OrientToPath = true;
    move.LookAhead = _lookAheadFactor;
    move.LookTime = _lookTime;
    move.AxisY = true;
    // The callback holds a reference to the object and looks the controller up again, so a rig
    // that is gone by the end of the path is not touched.
    platform::ObjectRef self = &Owner();
    move.OnComplete = [self] {
        if (platform::SceneObject* rig = self.Get()) {
            if (auto* controller = rig->GetComponent<MovementController>())
                controller->OnTweenComplete();
        }
    };
    platform::MoveAlongPath(Owner(), std::move(move));
}

// Reached when the path runs out before `Update` has stopped the flight.
void MovementController::OnTweenComplete() {
    _flying = false;
    StartRoutine(EndAnimation());
}

// The tweens are stopped before `EndAnimation` starts its own turn, which would otherwise be
// stopped with them. `_stopping` stays set until that ending has finished.
platform::Routine MovementController::StopAtGreen() {
    _stopping = true;
    _flying = false;
    platform::StopEveryTween(GetEngine());
    co_await platform::WaitForEndOfFrame{};
    platform::RoutineHandle end = StartRoutine(EndAnimation());
    co_await end;
    _stopping = false;
}

platform::Routine MovementController::EndAnimation() {
    const Vector3 dir = FlatDirection(_greenCenter - Owner().GetTransform().Position());
    const Vector3 e = Owner().GetTransform().EulerAngles();
    platform::RotateTo(Owner(), {e.x, platform::YawOf(dir), e.z}, 0.3f);
    // Leaves the 0.3 s turn towards the green time to finish before the camera's flight ends.
    co_await platform::WaitForSeconds{1.0};
    if (FollowTarget* camera = Camera()) {
        camera->StopFly();
        // The callback is tested before it is called because calling an empty `std::function`
        // throws.
        if (!(FrameAfterFlight && FrameAfterFlight())) {
            const Vector3 c = camera->Owner().GetTransform().EulerAngles();
            platform::RotateTo(camera->Owner(), {camera->LookDownAngle, c.y, c.z}, 2.0f);
        }
    }
}

// Does nothing outside a flight, so tweens running for other reasons are left alone.
void MovementController::StopFlyAnim() {
    if (!_flying) return;
    _flying = false;
    platform::StopEveryTween(GetEngine());
    if (FollowTarget* camera = Camera()) {
        camera->StopFly();
        camera->Follow();
    }
}

// Exactly one mode is active, so the icons get opposite states; either may be missing.
void MovementController::HandleInputModeToggle() {
    _inputModeRotationSelected = !_inputModeRotationSelected;
    if (platform::SceneObject* icon = InputModeMoveIcon.Get())
        icon->SetActive(!_inputModeRotationSelected);
    if (platform::SceneObject* icon = InputModeRotationIcon.Get())
        icon->SetActive(_inputModeRotationSelected);
}

}  // namespace golfview
