// Hole-view figures through the host path, headless at 1280 x 720 on the benchmarks' encrypted
// course: a course load from the load message to the hole-loaded callback, and a hole change
// from the show-hole message to its callback; peak resident memory of the process alongside.
#include "BenchCourse.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/base/Log.h"
#include "platform/engine/HostBridge.h"
#include "platform/render/GlRenderer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace golfview;

class LoadCounter : public platform::HostBridge {
public:
    void CallStatic(std::string_view, std::string_view method, std::span<const double>) override {
        if (method == "orbelHoleLoaded") ++Loaded;
    }
    int Loaded = 0;
};

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct ViewerRig {
    ViewerRig() {
        const bench::EncryptedCourse& course = bench::Course();
        std::string error;
        gl = platform::GlRenderer::CreateHeadless(1280, 720, error);
        if (!gl) throw std::runtime_error(error);
        ViewerConfig config;
        config.PrivateKeyXml = course.keys.PrivateXml;
        viewer = std::make_unique<Viewer>(std::move(config), &host);
        scope = std::make_unique<platform::Engine::Scope>(viewer->GetEngine());
        log = std::make_unique<platform::LogCapture>(viewer->GetEngine().GetLog());
        viewer->GetEngine().SetRenderHook([this] { gl->RenderCameras(viewer->GetEngine()); });
        loadJson = R"({"FilesPath": ")" + course.encrypted.string() + R"(", "EncryptedKey": ")" +
                   course.wrappedKey + R"(", "EncryptedIV": ")" + course.wrappedIV +
                   R"(", "HoleNumber": 1})";
    }
    // Ticks frames until the next hole-loaded callback.
    void WaitForLoad(int before) {
        for (int frame = 0; host.Loaded == before; ++frame) {
            if (frame > 2000) throw std::runtime_error("the hole did not load");
            viewer->Tick(1.0 / 60.0);
        }
    }

    LoadCounter host;
    std::unique_ptr<platform::GlRenderer> gl;
    std::unique_ptr<Viewer> viewer;
    std::unique_ptr<platform::Engine::Scope> scope;
    std::unique_ptr<platform::LogCapture> log;
    std::string loadJson;
};

void BM_CourseLoadToHoleLoaded(benchmark::State& state) {
    ViewerRig rig;
    for (auto _ : state) {
        const int before = rig.host.Loaded;
        rig.viewer->Controller().Load3DView(rig.loadJson);
        rig.WaitForLoad(before);
    }
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_CourseLoadToHoleLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_HoleChangeToHoleLoaded(benchmark::State& state) {
    ViewerRig rig;
    rig.viewer->Controller().Load3DView(rig.loadJson);
    rig.WaitForLoad(0);
    int hole = 1;
    for (auto _ : state) {
        hole = hole % 18 + 1;
        const int before = rig.host.Loaded;
        rig.viewer->Controller().ShowHole(R"({"HoleNumber": )" + std::to_string(hole) + "}");
        rig.WaitForLoad(before);
    }
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_HoleChangeToHoleLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(18);

}  // namespace
