#pragma once

#include "platform/base/Math.h"
#include "platform/engine/SceneObject.h"
#include "viewstate/HoleViewState.h"

// The hole view's GPS step: the labels, the player marker and the rig follow the player's fix.
namespace golfview::position {

inline constexpr float kHoleBoundaryOffset = 30.0f;
inline constexpr float kMaxPlayerDistanceFromGreen = 999.0f;

// Moves the player marker to a position on the hole terrain, making it under `parent` once.
void PlacePlayerPositionMarker(HoleViewState& view, platform::SceneObject& parent,
                               const platform::Vector3& pos);

// Whether a point lies over the hole terrain or within kHoleBoundaryOffset of it.
bool CheckInHoleArea(const HoleViewState& view, const platform::Vector3& pos);

// The per-frame step from the player's fix: nothing beyond kMaxPlayerDistanceFromGreen yards of
// the green; labels, marker and (with auto zoom, over the hole) the rig follow a moved player.
void HandlePlayerPositionChange(HoleViewState& view, platform::SceneObject& parent);

}  // namespace golfview::position
