// The golfer's view's ground as the hole view builds it, drawn on the machine's OpenGL ES and
// looked at from chosen places: each surface must read apart from its neighbours, lateral water
// must be edged apart from other water, and the hole terrain must meet the course terrain without
// a seam.
#include "demo/CourseGenerator.h"
#include "geo/ProjectionHelper.h"
#include "holeview/CourseTerrainLoader.h"
#include "holeview/HoleViewScene.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Mesh.h"
#include "platform/render/GlRenderer.h"
#include "support/RecordingHost.h"
#include "terrain/TerrainReads.h"
#include "terrain/TerrainTexturing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace golfview {
namespace {

using platform::Vector3;

constexpr int kWidth = 640, kHeight = 480;
// The ground alone: the terrains and the ground beyond the course, which the test moves to a
// layer of its own (kOuterLayer); no tree, label or marker in front of the ground looked at.
constexpr int kOuterLayer = 13;
constexpr std::uint32_t kTerrains =
    (1u << kHoleTerrainLayer) | (1u << kCourseTerrainLayer) | (1u << kOuterLayer);
// The terrains and what lies on them (outlines, water edges); the rest is put away.
constexpr std::uint32_t kTerrainsAndLines = kTerrains | 1u;

std::string Text(const Vector3& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

class GolferGroundRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        gl = platform::GlRenderer::CreateHeadless(kWidth, kHeight, error);
        ASSERT_TRUE(gl) << "OpenGL ES: " << error;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder =
            (std::filesystem::path(::testing::TempDir()) /
             ("golfview-golfer-" + std::string(test->name()) + "-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(folder);
        // Holes 1 and 5 cross a pond each: water records 0 and 1.
        demo::CourseOptions options;
        options.Holes = 5;
        options.ElevationPoints = 4000;
        options.Seed = 3;
        demo::WriteCourse(folder, options);
    }
    void TearDown() override {
        scope.reset();
        viewer.reset();
        std::filesystem::remove_all(folder);
    }

    // Builds `hole` as a host would, in the golfer's view or not.
    void Load(int hole, bool golferView) {
        scope.reset();
        viewer.reset();
        ViewerConfig config;
        config.GolferView = golferView;
        config.TerrainFullDetail = true;
        viewer = std::make_unique<Viewer>(std::move(config), &host);
        scope = std::make_unique<platform::Engine::Scope>(viewer->GetEngine());
        viewer->GetEngine().SetRenderHook([this] { gl->RenderCameras(viewer->GetEngine()); });
        host.Calls.clear();
        viewer->Controller().Load3DView(
            nlohmann::json{{"FilesPath", folder}, {"HoleNumber", hole}}.dump());
        for (int frame = 0; frame < 900 && !Loaded(); ++frame) viewer->Tick(1.0 / 60.0);
        ASSERT_TRUE(Loaded());
        viewer->GetEngine().Find("OuterGround")->SetLayer(kOuterLayer);
    }
    bool Loaded() const {
        return std::find(host.Calls.begin(), host.Calls.end(), "orbelHoleLoaded()") !=
               host.Calls.end();
    }
    CourseTerrainLoader& Loader() { return *CourseTerrainLoader::Instance(); }
    const HoleSceneInfo& Hole() {
        return Loader().CourseSceneData()->HoleItems.at(Loader().HoleNumber());
    }
    platform::Terrain& HoleTerrain() { return *terrain::TerrainOf(Loader().HoleTerrain); }
    // A point on the hole terrain's ground.
    Vector3 Ground(Vector3 p) {
        p.y = terrain::GetTerrainHeight(p, Loader().HoleTerrain);
        return p;
    }
    float Weight(const Vector3& world, int layer) {
        const platform::TerrainData& data = *HoleTerrain().Data;
        const Vector3 corner = HoleTerrain().Owner().GetTransform().Position();
        const int a = data.AlphamapResolution();
        const int u =
            std::clamp(static_cast<int>((world.x - corner.x) / data.Size.x * a), 0, a - 1);
        const int v =
            std::clamp(static_cast<int>((world.z - corner.z) / data.Size.z * a), 0, a - 1);
        return data.Alpha(v, u, layer);
    }

    // Draws what `mask` lets through from `eye` looking at `at`.
    void Look(const Vector3& eye, const Vector3& at, std::uint32_t mask) {
        camera = platform::Camera::Main(viewer->GetEngine());
        ASSERT_NE(camera, nullptr);
        const Vector3 d = glm::normalize(at - eye);
        camera->FieldOfView = 50.0f;
        // The hole frame's lens clips what is nearer than its nearest ground: these looks are
        // close.
        camera->NearClip = 0.3f;
        camera->FarClip = 3000.0f;
        camera->CullingMask = mask;
        camera->Owner().GetTransform().SetPosition(eye);
        camera->Owner().GetTransform().SetEulerAngles(
            {glm::degrees(std::asin(-d.y)), glm::degrees(std::atan2(d.x, d.z)), 0.0f});
        gl->RenderCamera(viewer->GetEngine(), *camera);
        pixels = gl->ReadMainView();
    }
    // The picture's pixel at a screen point (y up from the bottom), or none off the picture.
    const std::uint8_t* Pixel(float x, float y) const {
        const int column = static_cast<int>(x), row = kHeight - 1 - static_cast<int>(y);
        if (column < 0 || column >= kWidth || row < 0 || row >= kHeight) return nullptr;
        return &pixels[(static_cast<std::size_t>(row) * kWidth + column) * 4];
    }
    // The mean colour of the 7 x 7 pixels round where a world point shows.
    Vector3 ColorAt(const Vector3& world) const {
        const auto screen = camera->WorldToScreenPoint(world, kWidth, kHeight);
        if (!screen) ADD_FAILURE() << "the point is behind the camera";
        Vector3 sum(0.0f);
        int n = 0;
        for (int dy = -3; screen && dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                if (const std::uint8_t* p = Pixel(screen->x + dx, screen->y + dy)) {
                    sum += Vector3(p[0], p[1], p[2]);
                    ++n;
                }
            }
        }
        if (n == 0) ADD_FAILURE() << "the point lies off the picture";
        return n > 0 ? sum / static_cast<float>(n) : sum;
    }

    std::unique_ptr<platform::GlRenderer> gl;
    std::string folder;
    testing::RecordingHost host;
    std::unique_ptr<Viewer> viewer;
    std::unique_ptr<platform::Engine::Scope> scope;
    platform::Camera* camera = nullptr;
    std::vector<std::uint8_t> pixels;
};

// From above, the green beside the end of the fairway, and the tee beside the rough round it.
TEST_F(GolferGroundRenderTest, TheGreenAndTheTeeStandApartFromTheGroundBesideThem) {
    Load(2, true);
    const HoleSceneInfo& hole = Hole();
    const Vector3 green = Ground(hole.GreenCenterPoints.front());
    // The fairway's last wholly mown point before the green.
    ASSERT_TRUE(hole.FairwayPathPoints && !hole.FairwayPathPoints->empty());
    std::optional<Vector3> fairway;
    for (const Vector3& p : *hole.FairwayPathPoints) {
        if (Weight(p, terrain::SplatMapIndexFairway) > 0.99f && glm::distance(p, green) > 25.0f)
            fairway = Ground(p);
    }
    ASSERT_TRUE(fairway);
    const Vector3 middle = (green + *fairway) * 0.5f;
    Look(middle + Vector3(0.0f, 70.0f, -30.0f), middle, kTerrains);
    EXPECT_GT(glm::distance(ColorAt(green), ColorAt(*fairway)), 40.0f)
        << "green " << Text(ColorAt(green)) << ", fairway " << Text(ColorAt(*fairway));

    // The demo's tee boxes are 12 m by 20 m: a plate standing over the ground 3 m off each side
    // (their mean, so that a slope does not count), in a colour of its own against the rough
    // 8 m beside it.
    const Vector3 tee = Ground(hole.TeeCenterPoint);
    float around = 0.0f;
    for (const Vector3 off :
         {Vector3(9, 0, 0), Vector3(-9, 0, 0), Vector3(0, 0, 13), Vector3(0, 0, -13)})
        around += Ground(hole.TeeCenterPoint + off).y / 4.0f;
    EXPECT_GT(tee.y, around + 0.2f) << "the tee box is a plate above the ground";
    const Vector3 beside = Ground(hole.TeeCenterPoint + Vector3(14.0f, 0.0f, 0.0f));
    Look(tee + Vector3(0.0f, 30.0f, -25.0f), tee, kTerrains);
    EXPECT_GT(glm::distance(ColorAt(tee), ColorAt(beside)), 40.0f)
        << "tee " << Text(ColorAt(tee)) << ", beside " << Text(ColorAt(beside));
}

// Hole 1's pond is water record 0: edged in yellow, unless the course's facts call it lateral.
TEST_F(GolferGroundRenderTest, LateralWaterIsEdgedInRedOtherWaterInYellow) {
    auto edgeColors = [&] {
        const CourseShapeInfo& shapes = *Loader().CourseShapeData();
        EXPECT_TRUE(shapes.WaterShapeRecords && shapes.WaterShapeRecords->size() >= 2);
        const ShapeFileRecord& pond = *shapes.WaterShapeRecords->front();
        std::vector<Vector3> ring;
        Vector3 center(0.0f);
        for (const ShapePoint& q : pond.Parts.front().Points) {
            const platform::Vector2 en = ProjectionHelper::ConvertTo(
                q.x - shapes.BasePoint.x, q.y - shapes.BasePoint.y, shapes.BasePoint);
            ring.push_back(Ground({en.x, 0.0f, en.y}) + Vector3(0.0f, 0.12f, 0.0f));
            center += ring.back() / static_cast<float>(pond.Parts.front().Points.size());
        }
        Look(center + Vector3(0.0f, 55.0f, -15.0f), center, kTerrainsAndLines);
        // Where the ribbon shows: most points of the ring, whatever lies across a few.
        int red = 0, yellow = 0;
        for (const Vector3& p : ring) {
            const auto screen = camera->WorldToScreenPoint(p, kWidth, kHeight);
            const std::uint8_t* c = screen ? Pixel(screen->x, screen->y) : nullptr;
            if (c == nullptr) continue;
            red += c[0] > 120 && c[0] > c[1] + 60 && c[0] > c[2] + 60;
            yellow += c[0] > 120 && c[1] > 100 && c[1] > c[2] + 60 && c[0] < c[1] + 60;
        }
        return std::pair{red, yellow};
    };
    Load(1, true);
    const int points = static_cast<int>(
        Loader().CourseShapeData()->WaterShapeRecords->front()->Parts.front().Points.size());
    const auto [redPlain, yellowPlain] = edgeColors();
    EXPECT_GT(yellowPlain, points * 2 / 3);
    EXPECT_EQ(redPlain, 0);

    std::ofstream(std::filesystem::path(folder) / "course.json")
        << R"({"version": 1, "holes": [], "lateralWater": [0]})";
    Load(1, true);
    EXPECT_EQ(Loader().CourseShapeData()->LateralWater, std::set<std::size_t>{0});
    const auto [redLateral, yellowLateral] = edgeColors();
    // The scorecard's reader shares the file, and finds its card there.
    EXPECT_TRUE(Loader().Card);
    EXPECT_GT(redLateral, points * 2 / 3);
    EXPECT_EQ(yellowLateral, 0);
}

// Cart paths and bridges belong to the course and lie on its measured ground: where they cross
// the hole terrain, which the golfer's view raises, they must stand above it still.
TEST_F(GolferGroundRenderTest, PathsAndBridgesStayAboveTheHoleTerrain) {
    Load(1, true);
    const platform::Terrain& hole = HoleTerrain();
    const Vector3 corner = hole.Owner().GetTransform().Position();
    const Vector3 size = hole.Data->Size;
    int over = 0, below = 0;
    std::string first;
    for (const auto& child : Loader().Owner().Children()) {
        if (child->Name() != "Path" && child->Name() != "Bridge") continue;
        const auto* renderer = child->GetComponent<platform::Renderer>();
        ASSERT_TRUE(renderer && renderer->SharedMesh);
        for (const Vector3& p : renderer->SharedMesh->Positions) {
            const Vector3 local = p - corner;
            if (local.x < 0 || local.z < 0 || local.x > size.x || local.z > size.z) continue;
            ++over;
            const float ground =
                corner.y + hole.Data->GetInterpolatedHeight(local.x / size.x, local.z / size.z);
            if (p.y > ground + 0.05f) continue;
            if (below++ == 0) first = child->Name() + " at " + Text(p);
        }
    }
    EXPECT_EQ(below, 0) << "the first: " << first;
    EXPECT_GT(over, 20) << "hole 1 has a path beside it and a bridge over its pond";
}

// Looking along the hole terrain's east edge, where the course terrain goes on: the ground on
// either side of the edge is the same, on rolling ground and on flat ground (as a course mapped
// without heights has), where the course terrain once lay under the ground beyond the course.
TEST_F(GolferGroundRenderTest, TheHoleTerrainMeetsTheCourseTerrainWithoutASeam) {
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "rolling");
        if (flat) {
            const std::filesystem::path file =
                std::filesystem::path(folder) / "elevation_data.json";
            nlohmann::json points = nlohmann::json::parse(std::ifstream(file));
            for (auto& point : points["coordinates"]) point[2] = 0.0;
            std::ofstream(file) << points.dump();
        }
        Load(2, true);
        const Vector3 corner = HoleTerrain().Owner().GetTransform().Position();
        const Vector3 size = HoleTerrain().Data->Size;
        const float east = corner.x + size.x;
        const float middle = corner.z + size.z * 0.5f;
        auto edge = [&](float north) { return Ground({east - 0.01f, 0.0f, north}); };
        Look(edge(middle - 90.0f) + Vector3(0.0f, 30.0f, 0.0f), edge(middle), kTerrains);
        // Along 100 m of the edge, eight pixels each side from three off it: the grain of the
        // grass differs from pixel to pixel, a seam the same way all along.
        Vector3 step(0.0f), worst(0.0f);
        int rows = 0;
        for (float north = middle - 40.0f; north <= middle + 60.0f; north += 2.0f) {
            const auto at = camera->WorldToScreenPoint(edge(north), kWidth, kHeight);
            ASSERT_TRUE(at);
            Vector3 row(0.0f);
            for (int dx = 3; dx < 11; ++dx) {
                const std::uint8_t* w = Pixel(at->x - static_cast<float>(dx), at->y);
                const std::uint8_t* e = Pixel(at->x + static_cast<float>(dx), at->y);
                ASSERT_TRUE(w && e);
                row += (Vector3(w[0], w[1], w[2]) - Vector3(e[0], e[1], e[2])) / 8.0f;
            }
            step += row;
            worst = glm::max(worst, glm::abs(row));
            ++rows;
        }
        step /= static_cast<float>(rows);
        EXPECT_LT(glm::length(step), 1.5f) << Text(step);
        EXPECT_LT(std::max({worst.r, worst.g, worst.b}), 8.0f) << Text(worst);
    }
}

}  // namespace
}  // namespace golfview
