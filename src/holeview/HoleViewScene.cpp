#include "holeview/HoleViewScene.h"

#include "camera/FollowTarget.h"
#include "camera/MovementController.h"
#include "coursedata/CourseShapeDataLoader.h"
#include "holeview/CourseTerrainLoader.h"
#include "holeview/SceneAssets.h"
#include "holeview/TopTexts.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Mesh.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"
#include "position/LabelLayout.h"
#include "position/PlayerPositionController.h"
#include "position/PositionMarkerController.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"
#include "terrain/GroundLooks.h"
#include "terrain/TerrainTexturing.h"

#include <memory>
#include <string>

namespace golfview {

using assets::LabelFont;

void NameHoleViewLayers(platform::Engine& engine) {
    engine.SetLayerName(kHoleTerrainLayer, "HoleTerrain");
    engine.SetLayerName(kCourseTerrainLayer, "CourseTerrain");
}

void BuildHoleViewScene(platform::Scene& scene, const HoleViewSceneConfig& config) {
    const std::shared_ptr<const platform::SdfFont> font =
        config.LabelFont ? config.LabelFont : LabelFont();
    auto& shapeLoader =
        scene.CreateRoot("CourseShapeDataLoader").AddComponent<CourseShapeDataLoader>();
    shapeLoader.PrivateKey = config.PrivateKeyXml;
    shapeLoader.ReadFacts = config.GolferView;
    assets::ConfigureSceneLoader(
        scene.CreateRoot("CourseSceneDataLoader").AddComponent<CourseSceneDataLoader>());
    // Off until the course shapes them: a flat terrain is nothing to draw or to hit.
    platform::Terrain* terrains[2] = {
        &assets::CreateTerrain(scene, "CourseTerrain", kCourseTerrainLayer, 1025, 1024),
        &assets::CreateTerrain(scene, "HoleTerrain", kHoleTerrainLayer, 513, 1024)};
    for (platform::Terrain* ground : terrains) {
        ground->SetEnabled(false);
        // The golfer's view paints an eighth layer, the first cut, in its own looks.
        if (config.GolferView) {
            ground->Data = std::make_shared<platform::TerrainData>(
                ground->Data->HeightmapResolution(), ground->Data->AlphamapResolution(),
                platform::kTerrainLayers);
            ground->Looks = terrain::GolferLayerLooks();
        }
    }
    assets::CreateLayerCamera(scene, 1024);

    assets::CreateCameraRig(scene);
    scene.CreateRoot("PlayerPositionController").AddComponent<PlayerPositionController>();
    auto& layup =
        scene.CreateRoot("PositionMarkerController").AddComponent<PositionMarkerController>();
    layup.MarkerTemplate = assets::MarkerTemplate(font);
    platform::SceneObject& root = scene.CreateRoot("CourseTerrainLoader");
    auto& loader = root.AddComponent<CourseTerrainLoader>();
    layup.View = &loader;
    loader.HoleBuildRunning = config.HoleBuildRunning;
    loader.TrueShape = config.TrueShape;
    loader.GolferView = config.GolferView;
    loader.ElevationAids = config.ElevationAids;
    if (config.GolferView) {
        loader.FrameForPlayer = [&loader](const platform::Vector3& player) {
            loader.FrameGolferView(player);
        };
        platform::SceneObject* camera = scene.Find("MainCamera");
        if (auto* follow = camera ? camera->GetComponent<FollowTarget>() : nullptr) {
            const auto* lens = camera->GetComponent<platform::Camera>();
            follow->FlyFieldOfView = lens ? lens->FieldOfView : 32.0f;
            follow->FlyNearClip = lens ? lens->NearClip : 0.3f;
            follow->FlyFarClip = lens ? lens->FarClip : 3000.0f;
        }
    }
    platform::SceneObject& loadingView = root.CreateChild("LoadingView");
    loadingView.SetActive(false);
    loader.LoadingView = &loadingView;
    loadingView.AddComponent<platform::UiText>().Text = "Loading course...";
    loader.HoleTerrain = scene.Find("HoleTerrain");
    loader.CourseTerrain = scene.Find("CourseTerrain");
    loader.TerrainLayerSet1 = scene.Find("TerrainLayerSet1");
    for (int variant = 0; variant < assets::kTreeVariants; ++variant) {
        loader.TreeTemplates.push_back(assets::TreeTemplate(variant));
    }
    loader.FlagTemplate = config.GolferView ? assets::GolferFlagTemplate() : assets::FlagTemplate();
    loader.DistanceTemplate = assets::DistanceTemplate(font);
    loader.PlayerPositionMarkerTemplate = assets::PlayerPositionMarkerTemplate();
    loader.BorderTemplate = assets::BorderTemplate();
    loader.PathTemplate = assets::PathTemplate();
    loader.BridgeTemplate = assets::BridgeTemplate();
    loader.WaterEdgeTemplate = assets::WaterEdgeTemplate(false);
    loader.LateralWaterEdgeTemplate = assets::WaterEdgeTemplate(true);
    loader.PointTemplate = assets::PointTemplate();

    // The walls that keep the rig over the hole's terrain.
    // The ground beyond the course terrain, so views from a tee near the course edge never
    // look past the land; the loader lowers it under the course's lowest point.
    platform::SceneObject& outer = scene.CreateRoot("OuterGround");
    auto& outerRenderer = outer.AddComponent<platform::Renderer>();
    auto outerMesh = std::make_shared<platform::Mesh>();
    // 20 km each way; in the golfer's view a whole number of the rough's repeats, so that its
    // picture lies on the world as the terrains' does.
    const float half = config.GolferView ? 20480.0f : 20000.0f;
    outerMesh->Positions = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    outerMesh->TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // One face: the renderer draws both sides of every triangle.
    outerMesh->Triangles = {0, 2, 1, 0, 3, 2};
    outerRenderer.SharedMesh = outerMesh;
    auto outerMaterial = std::make_shared<platform::Material>();
    outerMaterial->Name = "outer ground";
    outerMaterial->Color = {0.27f, 0.42f, 0.18f};
    if (config.GolferView) {
        // The rough beyond the course too, so that where a hole's terrain ends at the course's
        // edge the ground goes on. A level face in the sun, which stands 36 degrees up, comes out
        // of the mesh program 0.832 as bright as its colour and of the terrains' 0.853.
        outerMaterial->Texture = terrain::GolferRoughTexture();
        outerMaterial->Color = platform::Vector3(0.853f / 0.832f);
        const float repeats =
            2.0f * half / terrain::GolferLayerLooks()->Tiles[terrain::SplatMapIndexRough];
        outerMaterial->Tiling = {repeats, repeats};
    }
    outerRenderer.SharedMaterial = outerMaterial;
    outerRenderer.CastShadows = false;
    loader.OuterGround = &outer;

    platform::SceneObject& walls = root.CreateChild("SideColliders");
    loader.SideCollidersParent = &walls;
    platform::ObjectRef* wallRefs[] = {&loader.SideCollider1, &loader.SideCollider2,
                                       &loader.SideCollider3, &loader.SideCollider4};
    for (int i = 0; i < 4; ++i) {
        platform::SceneObject& wall = walls.CreateChild("SideCollider" + std::to_string(i + 1));
        wall.AddComponent<platform::BoxCollider>();
        *wallRefs[i] = &wall;
    }

    platform::SceneObject& holeNo = root.CreateChild("HoleNoLabel");
    auto& holeNoText = holeNo.AddComponent<platform::UiText>();
    holeNoText.Anchor = {0.08f, 0.06f};
    loader.HoleNoLabel = &holeNo;
    platform::SceneObject& target = root.CreateChild("TargetDistanceLabel");
    auto& targetText = target.AddComponent<platform::UiText>();
    targetText.Anchor = {0.5f, 0.06f};
    loader.TargetDistanceLabel = &target;
    if (config.GolferView) {
        platform::SceneObject& length = root.CreateChild("HoleLengthLabel");
        length.AddComponent<platform::UiText>().Anchor = {0.7f, 0.06f};
        loader.HoleLengthLabel = &length;
        // Before the label layout, which keeps the plates off the row.
        auto& row = scene.CreateRoot("GolferTopTexts").AddComponent<GolferTopTexts>();
        row.Hole = &holeNo;
        row.Target = &target;
        row.Length = &length;
        loader.TopTexts = &row.Owner();
    }
    loader.CloseRequested = config.CloseRequested;
    // Made last, so it spaces the labels after the camera has moved in the frame.
    if (config.GolferView) {
        scene.CreateRoot("GolferLabelLayout").AddComponent<position::GolferLabelLayout>().View =
            &loader;
    } else {
        scene.CreateRoot("LabelSpacing").AddComponent<LabelSpacing>();
    }
}

}  // namespace golfview
