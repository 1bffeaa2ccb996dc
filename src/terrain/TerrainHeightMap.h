#pragma once

#include "coursedata/ShapeFile.h"
#include "geo/ProjectionHelper.h"
#include "platform/base/Math.h"
#include "platform/engine/Terrain.h"

#include <map>
#include <vector>

namespace golfview::terrain {

// Shapes a terrain from elevation points: placed at the points' south-west corner (relative to
// the reference point) at height `heightOffset`, its grid interpolated from the points at the
// scene's smoothing step (1: finest).
void UpdateTerrain(const std::vector<ShapePoint>& heightPoints, const GeoFrame& referencePoint,
                   platform::SceneObject& terrainObject, platform::TerrainData& terrain,
                   float heightOffset, int smoothingStepFactor = 1);

// Sets the terrain's size and whole height grid from samples at (east, north) metres from its
// south-west corner. Degenerate input (no samples, or a zero east, north or vertical extent)
// gives a flat terrain at its base with the zero extents set to 1 m, never NaN heights.
void UpdateTerrainHeightMap(const std::vector<platform::Vector2>& vertices,
                            const std::vector<float>& elevations,
                            platform::TerrainData& terrainData, int smoothingStepFactor = 1);

// A flat slab 10 m above `heightOffset` over the records' bounding box.
void UpdateTerrainNoH(const RecordList& records, const GeoFrame& referencePoint,
                      platform::SceneObject& terrainObject, platform::TerrainData& terrain,
                      float heightOffset);

// The height in metres above the terrain's base of the sample nearest to a world position;
// positions outside the terrain read the nearest edge sample.
float GetTerrainHeight(const platform::Vector3& worldPos, const platform::Vector3& terrainPosition,
                       const platform::TerrainData& terrain);

// Samples by row, then column: the first vertex of a cell.
using SampleTable = std::map<int, std::map<int, float>>;

// The blockwise interpolation of a res x res grid from its sample table, at the given step of
// data rows and columns. Margins outside the outer blocks (the last data row and column among
// them) continue the profile of the edge they adjoin, so a terrain's border follows its slope.
void FillFromSampleTable(std::vector<float>& grid, const SampleTable& table, int res, int step);

// Rounds to the nearest integer, ties to the even one.
int Nearest(float value);

}  // namespace golfview::terrain
