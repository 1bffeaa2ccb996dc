#pragma once

#include "platform/engine/Mesh.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Terrain.h"
#include "platform/render/SdfFont.h"
#include "scene/CourseSceneDataLoader.h"
#include "scene/CourseSceneInfo.h"

namespace golfview::assets {

// The label font: the built-in one, baked once per process and shared by every scene.
std::shared_ptr<const platform::SdfFont> LabelFont();

// The layer materials: unlit, in the colour code the layer camera's decoder reads.
struct LayerMaterials {
    std::shared_ptr<const platform::Material> Fairway, Green, Bunker, Teebox, Water, Sand, Rough,
        Path, Bridge;
};
const LayerMaterials& LayerCodeMaterials();

// Gives the scene loader its layer materials and mesh template.
void ConfigureSceneLoader(CourseSceneDataLoader& loader);

// The layer camera set-up: an orthographic camera looking straight down with north up, drawing
// only the layer meshes' render layer into a square render texture cleared to black, disabled
// until a paint; and the TerrainLayerInfo that pairs them.
TerrainLayerInfo& CreateLayerCamera(platform::Scene& scene, int textureSize,
                                    const std::string& setName = "TerrainLayerSet1",
                                    int renderLayer = CourseSceneDataLoader::kLayerIndex);

// The rig the main camera trails ("MovementRig", with its movement controller), the sun it
// turns ("Sun") and the main camera following it from high behind ("MainCamera"), which does
// not draw the layer meshes' render layers 9 and 10. Returns the camera's object.
platform::SceneObject& CreateCameraRig(platform::Scene& scene);

// A height-map terrain object on the given render layer.
platform::Terrain& CreateTerrain(platform::Scene& scene, const char* name, int layer,
                                 int heightmapResolution, int splatResolution);

// Three tree models (0: conifer, 1: broadleaf, 2: tall poplar), about 9 to 16 m high, their
// base at the object's origin. Every tree of a model shares its meshes and materials, so they
// are drawn together.
platform::ObjectTemplate TreeTemplate(int variant);
inline constexpr int kTreeVariants = 3;

// The flag on its pole: 2.4 m, a yellow cloth at the top.
platform::ObjectTemplate FlagTemplate();
// The golfer's view's flag: a white pole and a red cloth that stand out from grass, sand and the
// dark label plates, turned to face the camera; the label layout grows it with distance.
platform::ObjectTemplate GolferFlagTemplate();

// The player's marker: a blue puck with a pin, 3 m across.
platform::ObjectTemplate PlayerPositionMarkerTemplate();
// The elevation-point diagnostic's marker: a thin red post 1.5 m tall.
platform::ObjectTemplate PointTemplate();

// A ribbon holder (outline, path) and a bridge, with their materials.
platform::ObjectTemplate BorderTemplate();
platform::ObjectTemplate PathTemplate();
platform::ObjectTemplate BridgeTemplate();
// The golfer's view's line along the edge of water, in the colour of its stakes: yellow, or red
// for lateral water.
platform::ObjectTemplate WaterEdgeTemplate(bool lateral);
// The object a layer mesh goes into: a renderer and a collision mesh.
platform::ObjectTemplate ChunkTemplate();

}  // namespace golfview::assets
