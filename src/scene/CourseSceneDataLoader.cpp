/*
 * Turns the shape records of a loaded course into scene objects and the reference points derived
 * from them. Water and sand are meshed once for the course, then each hole is worked through in a
 * fixed order: green boxes and centres, then the tee, chosen by its distance from the first green
 * centre, then bunkers and the fairway path, which both measure from that tee. Moving a step ahead
 * of one it reads from would leave it working with defaults. A layer without records leaves its
 * optional field unset.
 */
#include "scene/CourseSceneDataLoader.h"

#include "geo/ProjectionHelper.h"

#include <algorithm>
#include <cmath>

namespace golfview {

using platform::Vector3;

float scenemath::Distance(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

float scenemath::Angle(const Vector3& from, const Vector3& to) {
    const float fromSq = from.x * from.x + from.y * from.y + from.z * from.z;
    const float toSq = to.x * to.x + to.y * to.y + to.z * to.z;
    const auto denominator = static_cast<float>(std::sqrt(static_cast<double>(fromSq * toSq)));
    // A vector without length has no direction, and dividing by this would give a value that is
    // not a number.
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos has no result,
    // so it is clamped first.
    const float dot =
        std::clamp((from.x * to.x + from.y * to.y + from.z * to.z) / denominator, -1.0f, 1.0f);
    return static_cast<float>(std::acos(dot)) * (180.0f / 3.14159265358979f);
}

Vector3 scenemath::HorizontalDirection(const Vector3& v) {
    const Vector3 flat{v.x, 0.0f, v.z};
    const float length = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    if (length <= 0.00001f) return Vector3{0.0f};
    return flat / length;
}

std::shared_ptr<CourseSceneInfo> CourseSceneDataLoader::LoadCourseSceneData(
    const std::shared_ptr<CourseShapeInfo>& courseShapeData) {
    if (!courseShapeData || courseShapeData->HoleItems.empty()) return nullptr;
    // Every layer and point is projected from this one base point, which is what makes positions
    // from different holes comparable.
    const GeoFrame& base = courseShapeData->BasePoint;
    auto course = std::make_shared<CourseSceneInfo>();
    platform::SceneObject& courseParent = Owner().CreateChild("RT2Parent");
    course->ShapesParent = &courseParent;
    if (courseShapeData->WaterShapeRecords) {
        CreateMeshForParts(courseShapeData->WaterShapeRecords, "water", base, kLayerIndex,
                           courseParent);
    }
    if (courseShapeData->SandShapeRecords) {
        CreateMeshForParts(courseShapeData->SandShapeRecords, "sand", base, kLayerIndex,
                           courseParent);
    }

    for (const auto& [number, hs] : courseShapeData->HoleItems) {
        HoleSceneInfo hole;
        platform::SceneObject& holeParent = Owner().CreateChild("RT1Parent");
        hole.ShapesParent = &holeParent;

        if (hs.GreenShapeRecords) {
            hole.GreenBounds =
                CreateMeshForParts(hs.GreenShapeRecords, "green", base, kLayerIndex, holeParent);
            // Box centres stand in for green centres until designated ones replace them below.
            for (const Box& box : *hole.GreenBounds) hole.GreenCenterPoints.push_back(box.Center);
        }
        if (hs.GreenCenterShapeRecords) {
            // Designated green centres take the first places, in file order.
            std::size_t i = 0;
            for (const auto& record : *hs.GreenCenterShapeRecords) {
                for (const ShapePoint& q : record->Points) {
                    const Vector3 g = ProjectionHelper::GroundPosition(q, base);
                    // With two green boxes and one designated centre, the first place is
                    // overwritten and the second keeps its box centre. With one box and three
                    // designated centres, the first is overwritten and two are added.
                    if (i < hole.GreenCenterPoints.size()) {
                        hole.GreenCenterPoints[i] = g;
                    } else {
                        hole.GreenCenterPoints.push_back(g);
                    }
                    ++i;
                }
            }
        }
        if (hs.TeeboxShapeRecords) {
            hole.TeeBounds =
                CreateMeshForParts(hs.TeeboxShapeRecords, "teebox", base, kLayerIndex, holeParent);
            const BoxList& tees = *hole.TeeBounds;
            if (!tees.empty()) {
                // The first box is the answer when there is a single tee or no green centre to
                // measure from.
                hole.TeeCenterPoint = tees.front().Center;
                // The back tee: the box farthest from the first green centre; the earliest on ties.
                if (tees.size() >= 2 && !hole.GreenCenterPoints.empty()) {
                    const Vector3& green = hole.GreenCenterPoints.front();
                    float d = scenemath::Distance(green, hole.TeeCenterPoint);
                    for (const Box& box : tees) {
                        const float e = scenemath::Distance(green, box.Center);
                        // Tees at 310, 402 and 355 m give the one at 402. The strict comparison is
                        // what keeps the earliest on ties.
                        if (e > d) {
                            hole.TeeCenterPoint = box.Center;
                            d = e;
                        }
                    }
                }
            }
        }
        if (hs.BunkerShapeRecords) {
            // Bunkers go under the course parent, so every hole's bunkers paint with any hole.
            hole.BunkerBounds = CreateMeshForParts(hs.BunkerShapeRecords, "bunker", base,
                                                   kLayerIndex, courseParent);
            hole.BunkerFrontPoints =
                GetBunkerFrontPoints(hole.TeeCenterPoint, *hs.BunkerShapeRecords, base);
        }
        if (hs.FairwayShapeRecords) {
            hole.FairWayBounds = CreateMeshForParts(hs.FairwayShapeRecords, "fairway", base,
                                                    kLayerIndex, holeParent);
            std::optional<Box> greenBox;
            // Only the first green box can end the fairway path. Without one, the path runs
            // through all the midpoints.
            if (hole.GreenBounds && !hole.GreenBounds->empty())
                greenBox = hole.GreenBounds->front();
            hole.FairwayPathPoints = GetFairwayPathPoints(
                hole.TeeCenterPoint, *hs.FairwayShapeRecords, base, greenBox, *hole.FairWayBounds);
        }
        // A hole's own meshes start hidden. Its bunkers are not affected, since they hang under
        // the course parent.
        holeParent.SetActive(false);
        if (hs.TreePointShapeRecords) {
            // Trees yield positions only; no mesh is made for them here.
            PointList trees;
            for (const auto& record : *hs.TreePointShapeRecords) {
                for (const ShapePoint& q : record->Points)
                    trees.push_back(ProjectionHelper::GroundPosition(q, base));
            }
            hole.TreePoints = std::move(trees);
        }
        course->HoleItems.emplace(number, std::move(hole));
    }
    return course;
}

}  // namespace golfview
