// Scene analysis of an 18-hole synthetic course (every hole), and the triangulator on a
// 5,000-vertex ring.
#include "coursedata/CourseShapeDataLoader.h"
#include "demo/CourseGenerator.h"
#include "platform/engine/Engine.h"
#include "platform/geometry/Triangulator.h"
#include "scene/CourseSceneDataLoader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

namespace {

using namespace golfview;

void BM_LoadCourseSceneData(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "golfview-bench-scene";
    std::filesystem::remove_all(folder);
    demo::CourseOptions options;
    options.ElevationPoints = 0;
    demo::WriteCourse(folder.string(), options);
    platform::Engine engine;
    platform::Engine::Scope scope(engine);
    engine.RegisterScene(0, "Bench", [](platform::Scene& scene) {
        // Both loaders are needed: the shape loader reads the course once, the scene loader
        // analyses it on each pass.
        scene.CreateRoot("shapes").AddComponent<CourseShapeDataLoader>();
        scene.CreateRoot("scene").AddComponent<CourseSceneDataLoader>();
    });
    engine.LoadEntryScene(0);
    // Read once, ahead of the loop, so that only the scene analysis is timed.
    const auto course =
        CourseShapeDataLoader::Instance()->LoadCourseShapeData(folder.string(), "", "", false);
    std::size_t paths = 0;
    for (auto _ : state) {
        auto scene = CourseSceneDataLoader::Instance()->LoadCourseSceneData(course);
        // Reset on each pass, so that the counter holds one analysis rather than the sum of all; a
        // hole without fairway path points adds 0.
        paths = 0;
        for (const auto& [n, hole] : scene->HoleItems)
            paths += hole.FairwayPathPoints ? hole.FairwayPathPoints->size() : 0;
        state.PauseTiming();
        // Each analysis builds its parents anew; clear them between runs.
        engine.Destroy(*scene->ShapesParent.Get());
        for (const auto& [n, hole] : scene->HoleItems) engine.Destroy(*hole.ShapesParent.Get());
        // Runs while the clock is stopped, so that this tick and the Destroy calls are not charged
        // to the analysis.
        engine.Tick(0.0);
        state.ResumeTiming();
    }
    state.counters["holes"] = static_cast<double>(course->HoleItems.size());
    state.counters["path_points"] = static_cast<double>(paths);
}
BENCHMARK(BM_LoadCourseSceneData)->Unit(benchmark::kMillisecond);

void BM_Triangulate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // The fixed seed keeps the ring the same from run to run, so that timings can be compared.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> jitter(-3.0f, 3.0f);
    std::vector<platform::Vector2> ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        // Even corners lie 97 to 103 from the centre and odd ones 37 to 43, a star whose every
        // second corner is reflex. The angle only grows, by 0.072 degrees a corner at n = 5,000,
        // so the ring does not cross itself.
        const float r = (i % 2 ? 40.0f : 100.0f) + jitter(random);
        ring.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
    }
    std::size_t triangles = 0;
    for (auto _ : state) {
        auto indices = platform::Triangulate(ring);
        // Three indices make a triangle; a simple ring of n corners splits into n - 2, which is
        // 4,998 for 5,000.
        triangles = indices.size() / 3;
        benchmark::DoNotOptimize(indices);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_Triangulate)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
