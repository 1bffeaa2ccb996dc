#pragma once

#include "geo/DistanceUnitType.h"
#include "geo/ShapePoint.h"
#include "platform/base/Math.h"
#include "viewstate/HoleViewState.h"

#include <optional>
#include <string>
#include <utility>

namespace golfview {
class SceneLabel;
}

// The hole view's distance labels: the green's front, centre and back, the bunkers', the flag and
// the target text, measured from the tee or the player.
namespace golfview::position {

// The unit labels measure in: metres only for Meter; unset or unknown values read as yards, the
// unit their "y" suffix names.
DistanceUnitType DisplayUnit(const ViewPreferences* prefs);
// The label text of a distance in the display unit: rounded half to even.
std::string DistanceText(float distance, DistanceUnitType unit);
std::string FeetText(float distance, DistanceUnitType unit);

// Whether the view shows plays-like distances: the viewer's setting or the preferences'.
bool ElevationAidsOn(const HoleViewState& view);
// A distance in `unit` as it plays with the target `riseMetres` above the player (below: less),
// one unit of rise for one unit of distance; never below 0. Unrounded.
float PlaysLikeDistance(float distance, float riseMetres, DistanceUnitType unit);
// A label's text `shown` with the plays-like text after an up or down triangle; `shown` alone
// when both read the same.
std::string PlaysLikeMark(const std::string& shown, float distance, float playsLike,
                          const std::string& playsLikeText);

// What a target at `to`, `distance` (in `unit`) from `from`, plays like: none with the aids off,
// without heights or with `from` off the hole's ground. Unrounded.
std::optional<float> PlaysLikeAt(const HoleViewState& view, const platform::Vector3& from,
                                 const platform::Vector3& to, float distance,
                                 DistanceUnitType unit);

// The label of a scene object, or null.
SceneLabel* LabelOf(const platform::ObjectRef& ref);

// The pin the host set, else the hole's first green centre.
platform::Vector3 GetActiveGreenCenter(const HoleViewState& view,
                                       const HoleSceneInfo& holeSceneData,
                                       const GeoFrame& referencePoint);
// The second green when the host's pin lies in it, else the first; null without greens.
const ShapeFileRecord* GetActiveGreenRecord(const HoleViewState& view,
                                            const HoleShapeInfo& holeShapeData);

// Makes the front, back and (hidden) centre labels and the flag under `parent`.
void PlaceSceneDistanceLabels(HoleViewState& view, platform::SceneObject& parent,
                              const HoleSceneInfo& holeSceneData,
                              const std::optional<platform::Vector3>& greenFront,
                              const std::optional<platform::Vector3>& greenBack,
                              const GeoFrame& referencePoint);
// A label at every bunker front point of the course that lies over the hole terrain.
void PlaceBunkerDistanceLabels(HoleViewState& view, platform::SceneObject& parent,
                               const CourseSceneInfo& courseSceneData);
void UpdateGreenLabelsPosition(HoleViewState& view, const platform::Vector3& greenCenterPos,
                               const platform::Vector3& greenFrontPos,
                               const platform::Vector3& greenBackPos);
// Rewrites every label and the target text as measured from `startPos`; within 30 units of the
// front the front label hides and the others count in feet.
void UpdateSceneLabelDistance(HoleViewState& view, const platform::Vector3& startPos,
                              const GeoFrame& basePoint);
void SetTargetText(HoleViewState& view, const std::string& text);

// The shown hole's length in the labels' unit: the scorecard's where it gives one in that unit
// (else in the other, converted), otherwise along the fairway path from the tee to the active
// green centre; none without the hole.
std::optional<float> HoleLength(const HoleViewState& view);

// Layup measuring: from the shown hole's tee in the display unit, and back to degrees.
std::optional<float> DistanceToPosition(const HoleViewState& view, const platform::Vector3& pos);
std::optional<std::pair<double, double>> GetPositionLonLat(const HoleViewState& view,
                                                           const platform::Vector3& pos);

}  // namespace golfview::position
