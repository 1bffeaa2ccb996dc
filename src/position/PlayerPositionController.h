#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SingleInstance.h"

#include <optional>

namespace golfview {

// Polls the device location service once a frame and keeps the last fix for the hole view.
class PlayerPositionController : public platform::Component,
                                 public platform::SingleInstance<PlayerPositionController> {
public:
    std::optional<float> Latitude() const { return _latitude; }
    std::optional<float> Longitude() const { return _longitude; }
    bool LocationServiceStarted() const { return _locationServiceStarted; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    float _desiredAccuracyInMeters = 0.2f;
    bool _locationServiceStarted = false;
    std::optional<float> _latitude;
    std::optional<float> _longitude;
};

}  // namespace golfview
