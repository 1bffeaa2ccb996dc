#pragma once

#include "geo/DistanceUnitType.h"
#include "geo/ShapePoint.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SingleInstance.h"
#include "viewstate/HoleViewState.h"

#include <functional>

#include <optional>

namespace golfview {

// Layup planning: a tap on the hole (or the secondary mouse button held on a desktop) puts a
// marker there with its distance, and reports the point's latitude and longitude to the host.
class PositionMarkerController : public platform::Component,
                                 public platform::SingleInstance<PositionMarkerController> {
public:
    static constexpr float kBottomIgnoredFraction = 0.12f;
    static constexpr float kRayLength = 2000.0f;

    platform::ObjectTemplate MarkerTemplate;
    // Wired when the scene is built: what the hole view shows (the marker measures on it), and
    // who hears of a placed marker, in degrees.
    const HoleViewState* View = nullptr;
    std::function<void(double longitude, double latitude)> MarkerPlaced;

    // Re-measures the marker from the player.
    void UpdateDistance(const platform::Vector3& playerPos, const GeoFrame& basePoint,
                        DistanceUnitType unit);
    void Hide();
    platform::SceneObject* Marker() const { return _markerInstance.Get(); }
    // What the marker's label says, as a number in its unit; none while it is hidden.
    std::optional<float> Distance() const { return _distance; }
    // What that distance plays like with the elevation aids on; none without them.
    std::optional<float> PlaysLike() const { return _playsLike; }

protected:
    void Update() override;

private:
    std::optional<platform::Vector2> ScreenPoint() const;
    // The label for the marker `distance` from `from` (the tee or the player).
    void UpdateDistanceLabel(float distance, const platform::Vector3& from);

    platform::ObjectRef _markerInstance;
    std::optional<DistanceUnitType> _distanceUnit;
    std::optional<float> _distance;
    std::optional<float> _playsLike;
};

}  // namespace golfview
