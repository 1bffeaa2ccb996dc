#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Light.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Terrain.h"
#include "platform/render/GlPrograms.h"
#include "platform/render/GlResources.h"
#include "platform/render/ViewKey.h"

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The passes of a camera's frame: sky, the sun's shadow casters, terrains, meshes and world text.
namespace golfview::platform::passes {

// What a frame submitted.
struct FrameStats {
    int drawCalls = 0;
    long long triangles = 0;
    int terrainChunks = 0;
    // Fragments shaded per pixel of the view, when the frame was counted.
    double fragmentsPerPixel = 0.0;
};

// What the passes draw with.
struct PassContext {
    const GlPrograms& programs;
    GlResources& resources;
    FrameStats& stats;
    // Counting fragments: every pass blends by addition.
    bool counting = false;
    // A software rasterizer starts on what is flushed while this thread sets up what follows:
    // each terrain is flushed as it is drawn. (A tiling GPU would store and reload its tiles.)
    bool flushTerrains = false;
};

// What a camera sees: the enabled, active components of its culling mask, in scene order, and the
// first enabled sun of any layer.
struct SceneView {
    std::vector<Terrain*> terrains;
    std::vector<Renderer*> renderers;
    const DirectionalLight* sun = nullptr;
};
SceneView Collect(Engine& engine, const Camera& camera);
// What the camera's picture is drawn from, onto `key`: its own placement and lens, and what it
// sees (`fallbackLight` lights a view without a sun).
void AddViewKey(ViewKey& key, Engine& engine, const Camera& camera, const Vector3& fallbackLight);

// Renderers that share a mesh and a material, drawn together one instance each, in the order
// their first renderer came.
struct Batches {
    using Key = std::pair<const Mesh*, const Material*>;
    std::map<Key, std::vector<Renderer*>> members;
    std::vector<Key> order;
};
Batches MakeBatches(const std::vector<Renderer*>& renderers);

// World-to-clip for a camera drawing into a target of that aspect.
Matrix4 ViewProjection(const Camera& camera, float aspect);
// The sun's view over a square around the point the camera looks at.
Matrix4 LightViewProjection(const Camera& camera, const DirectionalLight& sun,
                            const Vector3& light);

// The sky at the far plane where nothing opaque was drawn: after the opaque passes, it shades
// only the pixels it shows.
void DrawSky(const PassContext& context);

// Where the shadow casters lie in the sun's view, in cells of its map: ground outside every
// marked cell is lit whatever the map holds.
class ShadowCover {
public:
    explicit ShadowCover(const Matrix4& lightViewProjection) : _light(lightViewProjection) {}
    const Matrix4& Light() const { return _light; }
    void Mark(const Bounds& world);
    // Whether shadow may fall anywhere in the world box.
    bool Reaches(const Vector3& lo, const Vector3& hi) const;

private:
    static constexpr int kCells = 64;
    // The cells of the map under a world box, clamped to the map: x0, y0, x1, y1; none when
    // the box lies wholly outside it.
    bool Cells(const Vector3& lo, const Vector3& hi, int (&cells)[4]) const;
    Matrix4 _light;
    std::array<bool, kCells * kCells> _marked{};
};
// What the sun's map is drawn from: the light, and each caster mesh with one placement per
// instance, in drawing order. The same casters under the same light make the same map.
struct ShadowCasters {
    Matrix4 light{1.0f};
    // Weak: a kept list never keeps a mesh alive.
    std::vector<std::pair<std::weak_ptr<const Mesh>, std::vector<Matrix4>>> meshes;
    ViewKey key;  // of all the above
    bool operator==(const ShadowCasters& other) const { return key == other.key; }
};
// The renderers that cast shadows, marking where they lie.
ShadowCasters CollectShadowCasters(const std::vector<Renderer*>& renderers, ShadowCover& cover);
// Their depth into the sun's map; leaves the map's framebuffer bound.
void DrawShadowCasters(const PassContext& context, const ShadowCasters& casters);
// The shadow map and its matrix, for the lit programs.
void BindShadows(const PassContext& context, bool shadows, const Matrix4& lightViewProjection);
// The terrains' chunks at the levels `view` asks for, nearest first. Where terrains overlap, the
// coarser one's chunks that lie wholly under the finer one are left out.
// Chunks no shadow reaches (all of them without a cover) skip the shadow map.
void DrawTerrains(const PassContext& context, const std::vector<Terrain*>& terrains,
                  const lod::LodView& view, const Vector3& light, const ShadowCover* cover);
// The level-of-detail view of a camera drawing into a target of that size, as the engine's
// terrain settings ask.
lod::LodView LodViewOf(const Engine& engine, const Camera& camera, const Matrix4& viewProjection,
                       int height);
// Lit and unlit meshes; world text is left to DrawTexts.
void DrawMeshes(const PassContext& context, const Batches& batches, const Matrix4& viewProjection,
                const Vector3& light);
// Text last, blended over what is drawn, without writing depth.
void DrawTexts(const PassContext& context, const Batches& batches, const Matrix4& viewProjection);

}  // namespace golfview::platform::passes
