#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace golfview {

using Box = platform::Bounds;
using BoxList = std::vector<Box>;
using PointList = std::vector<platform::Vector3>;

// The scene data of one hole, in world metres from the course's base point.
struct HoleSceneInfo {
    platform::ObjectRef ShapesParent;  // "RT1Parent": the hole's green, teebox and fairway meshes
    std::optional<BoxList> FairWayBounds;
    std::optional<BoxList> TeeBounds;
    std::optional<BoxList> GreenBounds;
    std::optional<BoxList> BunkerBounds;
    platform::Vector3 TeeCenterPoint{0.0f};
    PointList GreenCenterPoints;
    std::optional<PointList> FairwayPathPoints;
    std::optional<PointList> BunkerFrontPoints;
    std::optional<PointList> TreePoints;
};

// The scene data of one course.
struct CourseSceneInfo {
    platform::ObjectRef ShapesParent;  // "RT2Parent": water, sand and every hole's bunkers
    std::map<std::int32_t, HoleSceneInfo> HoleItems;
};

// A camera and the texture it renders into, for painting layers into a terrain's splat map.
class TerrainLayerInfo : public platform::Component {
public:
    int RenderLayerIndex = 9;
    std::shared_ptr<platform::RenderTexture> RenderTexture;
    platform::ObjectRef RenderCamera;
    // Keeps the camera's picture after it is decoded into the splat map, to look at; by default
    // it is freed, as the next paint draws a new one.
    bool KeepPicture = false;
};

// A fairway midpoint and its distance from the tee.
struct PointDistance {
    platform::Vector3 Point{0.0f};
    float Distance = 0.0f;
};

}  // namespace golfview
