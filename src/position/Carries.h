#pragma once

#include "geo/DistanceUnitType.h"
#include "geo/ShapePoint.h"
#include "platform/base/Math.h"
#include "viewstate/HoleViewState.h"

#include <optional>
#include <utility>
#include <vector>

// Carries over the hazards on the line of play, for the elevation aids: the hole's bunkers and
// the course's water that the straight line from the player (or the tee) to the green's centre
// crosses, each with the distance to reach its near edge and to carry its far edge.
namespace golfview::position {

// Where the segment a-b crosses a shape of rings (even-odd, x-z plane): the first and the last
// crossing as fractions of a-b; none when it crosses none, or when a or b lies inside the shape
// (a player in the bunker has nothing to carry, a green in the water nothing to reach).
std::optional<std::pair<float, float>> CrossedSpan(
    const std::vector<std::vector<platform::Vector3>>& rings, const platform::Vector3& a,
    const platform::Vector3& b);

// The carries from `start` to `green`, nearest first, distances in `unit`; without plays-like
// numbers when `playsLike` is false.
std::vector<HoleViewState::Carry> CarriesAlong(const HoleViewState& view,
                                               const platform::Vector3& start,
                                               const platform::Vector3& green, const GeoFrame& base,
                                               DistanceUnitType unit, bool playsLike);

// Sets view.CarriesNow from `start` while the aids are on (and clears it with them off), and in
// the golfer's view places a label at each carry's near and far edge, hiding the spare ones.
void UpdateCarries(HoleViewState& view, const platform::Vector3& start, const GeoFrame& base,
                   bool playsLike);

}  // namespace golfview::position
