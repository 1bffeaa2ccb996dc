#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace golfview {

// The look rotation from the main camera to a position: forward away from the camera.
platform::Quaternion FacingRotation(const platform::Vector3& position,
                                    const platform::Vector3& cameraPosition);
// The same, upright: pitch and roll 0, the yaw of the full facing.
platform::Quaternion UprightFacingRotation(const platform::Vector3& position,
                                           const platform::Vector3& cameraPosition);

// Turns and tilts its object to face the main camera every frame.
class LookAtCamera : public platform::Component {
protected:
    void LateUpdate() override;
};

// Turns its object about the vertical axis only, to face the main camera every frame.
class TeeboxMarker : public platform::Component {
protected:
    void LateUpdate() override;
};

// Grows its object with its distance from the main camera, so that `Height` metres of it never
// show smaller than `MinPixels` on screen (a 2.4 m flag is a few pixels tall at 400 m); near
// the camera it keeps its own size. It grows from its origin, the flag's foot.
class KeepsScreenSize : public platform::Component {
public:
    float Height = 1.0f;
    float MinPixels = 24.0f;

protected:
    void LateUpdate() override;
};

// The flag's text element; nothing reads or writes it.
class FlagControl : public platform::Component {
public:
    platform::ObjectRef Text;
};

}  // namespace golfview
