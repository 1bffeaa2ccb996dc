/*
 * Adds up the bytes that the loaded scenes' terrains, meshes and material pictures hold in main
 * memory. For each scene it gathers the components of the whole object tree, inactive objects
 * included, and counts a record only when its address is new.
 */
#include "platform/engine/SceneMemory.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Terrain.h"

#include <set>

namespace golfview::platform {
namespace {

// Capacity rather than size, so reserved room counts too: 100 indices in a vector grown to 128
// count as 512 bytes.
std::size_t MeshBytes(const Mesh& mesh) {
    return mesh.Positions.capacity() * sizeof(Vector3) +
           mesh.TexCoords.capacity() * sizeof(Vector2) +
           mesh.Triangles.capacity() * sizeof(std::uint32_t);
}

}  // namespace

SceneMemory MeasureSceneMemory(const Engine& engine) {
    SceneMemory memory;
    std::set<const void*> seen;
    // True once per non-null address. The set outlives the scene loop, so a mesh shared by two
    // scenes, or by a renderer and its collider, is added once.
    auto first = [&seen](const void* record) {
        return record != nullptr && seen.insert(record).second;
    };
    for (Scene* scene : engine.LoadedScenes()) {
        // Fresh for each scene, since GetComponentsInChildren appends to what the vector already
        // holds.
        std::vector<Terrain*> terrains;
        std::vector<Renderer*> renderers;
        std::vector<MeshCollider*> colliders;
        for (const auto& root : scene->Roots()) {
            root->GetComponentsInChildren(terrains);
            root->GetComponentsInChildren(renderers);
            root->GetComponentsInChildren(colliders);
        }
        for (const Terrain* terrain : terrains) {
            if (first(terrain->Data.get())) {
                memory.TerrainHeights += terrain->Data->Heights().capacity() * sizeof(float);
                memory.TerrainSplat += terrain->Data->SplatBytes();
            }
            if (first(terrain->Looks.get()))
                memory.TerrainLooks += terrain->Looks->Images.Pixels.capacity();
        }
        for (const Renderer* renderer : renderers) {
            if (first(renderer->SharedMesh.get()))
                memory.Meshes += MeshBytes(*renderer->SharedMesh);
            const Material* material = renderer->SharedMaterial.get();
            if (material != nullptr && first(material->Texture.get()))
                memory.Pictures += material->Texture->Pixels.capacity();
        }
        for (const MeshCollider* collider : colliders) {
            if (first(collider->SharedMesh.get()))
                memory.Meshes += MeshBytes(*collider->SharedMesh);
        }
    }
    return memory;
}

}  // namespace golfview::platform
