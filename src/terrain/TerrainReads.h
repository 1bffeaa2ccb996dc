#pragma once

#include "platform/engine/SceneObject.h"
#include "platform/engine/Terrain.h"

namespace golfview::terrain {

// The terrain component of a scene object, or null.
platform::Terrain* TerrainOf(const platform::ObjectRef& object);

// The height of the terrain object's surface under a world position; 0 without a terrain.
float GetTerrainHeight(const platform::Vector3& worldPos, const platform::ObjectRef& terrainObject);

// Whether a world position lies over the terrain, or within `margin` of its edges, in x and z.
bool IsOverTerrain(const platform::ObjectRef& terrainObject, const platform::Vector3& pos,
                   float margin);

}  // namespace golfview::terrain
