#include "host/Viewer.h"

#include "camera/FollowTarget.h"
#include "camera/MovementController.h"
#include "coursedata/CourseShapeDataLoader.h"
#include "holeview/CourseTerrainLoader.h"
#include "holeview/SceneAssets.h"
#include "host/Hole3DViewController.h"
#include "platform/Camera.h"
#include "platform/Light.h"
#include "platform/Mesh.h"
#include "platform/Physics.h"
#include "platform/SdfFont.h"
#include "platform/Ui.h"
#include "position/PlayerPositionController.h"
#include "position/PositionMarkerController.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace golfview {
namespace {

using assets::LabelFont;

void BuildEntryScene(platform::Scene& scene) {
    scene.CreateRoot("Hole3DViewController").AddComponent<Hole3DViewController>();
}

// Render layers of the two terrains, which ray casts and cameras filter by.
constexpr int kHoleTerrainLayer = 11;
constexpr int kCourseTerrainLayer = 12;

void BuildHoleViewScene(platform::Scene& scene, const ViewerConfig& config) {
    auto& shapeLoader =
        scene.CreateRoot("CourseShapeDataLoader").AddComponent<CourseShapeDataLoader>();
    shapeLoader.PrivateKey = config.PrivateKeyXml;
    assets::ConfigureSceneLoader(
        scene.CreateRoot("CourseSceneDataLoader").AddComponent<CourseSceneDataLoader>());
    assets::CreateTerrain(scene, "CourseTerrain", kCourseTerrainLayer, 1025, 1024);
    assets::CreateTerrain(scene, "HoleTerrain", kHoleTerrainLayer, 513, 1024);
    assets::CreateLayerCamera(scene, 1024);

    assets::CreateCameraRig(scene);
    scene.CreateRoot("PlayerPositionController").AddComponent<PlayerPositionController>();
    scene.CreateRoot("PositionMarkerController")
        .AddComponent<PositionMarkerController>()
        .MarkerTemplate = assets::MarkerTemplate(LabelFont());
    platform::SceneObject& root = scene.CreateRoot("CourseTerrainLoader");
    auto& loader = root.AddComponent<CourseTerrainLoader>();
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
    loader.FlagTemplate = assets::FlagTemplate();
    loader.DistanceTemplate = assets::DistanceTemplate(LabelFont());
    loader.PlayerPositionMarkerTemplate = assets::PlayerPositionMarkerTemplate();
    loader.BorderTemplate = assets::BorderTemplate();
    loader.PathTemplate = assets::PathTemplate();
    loader.BridgeTemplate = assets::BridgeTemplate();

    // The walls that keep the rig over the hole's terrain.
    // The ground beyond the course terrain, so views from a tee near the course edge never
    // look past the land; the loader lowers it under the course's lowest point.
    platform::SceneObject& outer = scene.CreateRoot("OuterGround");
    auto& outerRenderer = outer.AddComponent<platform::Renderer>();
    auto outerMesh = std::make_shared<platform::Mesh>();
    constexpr float kHalf = 20000.0f;
    outerMesh->Positions = {
        {-kHalf, 0, -kHalf}, {kHalf, 0, -kHalf}, {kHalf, 0, kHalf}, {-kHalf, 0, kHalf}};
    outerMesh->TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    outerMesh->Triangles = {0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3};  // both faces
    outerRenderer.SharedMesh = outerMesh;
    auto outerMaterial = std::make_shared<platform::Material>();
    outerMaterial->Name = "outer ground";
    outerMaterial->Color = {0.27f, 0.42f, 0.18f};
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
    loader._targetDistanceLabel = &target;
    loader.CloseRequested = [](int sceneIndex) {
        if (Hole3DViewController* controller = Hole3DViewController::Instance()) {
            controller->Unload3DViewScene(sceneIndex);
            controller->ShowTestUI(true);
        }
    };
}

}  // namespace

Viewer::Viewer(ViewerConfig config, platform::HostBridge* host) : _config(std::move(config)) {
    _engine.SetHost(host);
    _engine.GetInput().SetScreenSize(_config.Width, _config.Height);
    _engine.SetLayerName(kHoleTerrainLayer, "HoleTerrain");
    _engine.SetLayerName(kCourseTerrainLayer, "CourseTerrain");
    _engine.RegisterScene(0, "Entry", BuildEntryScene);
    RegisterHoleViewScene(Hole3DViewController::kHoleViewSceneIndex, "HoleView");
    _engine.LoadEntryScene(0);
}

void Viewer::RegisterHoleViewScene(int buildIndex, std::string name) {
    _engine.RegisterScene(buildIndex, std::move(name),
                          [this](platform::Scene& scene) { BuildHoleViewScene(scene, _config); });
}

Viewer::~Viewer() = default;

Hole3DViewController& Viewer::Controller() {
    platform::Engine::Scope scope(_engine);
    Hole3DViewController* controller = Hole3DViewController::Instance();
    if (controller == nullptr) throw std::logic_error("The entry object is missing");
    return *controller;
}

Viewer::MessageResult Viewer::SendMessage(std::string_view objectName, std::string_view method,
                                          std::string_view text) {
    platform::Engine::Scope scope(_engine);
    platform::SceneObject* object = _engine.Find(objectName);
    if (object == nullptr) return MessageResult::NoSuchObject;
    // Components may be added while a message runs; iterate by index.
    bool delivered = false;
    for (std::size_t i = 0; i < object->Components().size(); ++i) {
        platform::Component* component = object->Components()[i].get();
        if (component->Enabled() && component->ReceiveMessage(method, text)) delivered = true;
    }
    return delivered ? MessageResult::Delivered : MessageResult::NoSuchMethod;
}

}  // namespace golfview
