// The lifecycle stress run at its long size, and resident memory over 100 load/unload cycles of
// the benchmarks' encrypted course through the host path, drawn headless.
#include "../tests/support/StressCourses.h"
#include "BenchCourse.h"
#include "demo/LifecycleStress.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/base/Log.h"
#include "platform/engine/HostBridge.h"
#include "platform/render/GlRenderer.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

using namespace golfview;

// Takes the second field of statm, the resident pages, and turns it into MiB: 25,600 pages of
// 4,096 bytes are 100. If the file cannot be read the result is 0, which the growth figure below
// guards against.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

void BM_LifecycleStress(benchmark::State& state) {
    const std::string root =
        (std::filesystem::temp_directory_path() / "golfview-bench-stress").string();
    std::filesystem::remove_all(root);
    // Made before the loop, so that writing the courses is not timed.
    const demo::StressCourses courses = testing::MakeStressCourses(root);
    long long failures = 0, steps = 0, builds = 0;
    for (auto _ : state) {
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            // The twelve seeds run from 7919 to 95028 and are the same on every run.
            const demo::StressResult result = demo::RunLifecycleStress(courses, seed * 7919, 1000);
            // Marks the benchmark as failed but does not leave the seed loop, so the remaining
            // seeds still run.
            for (const std::string& failure : result.Failures) state.SkipWithError(failure.c_str());
            failures += static_cast<long long>(result.Failures.size());
            steps += result.Steps;
            builds += result.HoleBuildsStarted;
        }
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["hole_builds"] = static_cast<double>(builds);
    state.counters["failures"] = static_cast<double>(failures);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_LifecycleStress)->Unit(benchmark::kSecond)->Iterations(1);

// Counts the host callbacks by method name. The counts only grow; a caller notes them before a
// request and ticks until they change.
class Callbacks : public platform::HostBridge {
public:
    void CallStatic(std::string_view, std::string_view method, std::span<const double>) override {
        if (method == "orbelHoleLoaded") ++Loaded;
        if (method == "orbelHoleUnloaded") ++Unloaded;
    }
    int Loaded = 0, Unloaded = 0;
};

void BM_LoadUnloadCycles(benchmark::State& state) {
    const bench::EncryptedCourse& course = bench::Course();
    // Arg 1: drawn headless, as a host sees it; 0: no renderer, the viewer's own memory alone.
    const bool draw = state.range(0) == 1;
    std::string error;
    // Declared before the viewer, so it is destroyed after it: the render hook holds a reference
    // to this pointer.
    auto gl = draw ? platform::GlRenderer::CreateHeadless(1280, 720, error) : nullptr;
    if (draw && !gl) throw std::runtime_error(error);
    Callbacks host;
    ViewerConfig config;
    config.PrivateKeyXml = course.keys.PrivateXml;
    Viewer viewer(std::move(config), &host);
    platform::Engine::Scope scope(viewer.GetEngine());
    platform::LogCapture log(viewer.GetEngine().GetLog());
    if (draw) viewer.GetEngine().SetRenderHook([&] { gl->RenderCameras(viewer.GetEngine()); });
    const std::string load = R"({"FilesPath": ")" + course.encrypted.string() +
                             R"(", "EncryptedKey": ")" + course.wrappedKey +
                             R"(", "EncryptedIV": ")" + course.wrappedIV + R"(", "HoleNumber": 1})";
    double first = 0.0, last = 0.0, tenth = 0.0, fiftieth = 0.0, firstTrimmed = 0.0,
           lastTrimmed = 0.0;
    int cycles = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < 100; ++cycle) {
            // A cycle is complete when both counts have moved past these values, so each cycle is
            // checked apart from the ones before.
            const int loaded = host.Loaded, unloaded = host.Unloaded;
            viewer.Controller().Load3DView(load);
            // Gives up after 2000 ticks, about 33 seconds of engine time, so that a load that does
            // not finish ends in the error below rather than a hang.
            for (int f = 0; f < 2000 && host.Loaded == loaded; ++f) viewer.Tick(1.0 / 60.0);
            viewer.Controller().Unload3DView();
            for (int f = 0; f < 200 && host.Unloaded == unloaded; ++f) viewer.Tick(1.0 / 60.0);
            viewer.Tick(1.0 / 60.0);
            if (host.Loaded == loaded || host.Unloaded == unloaded)
                state.SkipWithError("a cycle did not complete");
            (cycle == 0 ? first : last) = ResidentMiB();
            // The trim comes after the plain reading of the same cycle, so first and last are
            // taken before their own trims.
            if (cycle == 0 || cycle == 99) {
                // What the allocator keeps for reuse is not a leak: the same figure after giving it
                // back.
                malloc_trim(0);
                (cycle == 0 ? firstTrimmed : lastTrimmed) = ResidentMiB();
            }
            // Cycles count from 0, so index 9 is the tenth and 49 the fiftieth.
            if (cycle == 9) tenth = ResidentMiB();
            if (cycle == 49) fiftieth = ResidentMiB();
            ++cycles;
        }
    }
    state.counters["cycles"] = cycles;
    state.counters["rss_after_1_MiB"] = first;
    state.counters["rss_after_10_MiB"] = tenth;
    state.counters["rss_after_50_MiB"] = fiftieth;
    state.counters["rss_after_100_MiB"] = last;
    state.counters["rss_after_1_trimmed_MiB"] = firstTrimmed;
    state.counters["rss_after_100_trimmed_MiB"] = lastTrimmed;
    // Measured from the end of the first cycle, so whatever one load leaves resident is part of
    // the baseline: 200 MiB growing to 210 gives 5. A first reading of 0 would divide by zero, so
    // it reports 0.
    state.counters["rss_growth_pct"] = first > 0.0 ? 100.0 * (last - first) / first : 0.0;
}
// Both arguments run in one process, so the later run's figures include whatever the earlier one
// left resident.
BENCHMARK(BM_LoadUnloadCycles)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
