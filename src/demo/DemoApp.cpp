/*
 * Registers the demo's scenes with the engine and builds their contents in code: a course menu, a
 * viewer for each listed course and one for a configured folder, a harness for the hole view, and
 * a Delaunay preview. InstallDemoScenes is the entry point; it stores a builder with each of these
 * scenes and then loads the first one the config calls for. The builders keep copies of the config
 * but only refer to the engine, so the engine must outlive them. Button handlers hold raw pointers
 * to components of their own scene and must not run after that scene is gone.
 */
#include "demo/DemoApp.h"

#include "holeview/CourseTerrainLoader.h"

#include "camera/FollowTarget.h"
#include "camera/MovementController.h"
#include "demo/CourseTerrainLoader1.h"
#include "demo/DemoControllers.h"
#include "holeview/SceneAssets.h"
#include "host/Hole3DViewController.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"
#include "platform/engine/Terrain.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"

#include <filesystem>
#include <memory>

namespace golfview::demo {
namespace {

constexpr int kHoleTerrainLayer = 11;
constexpr int kCourseTerrainLayer = 12;
// Where the standalone scenes' button bars stand: their anchors' y, a fraction of the screen.
constexpr float kBarAnchorY = 0.94f;

std::shared_ptr<const platform::Material> Lit(const char* name, float r, float g, float b) {
    auto material = std::make_shared<platform::Material>();
    material->Name = name;
    material->Color = {r, g, b};
    return material;
}

// The button sits on a child object of its own, so callers can get a handle to it through Owner().
platform::UiButton& Button(platform::SceneObject& parent, const std::string& name,
                           const std::string& label, platform::Vector2 anchor,
                           std::function<void()> onClick) {
    platform::SceneObject& object = parent.CreateChild(name);
    auto& button = object.AddComponent<platform::UiButton>();
    button.Label = label;
    button.Anchor = anchor;
    button.OnClick = std::move(onClick);
    return button;
}

// A button of a bar along the screen (see UiButton::Bar), optionally a toggle.
platform::UiButton& BarButton(platform::SceneObject& parent, const std::string& name,
                              const std::string& label, float y, std::function<void()> onClick,
                              std::function<bool()> isOn = nullptr, int bar = 0) {
    // Every bar button has the same x of 0.5, so the buttons' spread along the screen has to come
    // from Bar and not from the anchor.
    platform::UiButton& button = Button(parent, name, label, {0.5f, y}, std::move(onClick));
    button.Bar = bar;
    // Left null for a plain button; a toggle supplies a function that reports its current state.
    button.IsOn = std::move(isOn);
    return button;
}

platform::UiText& Text(platform::SceneObject& parent, const std::string& name,
                       platform::Vector2 anchor, float scale = 1.0f) {
    platform::SceneObject& object = parent.CreateChild(name);
    auto& text = object.AddComponent<platform::UiText>();
    text.Anchor = anchor;
    text.Scale = scale;
    return text;
}

void BuildMenu(platform::Scene& scene, const DemoAppConfig& config, platform::Engine& engine) {
    platform::SceneObject& cameraObject = scene.CreateRoot("MenuCamera");
    cameraObject.AddComponent<platform::Camera>().IsMain = true;
    platform::SceneObject& root = scene.CreateRoot("MenuSceneController");
    auto& menu = root.AddComponent<MenuSceneController>();
    // The handlers below copy this pointer, so they do not depend on the function's parameters
    // after it returns.
    platform::Engine* e = &engine;
    menu.LoadScene = [e](const std::string& name) { e->LoadSceneSingle(name); };
    Text(root, "Title", {0.5f, 0.12f}, 2.0f).Text = "golfview";
    Text(root, "Folder", {0.5f, 0.2f}).Text = "Courses in " + config.DataPath;
    for (std::size_t i = 0; i < kDemoCourseNames.size(); ++i) {
        const std::string name(kDemoCourseNames[i]);
        // Checked once, while the scene is built. A missing folder changes the caption only; the
        // button still calls the controller.
        const bool present =
            std::filesystem::is_directory(std::filesystem::path(config.DataPath) / name);
        MenuSceneController* controller = &menu;
        // Rows are 0.075 of the screen apart, so the third course stands at 0.45. Seven courses
        // end at 0.75, short of the bar at 0.8, while an eighth would land at 0.825, beyond it.
        Button(root, "Course" + SceneNameOf(name),
               SceneNameOf(name) + (present ? "" : " (missing)"),
               {0.5f, 0.3f + 0.075f * static_cast<float>(i)},
               [controller, name] { controller->LoadCourseButtonClick(name); });
    }
    BarButton(root, "HarnessButton", "Test harness", 0.8f, [e] { e->LoadSceneSingle("Harness"); });
    BarButton(root, "DelaunayButton", "Delaunay preview", 0.8f,
              [e] { e->LoadSceneSingle("Delaunay"); });
}

// The folder is passed as a parent path and a name, so the same builder serves the listed courses
// and a folder given in the config. The terrains and layer cameras must be created before the
// viewer is wired up, because the viewer's fields are filled by looking them up by name.
void BuildCourseViewer(platform::Scene& scene, const DemoAppConfig& config,
                       const std::string& dataPath, const std::string& folderName,
                       platform::Engine& engine) {
    auto& meshes = scene.CreateRoot("CourseSceneDataLoader").AddComponent<CourseSceneDataLoader>();
    assets::ConfigureSceneLoader(meshes);
    // The viewer's own material rule: "sand" takes the rough material, other names the sand one.
    std::swap(meshes.SandMat, meshes.RoughMat);
    assets::CreateTerrain(scene, "CourseTerrain", kCourseTerrainLayer, 513, 1024);
    assets::CreateTerrain(scene, "HoleTerrain", kHoleTerrainLayer, 513, 1024);
    // The layer numbers of these two cameras match those the hole build gives to RT1Parent and
    // RT2Parent. Changing a number on one side alone would separate a camera from its meshes.
    assets::CreateLayerCamera(scene, 1024, "TerrainLayerSet1", CourseSceneDataLoader::kLayerIndex);
    assets::CreateLayerCamera(scene, 1024, "TerrainLayerSet2", 10);
    assets::CreateCameraRig(scene);

    platform::SceneObject& plane = scene.CreateRoot("OuterPlane");
    auto& planeRenderer = plane.AddComponent<platform::Renderer>();
    auto planeMesh = std::make_shared<platform::Mesh>();
    constexpr float kHalf = 20000.0f;
    // The quad is 40000 units on a side and lies half a unit below zero, so it does not coincide
    // with ground at height 0.
    planeMesh->Positions = {{-kHalf, -0.5f, -kHalf},
                            {kHalf, -0.5f, -kHalf},
                            {kHalf, -0.5f, kHalf},
                            {-kHalf, -0.5f, kHalf}};
    planeMesh->TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The same two triangles are listed in both windings, so the plane has a face upwards and one
    // downwards.
    planeMesh->Triangles = {0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3};
    planeRenderer.SharedMesh = planeMesh;
    planeRenderer.SharedMaterial = Lit("outer plane", 0.27f, 0.42f, 0.18f);
    planeRenderer.CastShadows = false;
    // Starts hidden. The viewer receives it through OuterPlane and it has to be activated to be
    // seen.
    plane.SetActive(false);

    platform::SceneObject& root = scene.CreateRoot("CourseTerrainLoader1");
    auto& viewer = root.AddComponent<CourseTerrainLoader1>();
    viewer.FolderName = folderName;
    viewer.PersistentDataPath = dataPath;
    viewer.AssetsPath = config.AssetsPath;
    viewer.GolferView = config.GolferView;
    // These names must equal the ones given at creation above.
    viewer.HoleTerrain = scene.Find("HoleTerrain");
    viewer.CourseTerrain = scene.Find("CourseTerrain");
    viewer.OuterPlane = &plane;
    viewer.TerrainLayerSet1 = scene.Find("TerrainLayerSet1");
    viewer.TerrainLayerSet2 = scene.Find("TerrainLayerSet2");
    // Borders and cart paths paint as the light sand layer around the shapes.
    viewer.BorderMat = assets::LayerCodeMaterials().Sand;
    const auto pathCode = assets::LayerCodeMaterials().Sand;
    // The material is captured by value, so the template stays usable after this function has
    // returned. The returned object belongs to the parent it was created under.
    viewer.PathTemplate = [pathCode](platform::SceneObject& parent) {
        platform::SceneObject& o = parent.CreateChild("Path");
        auto& r = o.AddComponent<platform::Renderer>();
        r.SharedMaterial = pathCode;
        r.CastShadows = false;
        return &o;
    };
    // One template for each variant; PlaceTrees draws from this list for each tree.
    for (int variant = 0; variant < assets::kTreeVariants; ++variant) {
        viewer.TreeTemplates.push_back(assets::TreeTemplate(variant));
    }
    viewer.FlagTemplate = assets::FlagTemplate();
    viewer.DistanceTemplate = assets::DistanceTemplate(assets::LabelFont());
    platform::Engine* e = &engine;
    viewer.MenuRequested = [e] { e->LoadSceneSingle("Menu"); };

    // The label fields take the scene objects that carry the text components, not the components
    // themselves.
    viewer.HoleNoLabel = &Text(root, "HoleNoLabel", {0.06f, 0.06f}, 1.3f).Owner();
    viewer.ElevationIntervalLabel = &Text(root, "ElevationIntervalLabel", {0.94f, 0.06f}).Owner();
    viewer.MessageLabel = &Text(root, "MessageLabel", {0.5f, 0.12f}, 0.7f).Owner();
    // The buttons share one parent object, so a single SetActive call can show or hide the whole
    // row.
    platform::SceneObject& controls = root.CreateChild("HoleSelectionUI");
    viewer.HoleSelectionUI = &controls;
    CourseTerrainLoader1* v = &viewer;
    BarButton(controls, "PrevHole", "< Prev", kBarAnchorY, [v] { v->PrevHoleButtonClick(); });
    BarButton(controls, "NextHole", "Next >", kBarAnchorY, [v] { v->NextHoleButtonClick(); });
    BarButton(controls, "ElevationMinus", "Elev -", kBarAnchorY,
              [v] { v->ElevationMinusButtonClick(); });
    BarButton(controls, "ElevationPlus", "Elev +", kBarAnchorY,
              [v] { v->ElevationPlusButtonClick(); });
    // The two toggle fields take the button's own object, which is also the one that carries the
    // caption.
    viewer.SourceToggleText = &BarButton(controls, "SourceToggle", "COURSE", kBarAnchorY, [v] {
                                   v->HeightSourceToggleClick();
                               }).Owner();
    viewer.ElevationToggleText =
        &BarButton(controls, "ElevationToggle", "WITH ELEVATION", kBarAnchorY, [v] {
             v->HandleElevationToggleClick();
         }).Owner();
    BarButton(controls, "Fly", "Fly", kBarAnchorY, [v] { v->FlyButtonClick(); });
    BarButton(controls, "Close", "Menu", kBarAnchorY, [v] { v->CloseButtonClick(); });
    // Attached to the root and not to the controls, so hiding the hole selection does not hide it
    // as well. It starts inactive.
    platform::SceneObject& loading = root.CreateChild("LoadingView");
    loading.AddComponent<platform::UiPanel>().Text = "Loading course...";
    loading.SetActive(false);
    viewer.LoadingView = &loading;
}

// Sets up the hole view's controller together with a tester that drives it. The buttons change the
// tester's preferences or call the tester, and look up the hole view's own singletons when
// clicked.
void BuildHarness(platform::Scene& scene, const DemoAppConfig& config, platform::Engine& engine) {
    platform::SceneObject& cameraObject = scene.CreateRoot("HarnessCamera");
    cameraObject.AddComponent<platform::Camera>();
    platform::SceneObject& entry = scene.CreateRoot("Hole3DViewController");
    auto& controller = entry.AddComponent<Hole3DViewController>();
    platform::SceneObject& root = scene.CreateRoot("Hole3DViewControllerTester");
    auto& tester = root.AddComponent<Hole3DViewControllerTester>();
    tester.AssetsPath = config.AssetsPath;
    tester.FolderName = std::string(kDemoCourseNames.front());
    // Either value is enough to count as encrypted. InstallDemoScenes applies the same test when
    // it picks this scene, so the two conditions have to stay alike.
    if (!config.EncryptedKey.empty() || !config.EncryptedIV.empty()) {
        // An encrypted course given on the command line: load it as a host would, at once.
        const std::filesystem::path course(config.Course);
        // A course of "courses/Pine" gives the path "courses" and the folder "Pine"; a bare "Pine"
        // gives "." and "Pine".
        tester.AssetsPath =
            course.has_parent_path() ? course.parent_path().string() : std::string(".");
        tester.FolderName = course.filename().string();
        tester.Preferences.EncryptedKey = config.EncryptedKey;
        tester.Preferences.EncryptedIV = config.EncryptedIV;
        // Without a given value the preference keeps its default.
        if (!config.IntegrityMac.empty()) tester.Preferences.IntegrityMAC = config.IntegrityMac;
        tester.LoadOnStart = true;
    }
    Hole3DViewControllerTester* t = &tester;
    // Gathers the load buttons so that the controller can treat them as one group. The bar buttons
    // further down are left out of it.
    std::vector<platform::ObjectRef> testItems;
    testItems.emplace_back(&Button(root, "Load", "Load", {0.5f, 0.3f}, [t] { t->Load(); }).Owner());
    // The count is fixed, so kDemoCourseNames must hold at least four names.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string name(kDemoCourseNames[i]);
        testItems.emplace_back(&Button(root, "LoadCourse" + SceneNameOf(name),
                                       "Load course: " + name,
                                       {0.5f, 0.38f + 0.07f * static_cast<float>(i)},
                                       [t, name] { t->LoadCourse(name); })
                                    .Owner());
    }
    // Must come after the loop, when the list is complete. The Unload button brings these items
    // back through ShowTestUI.
    controller.SetTestUIItems(testItems);
    platform::Engine* e = &engine;
    BarButton(root, "NextHole", "Next hole", kBarAnchorY, [t] { t->ShowHole(); });
    BarButton(
        root, "Unit", "Unit", kBarAnchorY,
        [t] {
            // Metres switch to yards, and anything else switches to metres. The preference is
            // changed first, so ChangeSettings already sees the new value. The state function
            // reads the same field, so the button needs no state of its own; the next three
            // toggles work alike.
            t->Preferences.DistanceUnit = t->Preferences.DistanceUnit == DistanceUnitType::Meter
                                              ? DistanceUnitType::Yard
                                              : DistanceUnitType::Meter;
            t->ChangeSettings();
        },
        [t] { return t->Preferences.DistanceUnit == DistanceUnitType::Meter; });
    BarButton(
        root, "Gps", "GPS", kBarAnchorY,
        [t] {
            t->Preferences.GPSEnabled = !t->Preferences.GPSEnabled;
            t->ChangeSettings();
        },
        [t] { return t->Preferences.GPSEnabled; });
    BarButton(
        root, "AutoZoom", "Auto zoom", kBarAnchorY,
        [t] {
            t->Preferences.AutoZoomEnabled = !t->Preferences.AutoZoomEnabled;
            t->ChangeSettings();
        },
        [t] { return t->Preferences.AutoZoomEnabled; });
    BarButton(
        root, "Layup", "Layup", kBarAnchorY,
        [t] {
            t->Preferences.LayupPlanningEnabled = !t->Preferences.LayupPlanningEnabled;
            t->ChangeSettings();
        },
        [t] { return t->Preferences.LayupPlanningEnabled; });
    // Applies the preferences as they stand, without changing any of them.
    BarButton(root, "ChangeSettings", "Settings", kBarAnchorY, [t] { t->ChangeSettings(); });
    BarButton(root, "Fly", "Fly", kBarAnchorY, [] {
        // The rig is looked up on each click instead of being captured, because it may not exist
        // yet or may have been replaced since. With no rig the click does nothing.
        if (MovementController* rig = MovementController::Instance()) rig->Fly();
    });
    BarButton(
        root, "InputMode", "Move/Turn", kBarAnchorY,
        [] {
            if (MovementController* rig = MovementController::Instance())
                rig->HandleInputModeToggle();
        },
        [] {
            const MovementController* rig = MovementController::Instance();
            // Without a rig the button shows as off.
            return rig != nullptr && rig->RotationModeSelected();
        });
    // The elevation-point diagnostic of the hole view.
    BarButton(root, "ElevationPoints", "Points", kBarAnchorY, [] {
        CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
        // Both the loader and its course can be absent. The conditional produces a temporary
        // pointer, and binding it to a const reference keeps it alive until the handler ends.
        const auto& course = loader ? loader->CourseShapeData() : nullptr;
        if (course && course->HeightPoints)
            loader->PlaceObjectsForPoints(*course->HeightPoints, course->BasePoint);
    });
    BarButton(root, "Unload", "Unload", kBarAnchorY, [t] {
        // The tester names the scene to unload. The controller is looked up only afterwards, and
        // the load buttons return if it is there.
        t->Unload(t->LoadedSceneIndex());
        if (Hole3DViewController* c = Hole3DViewController::Instance()) c->ShowTestUI(true);
    });
    BarButton(root, "Menu", "Menu", kBarAnchorY, [e] { e->LoadSceneSingle("Menu"); });
}

// Sets up the preview with its own camera, sun and terrain. Nothing is rendered while the scene is
// built; that waits for the Render button.
void BuildDelaunay(platform::Scene& scene, const DemoAppConfig& config,
                   const std::string& folderName, platform::Engine& engine) {
    platform::SceneObject& cameraObject = scene.CreateRoot("DelaunayCamera");
    auto& camera = cameraObject.AddComponent<platform::Camera>();
    camera.IsMain = true;
    camera.FarClip = 6000.0f;
    platform::SceneObject& sun = scene.CreateRoot("Sun");
    sun.AddComponent<platform::DirectionalLight>();
    sun.GetTransform().SetEulerAngles({40.0f, 330.0f, 0.0f});
    platform::Terrain& ground =
        assets::CreateTerrain(scene, "GroundTerrain", kHoleTerrainLayer, 257, 256);
    platform::SceneObject& root = scene.CreateRoot("DelaunayTerrain");
    auto& preview = root.AddComponent<DelaunayTerrain>();
    preview.FolderName = folderName;
    preview.DataPath = config.AssetsPath;
    // The component keeps the terrain's scene object, and the Render handler below reads it back
    // from there.
    preview.GroundTerrain = &ground.Owner();
    preview.chunkTemplate = assets::ChunkTemplate();
    preview.GreenMat = Lit("green", 0.35f, 0.75f, 0.3f);
    preview.FairwayMat = Lit("fairway", 0.42f, 0.68f, 0.28f);
    preview.BunkerMat = Lit("bunker", 0.9f, 0.84f, 0.62f);
    preview.TeeBoxMat = Lit("teebox", 0.38f, 0.72f, 0.32f);
    preview.WaterMat = Lit("water", 0.25f, 0.45f, 0.75f);
    preview.RoughMat = Lit("rough", 0.3f, 0.5f, 0.22f);
    for (int variant = 0; variant < assets::kTreeVariants; ++variant) {
        preview.TreeTemplates.push_back(assets::TreeTemplate(variant));
    }
    preview.FlagTemplate = assets::FlagTemplate();
    DelaunayTerrain* p = &preview;
    platform::SceneObject* cam = &cameraObject;
    BarButton(root, "Render", "Render", kBarAnchorY, [p, cam] {
        // Rendering comes first, so the camera is framed from the terrain's position and size as
        // they are afterwards.
        p->HandleRenderButtonClick();
        // Look at the preview from its south-west, above.
        if (platform::SceneObject* g = p->GroundTerrain.Get()) {
            const auto* t = g->GetComponent<platform::Terrain>();
            const platform::Vector3 corner = g->GetTransform().Position();
            // A terrain without data is framed as if it were 500 units on each side.
            const platform::Vector3 size = t && t->Data ? t->Data->Size : platform::Vector3(500.0f);
            // The terrain's position is its corner, so half the extent leads to the middle. The
            // height stays that of the corner.
            const platform::Vector3 center =
                corner + platform::Vector3(size.x * 0.5f, 0.0f, size.z * 0.5f);
            // The longer side sets the viewing distance. A terrain of 1000 by 600 gives a reach of
            // 1000, which puts the camera 450 above the centre and 350 back along both x and z.
            const float reach = std::max(size.x, size.z);
            cam->GetTransform().SetPosition(
                center + platform::Vector3(-0.35f * reach, 0.45f * reach, -0.35f * reach));
            // Must follow SetPosition, since the direction is computed from the camera's new
            // position.
            cam->GetTransform().SetRotation(
                platform::LookRotation(center - cam->GetTransform().Position()));
        }
    });
    platform::Engine* e = &engine;
    BarButton(root, "Menu", "Menu", kBarAnchorY, [e] { e->LoadSceneSingle("Menu"); });
    Text(root, "Folder", {0.5f, 0.06f}).Text = config.AssetsPath + "/" + folderName;
}

}  // namespace

// Registration comes before the load at the end, which looks its scene up by name. The builders
// run after this function may have returned, so they copy the config and the strings; the captured
// engine reference refers to the viewer's engine itself, not to the local name.
void InstallDemoScenes(Viewer& viewer, const DemoAppConfig& config) {
    platform::Engine& engine = viewer.GetEngine();
    // Gives the hole view scenes the numbers 2 to 5 and the names HoleView2 to HoleView5.
    for (int index = 2; index <= 5; ++index)
        viewer.RegisterHoleViewScene(index, "HoleView" + std::to_string(index));
    engine.RegisterScene(kMenuScene, "Menu", [config, &engine](platform::Scene& scene) {
        BuildMenu(scene, config, engine);
    });
    for (std::size_t i = 0; i < kDemoCourseNames.size(); ++i) {
        const std::string name(kDemoCourseNames[i]);
        // Courses take consecutive numbers from kFirstCourseScene upwards, so a longer course list
        // needs that many free numbers after it.
        engine.RegisterScene(kFirstCourseScene + static_cast<int>(i), SceneNameOf(name),
                             [config, name, &engine](platform::Scene& scene) {
                                 BuildCourseViewer(scene, config, config.DataPath, name, engine);
                             });
    }
    const std::filesystem::path course(config.Course);
    const std::string parent =
        course.has_parent_path() ? course.parent_path().string() : std::string(".");
    const std::string folder = course.filename().string();
    // Registered even when no course is configured. In that case the menu is the start scene, not
    // this one.
    engine.RegisterScene(kCourseFolderScene, "Course",
                         [config, parent, folder, &engine](platform::Scene& scene) {
                             BuildCourseViewer(scene, config, parent, folder, engine);
                         });
    engine.RegisterScene(kHarnessScene, "Harness", [config, &engine](platform::Scene& scene) {
        BuildHarness(scene, config, engine);
    });
    // Without a configured course the preview uses the first demo course.
    const std::string delaunayFolder =
        config.Course.empty() ? std::string(kDemoCourseNames.front()) : folder;
    engine.RegisterScene(kDelaunayScene, "Delaunay",
                         [config, delaunayFolder, &engine](platform::Scene& scene) {
                             BuildDelaunay(scene, config, delaunayFolder, engine);
                         });
    // Stays in force until the function returns, so the first scene is loaded within it.
    platform::Engine::Scope scope(engine);
    const bool encrypted = !config.EncryptedKey.empty() || !config.EncryptedIV.empty();
    // No course leads to the menu, even if a key was given. An encrypted course goes to the
    // harness, because BuildHarness passes the key material on while BuildCourseViewer does not.
    engine.LoadSceneSingle(config.Course.empty() ? "Menu" : encrypted ? "Harness" : "Course");
}

// These strings must match the names registered in InstallDemoScenes. The second entry is the
// configured course's scene, or the first demo course's when none is configured.
std::vector<std::string> DemoSceneNames(const DemoAppConfig& config) {
    return {"Menu",
            config.Course.empty() ? SceneNameOf(std::string(kDemoCourseNames.front())) : "Course",
            "Harness", "Delaunay"};
}

}  // namespace golfview::demo
