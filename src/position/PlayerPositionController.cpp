#include "position/PlayerPositionController.h"

#include "platform/engine/Engine.h"

namespace golfview {

void PlayerPositionController::Update() {
    platform::LocationService& location = GetEngine().GetLocation();
    // Retried every frame, so a permission granted while the view is open starts it then.
    if (!_locationServiceStarted && location.IsEnabledByUser()) {
        _locationServiceStarted = true;
        location.Start(_desiredAccuracyInMeters, _desiredAccuracyInMeters);
    }
    if (location.Status() != platform::LocationStatus::Running) return;
    if (const auto fix = location.LastFix()) {
        _latitude = fix->Latitude;
        _longitude = fix->Longitude;
    }
}

void PlayerPositionController::OnDestroy() {
    if (_locationServiceStarted) GetEngine().GetLocation().Stop();
}

}  // namespace golfview
