/*
 * Turns the player's latitude and longitude into a ground position in the course's frame and
 * passes it on to the labels, the marker and the camera rig. The position last acted on is kept in
 * the view, and that work is repeated only once the player has moved away from it. The layup
 * distance is refreshed even when the player stands still.
 */
#include "position/PlayerGpsStep.h"

#include "camera/MovementController.h"
#include "geo/ProjectionHelper.h"
#include "position/DistanceLabels.h"
#include "position/PlayerPositionController.h"
#include "position/PositionMarkerController.h"
#include "scene/CourseSceneDataLoader.h"
#include "terrain/TerrainReads.h"

namespace golfview::position {

using platform::Vector3;

void PlacePlayerPositionMarker(HoleViewState& view, platform::SceneObject& parent,
                               const Vector3& pos) {
    const float h = terrain::GetTerrainHeight(pos, view.HoleTerrain);
    if (platform::SceneObject* marker = view.PlayerPositionMarkerRef.Get()) {
        marker->GetTransform().SetPosition({pos.x, h, pos.z});
        return;
    }
    platform::SceneObject* marker =
        platform::Instantiate(view.PlayerPositionMarkerTemplate, parent);
    // The reference stays unset on failure, so a later call tries again.
    if (marker == nullptr) return;
    marker->GetTransform().SetPosition({pos.x, h, pos.z});
    view.PlayerPositionMarkerRef = marker;
}

bool CheckInHoleArea(const HoleViewState& view, const Vector3& pos) {
    return terrain::IsOverTerrain(view.HoleTerrain, pos, kHoleBoundaryOffset);
}

void HandlePlayerPositionChange(HoleViewState& view, platform::SceneObject& parent) {
    const PlayerPositionController* player = PlayerPositionController::Instance();
    if (player == nullptr || !player->Latitude() || !player->Longitude()) return;
    const HoleShapeInfo* holeShapeData = view.ShownHoleShapes();
    const HoleSceneInfo* holeSceneData = view.ShownHoleScene();
    if (holeShapeData == nullptr || holeSceneData == nullptr) return;
    const GeoFrame& base = view.CourseShapes->BasePoint;

    const Vector3 greenCenter = GetActiveGreenCenter(view, *holeSceneData, base);
    const ShapeFileRecord* greenRecord = GetActiveGreenRecord(view, *holeShapeData);
    // The conversion takes offsets in degrees from the base point; its x and y become ground x and
    // z.
    const platform::Vector2 en =
        ProjectionHelper::ConvertTo(static_cast<double>(*player->Longitude()) - base.x,
                                    static_cast<double>(*player->Latitude()) - base.y, base);
    const Vector3 playerPos(en.x, 0.0f, en.y);
    // Measured in yards whatever unit the labels use.
    if (ProjectionHelper::DistanceBetweenPoints(
            playerPos, greenCenter, base, DistanceUnitType::Yard) > kMaxPlayerDistanceFromGreen) {
        return;
    }
    const ViewPreferences* prefs = view.Preferences.get();
    // Compared with the last position acted on, not the last frame's, so slow drift adds up: steps
    // of 0.004 in one direction pass at the third, 0.012.
    if (!view.LastPlayerPos || glm::distance(playerPos, *view.LastPlayerPos) >= 0.01f) {
        view.LastPlayerPos = playerPos;
        const auto [front, back] = CourseSceneDataLoader::GetGreenFrontBackPoints(
            greenCenter, greenRecord, playerPos, base);
        // Front and back depend on where the player stands. If either is missing the labels keep
        // their places, but their distances are still rewritten.
        if (front && back) UpdateGreenLabelsPosition(view, greenCenter, *front, *back);
        UpdateSceneLabelDistance(view, playerPos, base);
        PlacePlayerPositionMarker(view, parent, playerPos);
        if (prefs && prefs->AutoZoomEnabled && CheckInHoleArea(view, playerPos)) {
            if (MovementController* rig = MovementController::Instance()) {
                rig->UpdateToPlayerPosition(playerPos);
                // Read after the rig's update, so a flight begun there also holds back the
                // framing.
                if (view.FrameForPlayer && !rig->Flying() && !rig->Swiping())
                    view.FrameForPlayer(playerPos);
            }
        }
    }
    if (PositionMarkerController* layup = PositionMarkerController::Instance()) {
        layup->UpdateDistance(playerPos, base,
                              prefs ? prefs->DistanceUnit : DistanceUnitType::Yard);
    }
}

}  // namespace golfview::position
