// The stages of a terrain build, each alone: the height map from a 10 m grid over a 2 km x 1.5 km
// course (at the hole's 513 and the course's 1025 samples a side), the base texture and the
// decode of a layer picture into a 1024 x 1024 splat map (and the golfer's view's steps after it),
// the chunks the renderer draws, the cart-path ribbons, and one full layer paint (render,
// read-back, decode).
#include "coursedata/CourseShapeDataLoader.h"
#include "demo/CourseGenerator.h"
#include "holeview/SceneAssets.h"
#include "platform/engine/Engine.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/TerrainChunks.h"
#include "scene/CourseSceneDataLoader.h"
#include "terrain/GolferGround.h"
#include "terrain/LineShapes.h"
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
    platform::TerrainData data(static_cast<int>(state.range(0)), 16, 7);
    for (auto _ : state) {
        terrain::UpdateTerrainHeightMap(vertices, elevations, data);
        benchmark::DoNotOptimize(data.Heights().data());
    }
    state.counters["samples"] = static_cast<double>(vertices.size());
}
BENCHMARK(BM_UpdateTerrainHeightMap)->Arg(513)->Arg(1025)->Unit(benchmark::kMillisecond);

// Rolling ground of `res` samples a side over 2 km.
platform::TerrainData RollingTerrain(int res) {
    platform::TerrainData data(res, 1024, 7);
    data.Size = {2000.0f, 80.0f, 2000.0f};
    std::vector<float> heights(static_cast<std::size_t>(res) * res);
    for (int r = 0; r < res; ++r) {
        for (int c = 0; c < res; ++c) {
            heights[static_cast<std::size_t>(r) * res + c] =
                0.5f + 0.2f * std::sin(c * 0.01f) * std::cos(r * 0.013f);
        }
    }
    data.SetHeights(std::move(heights));
    return data;
}

void BM_TerrainBaseTexture(benchmark::State& state) {
    platform::TerrainData data(513, 1024, 7);
    for (auto _ : state) {
        terrain::ApplyTerrainBaseTexture(data, false);
        // A texel read as the build's next readers read it: the map stays as the paint keeps it.
        benchmark::DoNotOptimize(data.SplatUnion(0, 1));
    }
}
BENCHMARK(BM_TerrainBaseTexture)->Unit(benchmark::kMillisecond);

// A layer picture of stripes of every colour code, decoded into the splat map.
void BM_SplatDecode(benchmark::State& state) {
    platform::TerrainData data(513, 1024, 7);
    data.Size = {600.0f, 50.0f, 500.0f};
    platform::RenderTexture picture{1024, 1024, {}};
    const std::uint8_t codes[][3] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},    {0, 0, 255},
                                     {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
    for (int y = 0; y < 1024; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const auto* code = codes[(x / 37 + y / 53) % 7];
            picture.Pixels.insert(picture.Pixels.end(), {code[0], code[1], code[2], 255});
        }
    }
    for (auto _ : state) {
        terrain::ApplyTerrainBaseTexture(data, false);
        terrain::ApplyTerrainTexture(data, &picture, 0, false);
        benchmark::DoNotOptimize(data.SplatUnion(0, 1));
    }
}
BENCHMARK(BM_SplatDecode)->Unit(benchmark::kMillisecond);

// The golfer's view's steps of a hole build round the decode of such a picture (to set against
// BM_SplatDecode): its border laid on a course terrain, first cut and bunker collars painted,
// bunkers dished.
void BM_GolferGround(benchmark::State& state) {
    platform::TerrainData data(513, 1024, 8);
    data.Size = {600.0f, 50.0f, 500.0f};
    const platform::TerrainData course = RollingTerrain(1025);
    platform::RenderTexture picture{1024, 1024, {}};
    const std::uint8_t codes[][3] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int y = 0; y < 1024; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const auto* code = codes[(x / 61 + y / 89) % 5];
            picture.Pixels.insert(picture.Pixels.end(), {code[0], code[1], code[2], 255});
        }
    }
    for (auto _ : state) {
        data.SetHeights(std::vector<float>(513 * 513, 0.5f));
        terrain::FitToCourseGround(data, {700.0f, 0.0f, 700.0f}, {&course, {0, -0.2f, 0}});
        terrain::ApplyTerrainBaseTexture(data, false);
        terrain::ApplyTerrainTexture(data, &picture, 0, false);
        terrain::PaintFirstCut(data);
        terrain::DishBunkers(data);
        benchmark::DoNotOptimize(data.SplatUnion(0, 1));
    }
}
BENCHMARK(BM_GolferGround)->Unit(benchmark::kMillisecond);

// The chunks of a terrain: bounds, level errors, vertices and skirts.
void BM_TerrainChunks(benchmark::State& state) {
    const platform::TerrainData data = RollingTerrain(static_cast<int>(state.range(0)));
    const int side = platform::lod::ChunksPerSide(data.HeightmapResolution());
    std::vector<platform::lod::Vertex> vertices(static_cast<std::size_t>(side) * side *
                                                platform::lod::kChunkVertices);
    for (auto _ : state) {
        auto grid = platform::lod::BuildChunks(data, vertices.data());
        benchmark::DoNotOptimize(grid.Chunks.data());
    }
    state.counters["chunks"] = static_cast<double>(side) * side;
}
BENCHMARK(BM_TerrainChunks)->Arg(513)->Arg(1025)->Unit(benchmark::kMillisecond);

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
        engine.RegisterScene(0, "Bench", [](platform::Scene& entry) {
            entry.CreateRoot("shapes").AddComponent<CourseShapeDataLoader>();
            assets::ConfigureSceneLoader(
                entry.CreateRoot("scene").AddComponent<CourseSceneDataLoader>());
            assets::CreateTerrain(entry, "HoleTerrain", 11, 513, 1024);
            assets::CreateLayerCamera(entry, 1024);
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

// The cart paths of the course as ribbons over the hole terrain.
void BM_PathRibbons(benchmark::State& state) {
    HoleRig rig(64, 64);
    const terrain::TerrainRef ground{rig.terrainComponent->Data.get(),
                                     rig.terrainComponent->Owner().GetTransform().Position()};
    platform::SceneObject& parent = rig.engine.GetScene(0)->CreateRoot("Paths");
    std::size_t made = 0;
    for (auto _ : state) {
        const auto ribbons = terrain::CreateLineShape(
            rig.course->PathShapeRecords.value_or(RecordList{}), rig.course->BasePoint, 0.6f,
            [](platform::SceneObject& p) { return &p.CreateChild("Path"); }, false, 0.2f, ground,
            parent);
        made = ribbons.size();
        state.PauseTiming();
        for (platform::SceneObject* o : ribbons) rig.engine.Destroy(*o);
        rig.engine.Tick(0.0);
        state.ResumeTiming();
    }
    state.counters["ribbons"] = static_cast<double>(made);
}
BENCHMARK(BM_PathRibbons)->Unit(benchmark::kMillisecond);

void BM_ApplyTextureForLayer(benchmark::State& state) {
    HoleRig rig(64, 64);
    for (auto _ : state) rig.Paint();
}
BENCHMARK(BM_ApplyTextureForLayer)->Unit(benchmark::kMillisecond);

}  // namespace
