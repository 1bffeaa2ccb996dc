/*
 * Walks the line from the tee to the green centre leg by leg, carrying the ground length covered
 * so far, and pairs that length with the terrain height at points along it.
 */
#include "position/HoleProfile.h"

#include "geo/ProjectionHelper.h"
#include "position/DistanceLabels.h"
#include "terrain/TerrainReads.h"

#include <algorithm>
#include <cmath>

namespace golfview::position {

using platform::Vector3;

HoleProfile ShownHoleProfile(const HoleViewState& view, float stepMetres) {
    HoleProfile profile;
    const HoleSceneInfo* scene = view.ShownHoleScene();
    if (scene == nullptr || !view.CourseShapes || terrain::TerrainOf(view.HoleTerrain) == nullptr ||
        !(stepMetres > 0.0f))
        return profile;
    const GeoFrame& base = view.CourseShapes->BasePoint;
    std::vector<Vector3> line{scene->TeeCenterPoint};
    if (scene->FairwayPathPoints) {
        for (const Vector3& p : *scene->FairwayPathPoints) line.push_back(p);
    }
    line.push_back(GetActiveGreenCenter(view, *scene, base));
    auto sample = [&](const Vector3& at, float along) {
        profile.Points.push_back({along, terrain::GetTerrainHeight(at, view.HoleTerrain)});
    };
    float along = 0.0f;
    sample(line.front(), 0.0f);
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Vector3 from{line[i - 1].x, 0.0f, line[i - 1].z};
        const Vector3 to{line[i].x, 0.0f, line[i].z};
        const float length =
            ProjectionHelper::DistanceBetweenPoints(from, to, base, DistanceUnitType::Meter);
        // An infinite length would keep the loop below from ending, and a NaN would spoil the
        // running distance for the legs after it.
        if (!std::isfinite(length) || length <= 0.0f) continue;
        // Steps run on over the path's corners so that samples stay evenly spaced.
        const float firstStep = stepMetres - std::fmod(along, stepMetres);
        // With steps of 2 and a first leg of 5, samples fall at 2 and 4; the next leg then starts
        // 1 in, at 6.
        for (float s = firstStep; s < length; s += stepMetres) {
            sample(from + (to - from) * (s / length), along + s);
        }
        along += length;
    }
    // The loop stops short of a leg's end, so the green centre is added here.
    if (profile.Points.back()[0] < along) sample(line.back(), along);
    profile.Rise = profile.Points.back()[1] - profile.Points.front()[1];
    return profile;
}

}  // namespace golfview::position
