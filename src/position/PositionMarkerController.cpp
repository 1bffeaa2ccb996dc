/*
 * Places the layup marker where a tap or the held mouse button meets the terrain, and keeps its
 * label current. Update turns the screen point into a ray, measures the hit, moves one reused
 * marker there, reports the coordinates and rewrites the label. Both ways of measuring, from the
 * tee and from the player, end in UpdateDistanceLabel. That method reads the marker's position, so
 * the marker must be moved first.
 */
#include "position/PositionMarkerController.h"

#include "geo/ProjectionHelper.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/physics/Physics.h"
#include "position/DistanceLabels.h"
#include "position/SceneLabel.h"

#include <vector>

namespace golfview {

using platform::Vector3;

std::optional<platform::Vector2> PositionMarkerController::ScreenPoint() const {
    const platform::Input& input = GetEngine().GetInput();
    if (input.TouchSupported()) {
        if (input.TouchCount() != 1) return std::nullopt;
        const platform::Touch& touch = input.GetTouch(0);
        // A finger just lifted from a single tap; the bottom strip belongs to the controls.
        if (touch.Phase != platform::TouchPhase::Ended || touch.TapCount != 1) return std::nullopt;
        // On a screen 1000 pixels high this drops taps at y 120 or lower.
        if (touch.Position.y <= kBottomIgnoredFraction * static_cast<float>(input.ScreenHeight()))
            return std::nullopt;
        return touch.Position;
    }
    // This holds on every frame the button is down, so dragging keeps moving the marker, while a
    // tap places it once.
    if (input.GetMouseButton(1)) return input.MousePosition();
    return std::nullopt;
}

void PositionMarkerController::Update() {
    const HoleViewState* view = View;
    if (view == nullptr || !view->Preferences || !view->Preferences->LayupPlanningEnabled) {
        Hide();
        return;
    }
    platform::Engine& engine = GetEngine();
    if (const auto screen = ScreenPoint()) {
        platform::Camera* camera = platform::Camera::Main(engine);
        platform::RaycastHit hit;
        if (camera != nullptr) {
            const platform::Input& input = engine.GetInput();
            Vector3 origin, direction;
            camera->ScreenPointToRay(*screen, input.ScreenWidth(), input.ScreenHeight(), origin,
                                     direction);
            const std::uint32_t mask = engine.LayerMask({"CourseTerrain", "HoleTerrain"});
            if (platform::Raycast(engine, origin, direction, kRayLength, mask, hit)) {
                // A point without a distance leaves the marker, its label and the last report as
                // they were.
                if (const auto d = position::DistanceToPosition(*view, hit.Point)) {
                    platform::SceneObject* marker = _markerInstance.Get();
                    if (marker == nullptr) {
                        marker = platform::Instantiate(MarkerTemplate, Owner());
                        _markerInstance = marker;
                    }
                    if (marker != nullptr) {
                        marker->SetActive(true);
                        marker->GetTransform().SetPosition(hit.Point);
                        marker->GetTransform().SetRotation(
                            platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
                    }
                    // The host hears of the point before the label is rewritten, so a listener
                    // that asks for Distance() here still gets the earlier value.
                    if (const auto lonLat = position::GetPositionLonLat(*view, hit.Point)) {
                        if (MarkerPlaced) MarkerPlaced(lonLat->first, lonLat->second);
                    }
                    UpdateDistanceLabel(*d, view->ShownHoleScene()->TeeCenterPoint);
                }
            }
        }
    }
    // A change of units rewrites the text, measured from the tee.
    platform::SceneObject* marker = _markerInstance.Get();
    if (marker != nullptr && marker->ActiveSelf()) {
        // Equal units also let a distance measured from the player by UpdateDistance stand; only a
        // change of unit takes the text back to the tee.
        if (_distanceUnit && *_distanceUnit == view->Preferences->DistanceUnit) return;
        if (const auto d = position::DistanceToPosition(*view, marker->GetTransform().Position()))
            UpdateDistanceLabel(*d, view->ShownHoleScene()->TeeCenterPoint);
    }
}

void PositionMarkerController::UpdateDistanceLabel(float distance, const Vector3& from) {
    const ViewPreferences* prefs = View ? View->Preferences.get() : nullptr;
    // Holds the raw preference, not the DisplayUnit result, because Update compares it with the
    // raw preference; a different value here could rewrite the label every frame.
    _distanceUnit = prefs ? prefs->DistanceUnit : DistanceUnitType::Yard;
    platform::SceneObject* marker = _markerInstance.Get();
    if (marker == nullptr) return;
    _distance = distance;
    const DistanceUnitType unit = position::DisplayUnit(prefs);
    std::string text = position::DistanceText(distance, unit);
    _playsLike =
        View ? position::PlaysLikeAt(*View, from, marker->GetTransform().Position(), distance, unit)
             : std::nullopt;
    if (_playsLike)
        text = position::PlaysLikeMark(text, distance, *_playsLike,
                                       position::DistanceText(*_playsLike, unit));
    std::vector<SceneLabel*> labels;
    marker->GetComponentsInChildren(labels);
    if (!labels.empty()) labels.front()->SetText(text);
}

// Units other than metres are measured in yards. The label takes its unit from the View
// preferences, not from `unit`, so callers should pass that same preference to keep number and
// text in step.
void PositionMarkerController::UpdateDistance(const Vector3& playerPos, const GeoFrame& basePoint,
                                              DistanceUnitType unit) {
    platform::SceneObject* marker = _markerInstance.Get();
    if (marker == nullptr || !marker->ActiveSelf()) return;
    UpdateDistanceLabel(ProjectionHelper::DistanceBetweenPoints(
                            marker->GetTransform().Position(), playerPos, basePoint,
                            unit == DistanceUnitType::Meter ? unit : DistanceUnitType::Yard),
                        playerPos);
}

// Update calls this on every frame while planning is off. The marker is only switched off, so it
// can be reused, and it stays hidden until the next placement.
void PositionMarkerController::Hide() {
    _distance.reset();
    _playsLike.reset();
    if (platform::SceneObject* marker = _markerInstance.Get()) marker->SetActive(false);
}

}  // namespace golfview
