// Terrain figures: the height-map interpolation at resolution 513 from a 10 m grid over a
// 2 km x 1.5 km course, and one full layer paint (render, read-back, decode) on a 1024 x 1024
// render texture and splat map.
#include "coursedata/CourseShapeDataLoader.h"
#include "demo/CourseGenerator.h"
#include "holeview/SceneAssets.h"
#include "platform/engine/Engine.h"
#include "platform/render/GlRenderer.h"
#include "scene/CourseSceneDataLoader.h"
#include "terrain/TerrainHeightMap.h"
#include "terrain/TerrainTexturing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace {

using namespace golfview;
using platform::Vector3;

void BM_UpdateTerrainHeightMap(benchmark::State& state) {
    std::vector<platform::Vector2> vertices;
    std::vector<float> elevations;
    for (int n = 0; n <= 1500; n += 10) {
        for (int e = 0; e <= 2000; e += 10) {
            vertices.push_back({static_cast<float>(e), static_cast<float>(n)});
            elevations.push_back(40.0f + 6.0f * std::sin(e / 140.0f) + 4.0f * std::cos(n / 95.0f));
        }
    }
    platform::TerrainData data(513, 16, 7);
    for (auto _ : state) {
        terrain::UpdateTerrainHeightMap(vertices, elevations, data);
        benchmark::DoNotOptimize(data.Heights().data());
    }
    state.counters["samples"] = static_cast<double>(vertices.size());
}
BENCHMARK(BM_UpdateTerrainHeightMap)->Unit(benchmark::kMillisecond);

// A course analysed and a hole terrain shaped, with the GL renderer drawing the engine.
struct HoleRig {
    explicit HoleRig(int width, int height) : scope(engine) {
        std::string error;
        gl = platform::GlRenderer::CreateHeadless(width, height, error);
        if (!gl) throw std::runtime_error(error);
        const auto folder = std::filesystem::temp_directory_path() / "golfview-bench-terrain";
        std::filesystem::remove_all(folder);
        demo::CourseOptions options;
        options.ElevationPoints = 20000;
        demo::WriteCourse(folder.string(), options);
        engine.RegisterScene(0, "Bench", [](platform::Scene& scene) {
            scene.CreateRoot("shapes").AddComponent<CourseShapeDataLoader>();
            assets::ConfigureSceneLoader(
                scene.CreateRoot("scene").AddComponent<CourseSceneDataLoader>());
            assets::CreateTerrain(scene, "HoleTerrain", 11, 513, 1024);
            assets::CreateLayerCamera(scene, 1024);
        });
        engine.LoadEntryScene(0);
        engine.SetRenderHook([this] { gl->RenderCameras(engine); });
        course =
            CourseShapeDataLoader::Instance()->LoadCourseShapeData(folder.string(), "", "", true);
        scene = CourseSceneDataLoader::Instance()->LoadCourseSceneData(course);
        terrainComponent = engine.Find("HoleTerrain")->GetComponent<platform::Terrain>();
        terrain::UpdateTerrain(*course->HoleItems.at(1).HeightPoints, course->BasePoint,
                               terrainComponent->Owner(), *terrainComponent->Data, 0.0f);
        terrain::ApplyTerrainBaseTexture(*terrainComponent->Data, false);
    }
    void Paint() {
        scene->HoleItems.at(1).ShapesParent.Get()->SetActive(true);
        auto* info = engine.Find("TerrainLayerSet1")->GetComponent<TerrainLayerInfo>();
        info->StartRoutine(terrain::ApplyTextureForLayer(*terrainComponent, *info, 0, false));
        engine.Tick(1.0 / 60.0);
        scene->HoleItems.at(1).ShapesParent.Get()->SetActive(false);
    }

    std::unique_ptr<platform::GlRenderer> gl;
    platform::Engine engine;
    platform::Engine::Scope scope;
    std::shared_ptr<CourseShapeInfo> course;
    std::shared_ptr<CourseSceneInfo> scene;
    platform::Terrain* terrainComponent = nullptr;
};

void BM_ApplyTextureForLayer(benchmark::State& state) {
    HoleRig rig(64, 64);
    for (auto _ : state) rig.Paint();
}
BENCHMARK(BM_ApplyTextureForLayer)->Unit(benchmark::kMillisecond);

}  // namespace
