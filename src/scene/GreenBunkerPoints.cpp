/*
 * Reduces green and bunker outlines to a few ground points measured from a viewpoint. Outline
 * vertices go through ProjectionHelper::GroundPosition with the caller's baseReference, so the
 * centres and reference point passed in must already be in that same frame. Distances and sides
 * are judged in the x/z plane, while the returned points keep the y that the projection gave them.
 */
#include "scene/CourseSceneDataLoader.h"

#include "geo/ProjectionHelper.h"

#include <cmath>
#include <limits>

namespace golfview {

using platform::Vector3;

std::pair<std::optional<Vector3>, std::optional<Vector3>>
CourseSceneDataLoader::GetGreenFrontBackPoints(const Vector3& greenCenter,
                                               const ShapeFileRecord* greenRecord,
                                               const Vector3& referencePoint,
                                               const GeoFrame& baseReference) {
    if (greenRecord == nullptr || greenRecord->Parts.empty() ||
        greenRecord->Parts.front().Points.empty()) {
        return {};
    }
    const Vector3 dir = scenemath::HorizontalDirection(greenCenter - referencePoint);
    std::vector<Vector3> front;
    std::vector<Vector3> back;
    // A vertex is in front when it lies short of the centre as seen from referencePoint. With the
    // reference at z 0 and the centre at z 100, a vertex at z 90 gives s = 10 and goes to front;
    // one at z 110 gives -10 and goes to back.
    for (const ShapePoint& q : greenRecord->Parts.front().Points) {
        const Vector3 p = ProjectionHelper::GroundPosition(q, baseReference);
        const Vector3 d = greenCenter - p;
        const float s = glm::dot(dir, Vector3(d.x, 0.0f, d.z));
        (s > 0.0f ? front : back).push_back(p);
    }
    // Both results are present or neither is, so callers never get half a pair.
    if (front.empty() || back.empty()) return {};
    auto closestToLine = [&](const std::vector<Vector3>& candidates) {
        Vector3 chosen = candidates.front();
        float minimum = std::numeric_limits<float>::infinity();
        for (const Vector3& c : candidates) {
            const float a =
                scenemath::Angle(dir, scenemath::HorizontalDirection(c - referencePoint));
            // The strict comparison keeps the earlier vertex on a tie.
            if (a < minimum) {
                chosen = c;
                minimum = a;
            }
        }
        return chosen;
    };
    return {closestToLine(front), closestToLine(back)};
}

PointList CourseSceneDataLoader::GetBunkerFrontPoints(const Vector3& teeCenter,
                                                      const RecordList& bunkerRecords,
                                                      const GeoFrame& baseReference) {
    PointList result;
    for (const auto& record : bunkerRecords) {
        for (const ShapePart& part : record->Parts) {
            Vector3 nearest{0.0f};
            float best = std::numeric_limits<float>::max();
            for (const ShapePoint& q : part.Points) {
                const Vector3 g = ProjectionHelper::GroundPosition(q, baseReference);
                const float dx = teeCenter.x - g.x;
                const float dz = teeCenter.z - g.z;
                const float dist = std::sqrt(dx * dx + dz * dz);
                // One point is kept per part, so a record with several parts adds several entries,
                // in record order.
                if (dist < best) {
                    best = dist;
                    nearest = g;
                }
            }
            result.push_back(nearest);
        }
    }
    return result;
}

}  // namespace golfview
