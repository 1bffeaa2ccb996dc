#pragma once

#include "viewstate/HoleViewState.h"

#include <array>
#include <vector>

// The shown hole's heights along its line of play, from the terrain the view draws.
namespace golfview::position {

struct HoleProfile {
    // [ground distance from the tee in metres, terrain height in metres], tee first, green
    // centre last.
    std::vector<std::array<float, 2>> Points;
    // The green centre's height less the tee's.
    float Rise = 0.0f;
};

// The profiles' spacing: every few metres shows a bunker's lip and a green's tier.
inline constexpr float kProfileStepMetres = 2.0f;

// Samples every `stepMetres` of ground along the tee, the fairway path and the active green
// centre; empty without the hole or its terrain.
HoleProfile ShownHoleProfile(const HoleViewState& view, float stepMetres);

}  // namespace golfview::position
