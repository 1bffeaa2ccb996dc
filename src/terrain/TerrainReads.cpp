/*
 * Finds the terrain component behind an object reference and answers height and coverage questions
 * from its data, with the owner's position as the south-west corner. A missing object, component
 * or data gives 0 or false.
 */
#include "terrain/TerrainReads.h"

#include "terrain/TerrainHeightMap.h"

namespace golfview::terrain {

using platform::Vector3;

platform::Terrain* TerrainOf(const platform::ObjectRef& object) {
    platform::SceneObject* o = object.Get();
    return o ? o->GetComponent<platform::Terrain>() : nullptr;
}

float GetTerrainHeight(const Vector3& worldPos, const platform::ObjectRef& terrainObject) {
    const platform::Terrain* t = TerrainOf(terrainObject);
    if (t == nullptr || !t->Data) return 0.0f;
    return GetTerrainHeight(worldPos, t->Owner().GetTransform().Position(), *t->Data);
}

bool IsOverTerrain(const platform::ObjectRef& terrainObject, const Vector3& pos, float margin) {
    const platform::Terrain* t = TerrainOf(terrainObject);
    if (t == nullptr || !t->Data) return false;
    const Vector3 corner = t->Owner().GetTransform().Position();
    const Vector3 lo = corner - Vector3(margin, 0.0f, margin);
    // Adding Size also raises y, which the test ignores. A 100 m wide terrain at x = 20 with
    // margin 5 accepts x from 15 to 125.
    const Vector3 hi = corner + t->Data->Size + Vector3(margin, 0.0f, margin);
    return lo.x <= pos.x && pos.x <= hi.x && lo.z <= pos.z && pos.z <= hi.z;
}

}  // namespace golfview::terrain
