#pragma once

#include "coursedata/ShapeFile.h"
#include "geo/ProjectionHelper.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Terrain.h"

#include <functional>
#include <vector>

namespace golfview::terrain {

// A terrain as the line builders read it: its data and the world position of its corner.
struct TerrainRef {
    const platform::TerrainData* Data = nullptr;
    platform::Vector3 Position{0.0f};
};

// Pass 1 of a ribbon: the part's local points resampled 1 m apart (heights 0), the last point
// kept; a part of one point gives nothing.
std::vector<platform::Vector3> ResampleLine(const ShapePart& part, const GeoFrame& referencePoint);

// The ground a line lies on: its height in metres at a world position.
using GroundHeight = std::function<float(const platform::Vector3&)>;

// Pass 2: a ribbon of half-width bWidth along the points, each raised to the terrain height plus
// hOffset; `length` receives the ribbon's length.
platform::Mesh BuildRibbon(const std::vector<platform::Vector3>& points, float bWidth,
                           bool closeEnds, float hOffset, const TerrainRef& terrain, float& length);

// One ribbon object per part (of every record, in order), made from the template under
// `parent`; its material tiles along the ribbon by its length. Returns the objects made.
std::vector<platform::SceneObject*> CreateLineShape(const std::vector<ShapePart>& shapeParts,
                                                    const GeoFrame& referencePoint, float bWidth,
                                                    const platform::ObjectTemplate& objectTemplate,
                                                    bool closeEnds, float hOffset,
                                                    const TerrainRef& terrain,
                                                    platform::SceneObject& parent);
// The same over ground that is not one terrain's.
std::vector<platform::SceneObject*> CreateLineShapeOnGround(
    const std::vector<ShapePart>& shapeParts, const GeoFrame& referencePoint, float bWidth,
    const platform::ObjectTemplate& objectTemplate, bool closeEnds, float hOffset,
    const GroundHeight& ground, platform::SceneObject& parent);
std::vector<platform::SceneObject*> CreateLineShape(const RecordList& shapeRecords,
                                                    const GeoFrame& referencePoint, float bWidth,
                                                    const platform::ObjectTemplate& objectTemplate,
                                                    bool closeEnds, float hOffset,
                                                    const TerrainRef& terrain,
                                                    platform::SceneObject& parent);

// A flat quad `hOffset` (0.3 m) above the course terrain for every part of exactly four points.
std::vector<platform::SceneObject*> DrawBridges(const RecordList& shapeRecords,
                                                const GeoFrame& referencePoint,
                                                const platform::ObjectTemplate& bridgeTemplate,
                                                const TerrainRef& courseTerrain,
                                                platform::SceneObject& parent,
                                                float hOffset = 0.3f);

}  // namespace golfview::terrain
