// Real renders on the machine's OpenGL ES (llvmpipe without a GPU): the layer camera's picture
// of a synthetic hole decoded into the splat map, and the painted hole seen from behind the tee.
#include "coursedata/CourseShapeDataLoader.h"
#include "demo/CourseGenerator.h"
#include "geo/ProjectionHelper.h"
#include "holeview/SceneAssets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Light.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/SdfFont.h"
#include "platform/ui/Ui.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"
#include "support/ShapeBytes.h"
#include "terrain/LineShapes.h"
#include "terrain/TerrainHeightMap.h"
#include "terrain/TerrainTexturing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace golfview::terrain {
namespace {

using platform::Vector3;

class LayerRenderTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(folder); }

    void SetUp() override {
        std::string error;
        gl = platform::GlRenderer::CreateHeadless(640, 360, error);
        ASSERT_TRUE(gl) << "OpenGL ES: " << error;
        // Tests run in parallel: each its own course folder.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder =
            (std::filesystem::path(::testing::TempDir()) /
             ("golfview-render-" + std::string(test->name()) + "-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(folder);
        demo::CourseOptions options;
        options.Holes = 2;
        options.ElevationPoints = 3000;
        options.Seed = 5;
        demo::WriteCourse(folder, options);

        engine.RegisterScene(0, "Render", [](platform::Scene& entry) {
            entry.CreateRoot("shapes").AddComponent<CourseShapeDataLoader>();
            assets::ConfigureSceneLoader(
                entry.CreateRoot("scene").AddComponent<CourseSceneDataLoader>());
            assets::CreateTerrain(entry, "HoleTerrain", 11, 129, 256);
            assets::CreateLayerCamera(entry, 512);
        });
        engine.LoadEntryScene(0);
        engine.SetRenderHook([this] { gl->RenderCameras(engine); });
        course = CourseShapeDataLoader::Instance()->LoadCourseShapeData(folder, "", "", true);
        ASSERT_TRUE(course);
        scene = CourseSceneDataLoader::Instance()->LoadCourseSceneData(course);
        ASSERT_TRUE(scene);
    }

    float Weight(const Vector3& world, int layer) {
        const auto& data = *terrain->Data;
        const Vector3 corner = terrain->Owner().GetTransform().Position();
        const int a = data.AlphamapResolution();
        const int u =
            std::clamp(static_cast<int>((world.x - corner.x) / data.Size.x * a), 0, a - 1);
        const int v =
            std::clamp(static_cast<int>((world.z - corner.z) / data.Size.z * a), 0, a - 1);
        return data.Alpha(v, u, layer);
    }

    void PaintHole(int number) {
        terrain = engine.Find("HoleTerrain")->GetComponent<platform::Terrain>();
        UpdateTerrain(*course->HoleItems.at(number).HeightPoints, course->BasePoint,
                      terrain->Owner(), *terrain->Data, 0.0f);
        ApplyTerrainBaseTexture(*terrain->Data, false);
        const HoleSceneInfo& hole = scene->HoleItems.at(number);
        hole.ShapesParent.Get()->SetActive(true);
        auto* info = engine.Find("TerrainLayerSet1")->GetComponent<TerrainLayerInfo>();
        handle = info->StartRoutine(ApplyTextureForLayer(*terrain, *info, 0, false));
        engine.Tick(1.0 / 60.0);
        hole.ShapesParent.Get()->SetActive(false);
    }

    std::unique_ptr<platform::GlRenderer> gl;
    platform::Engine engine;
    platform::Engine::Scope scope{engine};
    std::string folder;
    std::shared_ptr<CourseShapeInfo> course;
    std::shared_ptr<CourseSceneInfo> scene;
    platform::Terrain* terrain = nullptr;
    platform::RoutineHandle handle;
};

TEST_F(LayerRenderTest, TheLayerCamerasPictureDecodesIntoTheSplatMap) {
    auto* info = engine.Find("TerrainLayerSet1")->GetComponent<TerrainLayerInfo>();
    // The picture is freed once decoded, unless kept to look at; the framebuffer it was drawn
    // in (8 MB at a real splat resolution) lasts to the frame after the paint, no longer.
    PaintHole(1);
    EXPECT_EQ(gl->PaintTargets(), 1);
    engine.Tick(1.0 / 60.0);
    EXPECT_TRUE(info->RenderTexture->Pixels.empty());
    EXPECT_EQ(gl->PaintTargets(), 0);
    info->KeepPicture = true;
    PaintHole(1);
    EXPECT_FALSE(engine.IsRoutineRunning(handle));
    EXPECT_FALSE(engine.Find("LayerCamera")->GetComponent<platform::Camera>()->Enabled());
    const HoleSceneInfo& hole = scene->HoleItems.at(1);
    ASSERT_TRUE(hole.FairwayPathPoints && hole.FairwayPathPoints->size() > 20);
    const Vector3 fairway = (*hole.FairwayPathPoints)[hole.FairwayPathPoints->size() / 3];
    EXPECT_GT(Weight(fairway, SplatMapIndexFairway), 0.95f);
    EXPECT_GT(Weight(hole.GreenCenterPoints.front(), SplatMapIndexGreen), 0.95f);
    ASSERT_TRUE(hole.BunkerBounds && !hole.BunkerBounds->empty());
    EXPECT_GT(Weight(hole.BunkerBounds->back().Center, SplatMapIndexBunker), 0.95f);
    EXPECT_GT(Weight(hole.TeeCenterPoint, SplatMapIndexTeebox), 0.95f);
    // The layer camera's own picture, as a PNG to look at.
    std::string error;
    EXPECT_TRUE(platform::GlRenderer::WritePng(
        *info->RenderTexture,
        (std::filesystem::path(::testing::TempDir()) / "golfview-layers.png").string(), true,
        error))
        << error;
    // The south-west corner of the hole's box lies outside every layer.
    EXPECT_EQ(
        Weight(terrain->Owner().GetTransform().Position() + Vector3(1, 0, 1), SplatMapIndexRough),
        1.0f);
}

// A water ring that crosses itself (a bow tie, as a ditch mapped out and back leaves) paints
// water in its even-odd area only: ear clipping once filled the hull between its wings.
TEST_F(LayerRenderTest, ASelfCrossingWaterRingPaintsItsEvenOddAreaOnly) {
    const auto& box = *course->HoleItems.at(1).HoleShape->Records.front();
    const double w = box.XMax - box.XMin, h = box.YMax - box.YMin;
    // Low in the hole's south-west, in the rough: the corners joined across, so that its wings
    // lie west and east of the crossing.
    const double x0 = box.XMin + 0.12 * w, x1 = box.XMin + 0.30 * w;
    const double y0 = box.YMin + 0.12 * h, y1 = box.YMin + 0.30 * h;
    testing::ShapeBytes water(5, x0, y0, x1, y1);
    water.Polygon(1, {0}, {{x0, y0}, {x1, y1}, {x1, y0}, {x0, y1}, {x0, y0}});
    auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream((std::filesystem::path(folder) / name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    };
    write("water.shp", water.Stream().Data);
    write("water.dbf", testing::HoleTable({"0"}).Data);
    // The course again, its old layer meshes gone first.
    engine.Destroy(*scene->ShapesParent.Get());
    for (const auto& [n, item] : scene->HoleItems) engine.Destroy(*item.ShapesParent.Get());
    engine.Tick(0.0);
    course = CourseShapeDataLoader::Instance()->LoadCourseShapeData(folder, "", "", true);
    ASSERT_TRUE(course);
    scene = CourseSceneDataLoader::Instance()->LoadCourseSceneData(course);
    ASSERT_TRUE(scene);
    scene->ShapesParent.Get()->SetActive(true);
    PaintHole(1);
    auto at = [&](double fx, double fy) {
        return ProjectionHelper::GroundPosition({x0 + fx * (x1 - x0), y0 + fy * (y1 - y0), 0.0},
                                                course->BasePoint);
    };
    // Inside the wings (west and east of the crossing) and between them (south and north).
    for (const auto& [fx, fy] : {std::pair{0.15, 0.5}, std::pair{0.85, 0.5}}) {
        EXPECT_GT(Weight(at(fx, fy), SplatMapIndexWater), 0.95f) << fx << ", " << fy;
    }
    for (const auto& [fx, fy] : {std::pair{0.5, 0.15}, std::pair{0.5, 0.85}}) {
        EXPECT_EQ(Weight(at(fx, fy), SplatMapIndexWater), 0.0f) << fx << ", " << fy;
    }
}

TEST_F(LayerRenderTest, ThePaintedHoleFromBehindTheTee) {
    PaintHole(1);
    const HoleSceneInfo& hole = scene->HoleItems.at(1);
    // Trees 0.5 m sunk into the ground, and the flag on the green.
    platform::SceneObject& props = engine.GetScene(0)->CreateRoot("Props");
    const Vector3 corner = terrain->Owner().GetTransform().Position();
    ASSERT_TRUE(hole.TreePoints && hole.TreePoints->size() > 10);
    int variant = 0;
    for (const Vector3& p : *hole.TreePoints) {
        platform::SceneObject* tree = platform::Instantiate(assets::TreeTemplate(variant++), props);
        tree->GetTransform().SetPosition(
            {p.x, GetTerrainHeight(p, corner, *terrain->Data) - 0.5f, p.z});
        tree->GetTransform().SetLocalEulerAngles({0.0f, 37.0f * static_cast<float>(variant), 0.0f});
    }
    const Vector3 pin = hole.GreenCenterPoints.front();
    platform::Instantiate(assets::FlagTemplate(), props)
        ->GetTransform()
        .SetPosition({pin.x, GetTerrainHeight(pin, corner, *terrain->Data), pin.z});
    // Distance labels at the green's front and back and at the bunkers, turned to the camera.
    const auto font = platform::SdfFont::BuiltIn();
    ASSERT_TRUE(font);
    std::vector<SceneLabel*> labels;
    const auto [front, back] = CourseSceneDataLoader::GetGreenFrontBackPoints(
        pin, course->HoleItems.at(1).GreenShapeRecords->front().get(), hole.TeeCenterPoint,
        course->BasePoint);
    ASSERT_TRUE(front && back);
    std::vector<Vector3> spots = {*front, *back};
    for (const Vector3& p : *hole.BunkerFrontPoints) spots.push_back(p);
    for (const Vector3& p : spots) {
        auto* label = platform::Instantiate(assets::DistanceTemplate(font), props)
                          ->GetComponent<SceneLabel>();
        label->Owner().GetTransform().SetPosition(
            {p.x, GetTerrainHeight(p, corner, *terrain->Data), p.z});
        label->SetText(
            std::to_string(static_cast<int>(glm::distance(p, hole.TeeCenterPoint) * 1.09361f)) +
            "y");
        labels.push_back(label);
    }
    // Outlines of the hole's fairway, green and teebox, and the course's cart paths.
    const TerrainRef holeGround{terrain->Data.get(), corner};
    const HoleShapeInfo& shapes = course->HoleItems.at(1);
    CreateLineShape(*shapes.FairwayShapeRecords, course->BasePoint, 0.6f, assets::BorderTemplate(),
                    true, 0.2f, holeGround, props);
    CreateLineShape(*shapes.GreenShapeRecords, course->BasePoint, 0.3f, assets::BorderTemplate(),
                    true, 0.1f, holeGround, props);
    CreateLineShape(*shapes.TeeboxShapeRecords, course->BasePoint, 0.5f, assets::BorderTemplate(),
                    true, 0.1f, holeGround, props);
    CreateLineShape(*course->PathShapeRecords, course->BasePoint, 0.6f, assets::PathTemplate(),
                    false, 0.2f, holeGround, props);
    platform::SceneObject& sun = engine.GetScene(0)->CreateRoot("Sun");
    sun.AddComponent<platform::DirectionalLight>();
    sun.GetTransform().SetEulerAngles({40.0f, 120.0f, 0.0f});
    platform::SceneObject& eye = engine.GetScene(0)->CreateRoot("MainCamera");
    auto& camera = eye.AddComponent<platform::Camera>();
    camera.CullingMask = ~((1u << 9) | (1u << 10));
    camera.FarClip = 2000.0f;
    const Vector3 tee = hole.TeeCenterPoint;
    const Vector3 green = hole.GreenCenterPoints.front();
    const Vector3 towards = glm::normalize(Vector3(green.x - tee.x, 0, green.z - tee.z));
    const float ground =
        GetTerrainHeight(tee, terrain->Owner().GetTransform().Position(), *terrain->Data);
    eye.GetTransform().SetPosition(Vector3(tee.x, ground + 30.0f, tee.z) - towards * 45.0f);
    const float yaw = glm::degrees(std::atan2(towards.x, towards.z));
    eye.GetTransform().SetEulerAngles({14.0f, yaw, 0.0f});
    for (SceneLabel* label : labels)
        label->CameraFacingTransform.Get()->GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
    // The on-screen parts: the hole number and the distance to the green centre.
    platform::SceneObject& ui = engine.GetScene(0)->CreateRoot("Ui");
    auto& holeNumber = ui.CreateChild("HoleNoLabel").AddComponent<platform::UiText>();
    holeNumber.Text = "Hole 1";
    holeNumber.Anchor = {0.08f, 0.07f};
    auto& target = ui.CreateChild("TargetDistance").AddComponent<platform::UiText>();
    target.Text = "412y";
    target.Scale = 1.6f;
    gl->DrawUi(engine);  // windows that fit their content take their size on the first frame
    gl->RenderCamera(engine, camera);
    gl->DrawUi(engine);
    const auto pixels = gl->ReadMainView();
    const std::string png =
        (std::filesystem::path(::testing::TempDir()) / "golfview-hole1.png").string();
    std::string error;
    EXPECT_TRUE(gl->WritePng(png, true, error)) << error;
    auto at = [&](int x, int y) {
        return &pixels[(static_cast<std::size_t>(y) * gl->Width() + x) * 4];
    };
    // Sky at the top, blue above green; grass in the lower middle, green above red and blue.
    const std::uint8_t* sky = at(gl->Width() - 5, 5);
    EXPECT_GT(sky[2], sky[1]);
    EXPECT_GT(sky[2], 150);
    const std::uint8_t* grass = at(gl->Width() / 2, gl->Height() * 3 / 4);
    EXPECT_GT(grass[1], grass[0]);
    EXPECT_GT(grass[1], grass[2]);
    // Sky, terrain, one instanced draw per tree model part and flag part, two per label.
    // Every ribbon has its own mesh, so it is a draw of its own.
    EXPECT_LE(gl->DrawCalls(), 45 + 2 * static_cast<int>(labels.size()));
}

}  // namespace
}  // namespace golfview::terrain

namespace golfview::terrain {
namespace {

TEST_F(LayerRenderTest, OnScreenButtonsRunTheirActionOnRelease) {
    int clicks = 0;
    auto& button = engine.GetScene(0)->CreateRoot("Next").AddComponent<platform::UiButton>();
    button.Label = "Next hole";
    button.Anchor = {0.5f, 0.9f};
    button.OnClick = [&clicks] { ++clicks; };
    const platform::Vector2 center{0.5f * static_cast<float>(gl->Width()),
                                   0.9f * static_cast<float>(gl->Height())};
    gl->SetPointer(center, false);
    gl->DrawUi(engine);  // the button appears, then takes its size
    gl->DrawUi(engine);
    gl->SetPointer(center, true);
    gl->DrawUi(engine);
    EXPECT_EQ(clicks, 0);
    gl->SetPointer(center, false);
    gl->DrawUi(engine);
    EXPECT_EQ(clicks, 1);
    // A press elsewhere does nothing; a hidden button cannot be pressed.
    gl->SetPointer({5, 5}, true);
    gl->DrawUi(engine);
    gl->SetPointer({5, 5}, false);
    gl->DrawUi(engine);
    button.Owner().SetActive(false);
    gl->SetPointer(center, true);
    gl->DrawUi(engine);
    gl->SetPointer(center, false);
    gl->DrawUi(engine);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace golfview::terrain
