/*
 * Builds the objects a hole view is put together from: cameras, sun, terrains, and the trees,
 * flags, markers and line holders placed on the ground. The Create functions add objects to a
 * scene at once, while the Template functions return a callable that makes one object under a
 * given parent when it is run. Meshes and materials of the templates are function statics, built
 * on first use and then shared by later objects and scenes, so they are held as pointers to const.
 * Objects are found again by name: BuildHoleViewScene looks up "MainCamera", "TerrainLayerSet1"
 * and both terrains with Scene::Find, so a renamed object must be renamed there too.
 */
#include "holeview/SceneAssets.h"

#include "camera/FacingMarkers.h"
#include "camera/FollowTarget.h"
#include "camera/MovementController.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"
#include "platform/engine/MeshShapes.h"
#include "platform/physics/Physics.h"
#include "terrain/GroundLooks.h"

#include <array>

namespace golfview::assets {

std::shared_ptr<const platform::SdfFont> LabelFont() { return platform::SdfFont::BuiltIn(); }

namespace {

using platform::Material;
using platform::Mesh;
using platform::Renderer;
using platform::SceneObject;

// Returns the material as const because many objects share it. A caller that needs a texture as
// well copies it into a new Material first, as BorderTemplate does.
std::shared_ptr<const Material> Color(const char* name, float r, float g, float b,
                                      bool unlit = false) {
    auto material = std::make_shared<Material>();
    material->Name = name;
    material->Color = {r, g, b};
    material->Unlit = unlit;
    return material;
}

SceneObject& Part(SceneObject& parent, const char* name, std::shared_ptr<const Mesh> mesh,
                  std::shared_ptr<const Material> material) {
    SceneObject& part = parent.CreateChild(name);
    // The layer is read from the parent at this moment, so a template has to set its own object's
    // layer before it adds parts. A part added earlier would keep the old layer and be filtered
    // wrongly by cameras.
    part.SetLayer(parent.Layer());
    auto& renderer = part.AddComponent<Renderer>();
    renderer.SharedMesh = std::move(mesh);
    renderer.SharedMaterial = std::move(material);
    return part;
}

struct TreeModel {
    std::shared_ptr<const Mesh> trunk, crown;
    std::shared_ptr<const Material> bark, leaves;
};

// Builds all three models together on the first call and hands out references into that static
// array, which stay valid until the process ends. Scenes therefore share one set of tree meshes.
const TreeModel& Model(int variant) {
    static const std::array<TreeModel, kTreeVariants> built = [] {
        auto bark = Color("bark", 0.36f, 0.26f, 0.17f);
        // Three cones stacked with overlaps, so no gap shows between them: they span 2.0 to 7.0,
        // 4.8 to 9.3 and 7.6 to 11.6 m. The 3 m trunk ends 1 m inside the lowest one.
        Mesh cones = platform::Frustum(3.2f, 0.0f, 5.0f, 10, 2.0f);
        platform::Append(cones, platform::Frustum(2.5f, 0.0f, 4.5f, 10, 4.8f));
        platform::Append(cones, platform::Frustum(1.7f, 0.0f, 4.0f, 10, 7.6f));
        return std::array<TreeModel, kTreeVariants>{
            TreeModel{std::make_shared<Mesh>(platform::Frustum(0.35f, 0.2f, 3.0f, 8)),
                      std::make_shared<Mesh>(std::move(cones)), bark,
                      Color("conifer", 0.12f, 0.30f, 0.14f)},
            TreeModel{std::make_shared<Mesh>(platform::Frustum(0.45f, 0.3f, 4.0f, 8)),
                      std::make_shared<Mesh>(platform::Blob(4.0f, 0.85f, 0.12f, 3, 7.0f)), bark,
                      Color("broadleaf", 0.22f, 0.42f, 0.16f)},
            TreeModel{std::make_shared<Mesh>(platform::Frustum(0.3f, 0.2f, 3.0f, 8)),
                      std::make_shared<Mesh>(platform::Blob(1.8f, 3.2f, 0.08f, 7, 8.5f)), bark,
                      Color("poplar", 0.30f, 0.45f, 0.18f)}};
    }();
    // Wraps any variant into 0 to 2, negative ones included: 4 gives 1, and -1 gives (-1 + 3) % 3
    // = 2. The added kTreeVariants is needed because % keeps the sign of a negative left operand
    // in C++.
    return built[static_cast<std::size_t>(((variant % kTreeVariants) + kTreeVariants) %
                                          kTreeVariants)];
}

}  // namespace

// The values are filled in by position, so their order must match the fields of LayerMaterials.
// They are unlit so that the sun cannot shift a code before it is decoded. Rough, path and bridge
// share black, which is also the layer camera's clear colour, so the colour alone does not tell
// them apart from bare background.
const LayerMaterials& LayerCodeMaterials() {
    static const LayerMaterials materials{
        Color("fairway", 1, 0, 0, true), Color("green", 0, 1, 0, true),
        Color("bunker", 0, 0, 1, true),  Color("teebox", 0, 1, 1, true),
        Color("water", 1, 0, 1, true),   Color("sand", 1, 1, 1, true),
        Color("rough", 0, 0, 0, true),   Color("path", 0, 0, 0, true),
        Color("bridge", 0, 0, 0, true)};
    return materials;
}

void ConfigureSceneLoader(CourseSceneDataLoader& loader) {
    const LayerMaterials& codes = LayerCodeMaterials();
    loader.FairwayMat = codes.Fairway;
    loader.GreenMat = codes.Green;
    loader.BunkerMat = codes.Bunker;
    loader.TeeBoxMat = codes.Teebox;
    loader.WaterMat = codes.Water;
    loader.SandMat = codes.Sand;
    loader.RoughMat = codes.Rough;
    loader.PathMat = codes.Path;
    loader.BridgeMat = codes.Bridge;
    loader.chunkTemplate = ChunkTemplate();
}

// Makes two root objects, the camera and the info holder named setName. The default set's camera
// is called "LayerCamera"; any other set gets its own name plus "Camera", so "SetB" gives
// "SetBCamera".
TerrainLayerInfo& CreateLayerCamera(platform::Scene& scene, int textureSize,
                                    const std::string& setName, int renderLayer) {
    SceneObject& cameraObject =
        scene.CreateRoot(setName == "TerrainLayerSet1" ? "LayerCamera" : setName + "Camera");
    auto& camera = cameraObject.AddComponent<platform::Camera>();
    camera.Orthographic = true;
    // A mask with a single bit, so nothing but the layer meshes is drawn: layer 9 gives 1 << 9 =
    // 512.
    camera.CullingMask = 1u << renderLayer;
    camera.ClearColor = {0.0f, 0.0f, 0.0f};
    camera.ClearToSky = false;
    camera.TargetTexture = std::make_shared<platform::RenderTexture>(
        platform::RenderTexture{textureSize, textureSize, {}});
    camera.SetEnabled(false);
    cameraObject.GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});  // straight down, north up
    auto& info = scene.CreateRoot(setName).AddComponent<TerrainLayerInfo>();
    info.RenderLayerIndex = renderLayer;
    info.RenderCamera = &cameraObject;
    // The same texture object the camera draws into, not a second one, so what a paint leaves
    // there is what the info's reader sees. Replacing one of the two pointers alone would part
    // them.
    info.RenderTexture = camera.TargetTexture;
    return info;
}

// The rig and sun are made first because the camera's FollowTarget points at both.
// BuildHoleViewScene later reads the lens values set here and, in the golfer's view, copies them
// into the fly-over's lens.
SceneObject& CreateCameraRig(platform::Scene& scene) {
    SceneObject& rig = scene.CreateRoot("MovementRig");
    rig.AddComponent<platform::CharacterController>().Radius = 1.0f;
    rig.AddComponent<MovementController>();
    SceneObject& sun = scene.CreateRoot("Sun");
    sun.AddComponent<platform::DirectionalLight>();
    // The pitch of 36 degrees is also built into the outer ground's brightness factor in
    // BuildHoleViewScene (0.853 / 0.832). Changing it here alone would make that ground differ
    // from the terrains in the golfer's view.
    sun.GetTransform().SetEulerAngles({36.0f, 330.0f, 0.0f});
    SceneObject& cameraObject = scene.CreateRoot("MainCamera");
    auto& camera = cameraObject.AddComponent<platform::Camera>();
    camera.IsMain = true;
    camera.FarClip = 3000.0f;
    // Inverted, so all layers but these two are drawn, including terrain layers 11 and 12. Without
    // it the flat code colours would show in the view.
    camera.CullingMask = ~((1u << CourseSceneDataLoader::kLayerIndex) | (1u << 10));
    auto& follow = cameraObject.AddComponent<FollowTarget>();
    follow.Target = &rig;
    follow.LightSource = &sun;
    // High behind the start of the hole with a narrow view, looking down on the hole rather than
    // along it: of 475 holes up to 450 m on 22 Belgian courses, 450 show their green from their
    // start at 40 x 10 pixels or more (1280 x 720); the wide view from 30 m up showed 125 of them
    // so, most greens a few pixels high on the horizon. The horizon itself is left out:
    // with it in view, short holes whose fairway starts near the green lose the green below the
    // frame. 100 m from the green (a player's position) the green is in the middle.
    camera.FieldOfView = 32.0f;
    // With 32 degrees taken as the vertical angle, the top edge of the picture points 21 - 16 = 5
    // degrees below level, which keeps the horizon out. A wider lens or a smaller angle here has
    // to keep that difference above zero.
    follow.LookDownAngle = 21.0f;
    follow.OffsetFromTarget = {0.0f, 80.0f, -50.0f};
    // Close enough behind the rig in the fly-over that where it stops by the green the camera
    // shows the whole green (trailing with 3 s, it stood some 90 m farther back).
    follow.FlyOffsetFromTarget = {0.0f, 30.0f, -60.0f};
    follow.FlySmoothTime = 1.5f;
    // Flatter than the standing view: with the same 32 degree lens the top edge points 16 - 12 = 4
    // degrees above level, so the horizon comes into the fly-over.
    follow.FlyLookDownAngle = 12.0f;
    return cameraObject;
}

// The terrain starts with the default layer count and the course looks. For the golfer's view
// BuildHoleViewScene replaces both, taking the two resolutions from the data made here.
platform::Terrain& CreateTerrain(platform::Scene& scene, const char* name, int layer,
                                 int heightmapResolution, int splatResolution) {
    SceneObject& object = scene.CreateRoot(name);
    object.SetLayer(layer);
    auto& terrain = object.AddComponent<platform::Terrain>();
    terrain.Data = std::make_shared<platform::TerrainData>(heightmapResolution, splatResolution,
                                                           platform::kDefaultTerrainLayers);
    terrain.Looks = terrain::CourseLayerLooks();
    return terrain;
}

// The callable keeps only the variant number; the model is looked up when a tree is made, so
// creating the template builds no meshes.
platform::ObjectTemplate TreeTemplate(int variant) {
    return [variant](SceneObject& parent) {
        const TreeModel& model = Model(variant);
        SceneObject& tree = parent.CreateChild("Tree");
        tree.SetLayer(parent.Layer());
        Part(tree, "Trunk", model.trunk, model.bark);
        Part(tree, "Crown", model.crown, model.leaves);
        return &tree;
    };
}

platform::ObjectTemplate FlagTemplate() {
    return [](SceneObject& parent) {
        static const auto pole = std::make_shared<Mesh>(platform::Frustum(0.03f, 0.03f, 2.4f, 6));
        static const auto cloth = std::make_shared<Mesh>(platform::Quad(0.0f, 1.85f, 0.75f, 2.35f));
        static const auto white = Color("pole", 0.95f, 0.95f, 0.95f);
        static const auto yellow = Color("cloth", 1.0f, 0.85f, 0.1f);
        SceneObject& flag = parent.CreateChild("Flag");
        flag.SetLayer(parent.Layer());
        Part(flag, "Pole", pole, white);
        Part(flag, "Cloth", cloth, yellow);
        // Seen from the tee the pole would be a few pixels: it grows with distance instead.
        auto& size = flag.AddComponent<KeepsScreenSize>();
        // Must equal the pole's mesh height above, since the on-screen size is worked out from it.
        size.Height = 2.4f;
        size.MinPixels = 24.0f;
        return &flag;
    };
}

// Unlit materials keep the white and red equally bright from any side of the sun. Pole and cloth
// are larger than FlagTemplate's, the cloth 1.2 by 0.8 m instead of 0.75 by 0.5 m. There is no
// KeepsScreenSize here, because the label layout does the growing in this view.
platform::ObjectTemplate GolferFlagTemplate() {
    return [](SceneObject& parent) {
        static const auto pole = std::make_shared<Mesh>(platform::Frustum(0.05f, 0.05f, 2.4f, 6));
        static const auto cloth = std::make_shared<Mesh>(platform::Quad(0.0f, 1.55f, 1.2f, 2.35f));
        static const auto white = Color("golfer pole", 1.0f, 1.0f, 1.0f, true);
        static const auto red = Color("golfer cloth", 0.95f, 0.08f, 0.08f, true);
        SceneObject& flag = parent.CreateChild("Flag");
        flag.SetLayer(parent.Layer());
        Part(flag, "Pole", pole, white);
        Part(flag, "Cloth", cloth, red);
        flag.AddComponent<TeeboxMarker>();
        return &flag;
    };
}

platform::ObjectTemplate PlayerPositionMarkerTemplate() {
    return [](SceneObject& parent) {
        static const auto puck = std::make_shared<Mesh>(platform::Frustum(1.5f, 1.3f, 0.35f, 24));
        // Pole and head are joined into one mesh, so the pin needs a single part and material.
        static const auto pin = [] {
            Mesh m = platform::Frustum(0.08f, 0.08f, 2.2f, 6);
            platform::Append(m, platform::Blob(0.45f, 1.0f, 0.0f, 1, 2.5f));
            return std::make_shared<Mesh>(std::move(m));
        }();
        static const auto blue = Color("player", 0.10f, 0.45f, 0.95f);
        static const auto white = Color("player pin", 0.95f, 0.95f, 1.0f);
        SceneObject& marker = parent.CreateChild("PlayerPositionMarker");
        marker.SetLayer(parent.Layer());
        Part(marker, "Puck", puck, blue);
        Part(marker, "Pin", pin, white);
        return &marker;
    };
}

platform::ObjectTemplate PointTemplate() {
    return [](SceneObject& parent) {
        static const auto post = std::make_shared<Mesh>(platform::Frustum(0.25f, 0.25f, 1.5f, 6));
        static const auto red = Color("point", 0.9f, 0.1f, 0.1f);
        SceneObject& marker = parent.CreateChild("Point");
        marker.SetLayer(parent.Layer());
        Part(marker, "Post", post, red);
        return &marker;
    };
}

// Gives the holder a material but no mesh; the ribbon's shape has to be set on the renderer for
// each line.
platform::ObjectTemplate BorderTemplate() {
    return [](SceneObject& parent) {
        static const auto white = [] {
            // Color returns a const material, so it is copied to add the texture and then shared
            // as const again.
            auto m = std::make_shared<Material>(*Color("border", 0.93f, 0.95f, 0.90f));
            m->Texture = terrain::BorderTexture();
            return std::shared_ptr<const Material>(m);
        }();
        SceneObject& line = parent.CreateChild("Border");
        line.SetLayer(parent.Layer());
        line.AddComponent<Renderer>().SharedMaterial = white;
        return &line;
    };
}

platform::ObjectTemplate PathTemplate() {
    return [](SceneObject& parent) {
        static const auto grey = [] {
            auto m = std::make_shared<Material>(*Color("path", 0.70f, 0.68f, 0.62f));
            m->Texture = terrain::GravelTexture();
            m->Tiling = {1.0f, 1.0f};
            return std::shared_ptr<const Material>(m);
        }();
        SceneObject& line = parent.CreateChild("Path");
        line.SetLayer(parent.Layer());
        line.AddComponent<Renderer>().SharedMaterial = grey;
        return &line;
    };
}

platform::ObjectTemplate BridgeTemplate() {
    return [](SceneObject& parent) {
        static const auto wood = Color("bridge", 0.50f, 0.34f, 0.20f);
        SceneObject& bridge = parent.CreateChild("Bridge");
        bridge.SetLayer(parent.Layer());
        bridge.AddComponent<Renderer>().SharedMaterial = wood;
        return &bridge;
    };
}

// Both colours are built on the first run, whichever kind is asked for. The statics are common to
// both kinds of template, so they must not depend on lateral; only the choice between them may.
platform::ObjectTemplate WaterEdgeTemplate(bool lateral) {
    return [lateral](SceneObject& parent) {
        static const auto make = [](const char* name, float r, float g, float b) {
            auto m = std::make_shared<Material>(*Color(name, r, g, b));
            m->Texture = terrain::BorderTexture();
            return std::shared_ptr<const Material>(m);
        };
        static const auto yellow = make("water edge", 0.96f, 0.80f, 0.16f);
        static const auto red = make("lateral water edge", 0.86f, 0.16f, 0.12f);
        SceneObject& line = parent.CreateChild("WaterEdge");
        line.SetLayer(parent.Layer());
        line.AddComponent<Renderer>().SharedMaterial = lateral ? red : yellow;
        return &line;
    };
}

// Unlike the other templates this one does not take over the parent's layer, and it sets neither
// mesh nor material. The renderer and the collider are separate components, so each needs its
// mesh.
platform::ObjectTemplate ChunkTemplate() {
    return [](SceneObject& parent) {
        SceneObject& chunk = parent.CreateChild("chunk");
        chunk.AddComponent<Renderer>();
        chunk.AddComponent<platform::MeshCollider>();
        return &chunk;
    };
}

}  // namespace golfview::assets
