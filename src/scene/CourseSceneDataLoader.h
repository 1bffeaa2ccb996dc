#pragma once

#include "coursedata/CourseShapeInfo.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SingleInstance.h"
#include "scene/CourseSceneInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace golfview {

// Turns a loaded course into scene records: layer meshes, tee and green centres, the fairway
// path, bunker front points and tree positions of every hole.
class CourseSceneDataLoader : public platform::Component,
                              public platform::SingleInstance<CourseSceneDataLoader> {
public:
    // Scene set-up. The template builds one object with a Renderer and a MeshCollider.
    platform::ObjectTemplate chunkTemplate;
    std::shared_ptr<const platform::Material> BridgeMat, BunkerMat, FairwayMat, GreenMat, TeeBoxMat,
        SandMat, RoughMat, WaterMat, PathMat;
    float CamPathDistanceStep = 1.0f;

    static constexpr int kLayerIndex = 9;

    // None when there is no course or it has no hole.
    std::shared_ptr<CourseSceneInfo> LoadCourseSceneData(
        const std::shared_ptr<CourseShapeInfo>& courseShapeData);

    // Layer meshes: one flat mesh per polygon part under a layer object; the parts' world boxes.
    BoxList CreateMeshForParts(const OptionalRecords& records, const std::string& shapeName,
                               const GeoFrame& baseReference, int layerIndex,
                               platform::SceneObject& parent);
    void MakeMesh(const std::vector<platform::Vector2>& points,
                  const std::vector<float>& elevations, const std::string& name,
                  platform::SceneObject& parent);
    std::shared_ptr<const platform::Material> GetMaterialForLayer(std::string_view layerName) const;
    static float GetHeightOffsetForLayer(std::string_view layerName);

    // Reference points.
    static std::pair<std::optional<platform::Vector3>, std::optional<platform::Vector3>>
    GetGreenFrontBackPoints(const platform::Vector3& greenCenter,
                            const ShapeFileRecord* greenRecord,
                            const platform::Vector3& referencePoint, const GeoFrame& baseReference);
    static PointList GetBunkerFrontPoints(const platform::Vector3& teeCenter,
                                          const RecordList& bunkerRecords,
                                          const GeoFrame& baseReference);
    PointList GetFairwayPathPoints(const platform::Vector3& teeCenter, const RecordList& fairway,
                                   const GeoFrame& baseReference, const std::optional<Box>& gBounds,
                                   const BoxList& fBounds) const;

private:
    mutable bool _warnedAboutStep = false;
};

// The stages of the fairway path, for the loader and for tests.
namespace fairwaypath {
// Stage 1: midpoints across each fairway part, their joined ends trimmed, in part order.
std::vector<PointDistance> Midpoints(const platform::Vector3& teeCenter, const RecordList& fairway,
                                     const GeoFrame& baseReference, const BoxList& fBounds);
// Stage 3: from midpoints sorted by distance, the points 5 m apart that pass the turn filter,
// stopping inside the green box.
PointList ChoosePathPoints(const std::vector<PointDistance>& sorted,
                           const std::optional<Box>& gBounds);
// Stage 4: points `stepLength` apart along the path.
PointList ResamplePath(const PointList& path, float stepLength);
}  // namespace fairwaypath

// Vector helpers in single precision, as the analysis computes.
namespace scenemath {
float Distance(const platform::Vector3& a, const platform::Vector3& b);
// Unsigned angle in degrees; 0 when either vector has no length.
float Angle(const platform::Vector3& from, const platform::Vector3& to);
// (v.x, 0, v.z) at unit length, or zero when that is 0.00001 long or less.
platform::Vector3 HorizontalDirection(const platform::Vector3& v);
}  // namespace scenemath

}  // namespace golfview
