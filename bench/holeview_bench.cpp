// Hole-view figures through the host path, headless at 1280 x 720 on the benchmarks' encrypted
// course: a course load from the load message to the hole-loaded callback, a hole change from
// the show-hole message to its callback (each also to the first frame that shows the hole), a hole
// frame drawn (both terrains, props, labels, sun and screen texts) at the chosen level of detail
// and at full detail, and a settled one, which is not drawn (also in a window, where a frame may
// still copy and swap the picture the window shows); beside them the floor of a frame, a
// view of the sky with the screen texts and nothing else. Frames count the CPU time of every thread
// of the process: the rasterizer's threads do most of the work.
#include "BenchCourse.h"
#include "BenchWindow.h"
#include "holeview/CourseTerrainLoader.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/base/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/HostBridge.h"
#include "platform/engine/Light.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct ViewerRig {
    // Headless, or in a window (an X11 window id) that shows every frame or only new pictures.
    explicit ViewerRig(bool fullDetail = false, void* window = nullptr,
                       bool onlyNewPictures = false, bool golferView = false,
                       bool trueShape = false, bool elevationAids = false)
        : onlyNew(onlyNewPictures) {
        const bench::EncryptedCourse& course = bench::Course();
        std::string error;
        gl = window ? platform::GlRenderer::CreateForNativeWindow(window, 1280, 720, error)
                    : platform::GlRenderer::CreateHeadless(1280, 720, error);
        if (!gl) throw std::runtime_error(error);
        ViewerConfig config;
        config.PrivateKeyXml = course.keys.PrivateXml;
        config.TerrainFullDetail = fullDetail;
        config.GolferView = golferView;
        config.TrueShape = trueShape;
        config.ElevationAids = elevationAids;
        viewer = std::make_unique<Viewer>(std::move(config), &host);
        scope = std::make_unique<platform::Engine::Scope>(viewer->GetEngine());
        log = std::make_unique<platform::LogCapture>(viewer->GetEngine().GetLog());
        viewer->GetEngine().SetRenderHook([this] { gl->RenderCameras(viewer->GetEngine()); });
        loadJson = R"({"FilesPath": ")" + course.encrypted.string() + R"(", "EncryptedKey": ")" +
                   course.wrappedKey + R"(", "EncryptedIV": ")" + course.wrappedIV +
                   R"(", "HoleNumber": 1})";
    }
    // A frame as a host that shows each one has it: drawn, handed over and complete.
    void Frame() {
        viewer->Tick(1.0 / 60.0);
        gl->Present(onlyNew);
        gl->Finish();
    }
    // Loads the course at hole 1 and runs frames until the view has long settled.
    void ShowFirstHole() {
        viewer->Controller().Load3DView(loadJson);
        WaitForLoad(0);
        for (int i = 0; i < 120; ++i) Frame();
    }
    // Ticks frames until the next hole-loaded callback; returns how many it took.
    int WaitForLoad(int before) {
        int frame = 0;
        for (; host.Loaded == before; ++frame) {
            if (frame > 2000) {
                for (const auto& l : log->Lines())
                    fprintf(stderr, "LOG %s\n", std::string(l).c_str());
                throw std::runtime_error("the hole did not load");
            }
            Frame();
        }
        return frame;
    }

    bool onlyNew;
    LoadCounter host;
    std::unique_ptr<platform::GlRenderer> gl;
    std::unique_ptr<Viewer> viewer;
    std::unique_ptr<platform::Engine::Scope> scope;
    std::unique_ptr<platform::LogCapture> log;
    std::string loadJson;
};

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Times `message` to the hole-loaded callback as the iteration, and to the end of the first
// frame after it, the one that shows the new hole (its terrains uploaded), as first_frame_ms.
// Every iteration starts from a drawn view, as a host's next tap does; a load's first iteration
// is a new viewer's first load.
template <typename Message>
void TimeToHoleLoaded(benchmark::State& state, ViewerRig& rig, Message message) {
    int frames = 0;
    double firstFrame = 0.0;
    // Where the first frame's wait goes: the tick (the frame's CPU side: updates, routines and
    // the draw recorded) and the rest (presented and rasterized).
    double firstTick = 0.0;
    // The first iteration apart: a new viewer's first load also compiles the driver's shaders in
    // its first frame.
    double firstIteration = 0.0;
    int iteration = 0;
    for (auto _ : state) {
        const int before = rig.host.Loaded;
        const double start = NowMs();
        message();
        frames += rig.WaitForLoad(before);
        const double loaded = NowMs();
        rig.viewer->Tick(1.0 / 60.0);
        firstTick += NowMs() - loaded;
        rig.gl->Present(rig.onlyNew);
        rig.gl->Finish();
        state.SetIterationTime((loaded - start) / 1e3);
        const double shown = NowMs() - start;
        if (++iteration == 1) firstIteration = shown;
        firstFrame += shown;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
    state.counters["frames"] = static_cast<double>(frames) / n;
    state.counters["first_frame_ms"] = firstFrame / n;
    state.counters["first_frame_tick_ms"] = firstTick / n;
    state.counters["first_frame_first_ms"] = firstIteration;
    state.counters["first_frame_later_ms"] = n > 1 ? (firstFrame - firstIteration) / (n - 1) : 0.0;
}

// Argument 1: in the golfer's view.
void BM_CourseLoadToHoleLoaded(benchmark::State& state) {
    ViewerRig rig(false, nullptr, false, state.range(0) == 1);
    TimeToHoleLoaded(state, rig, [&] { rig.viewer->Controller().Load3DView(rig.loadJson); });
    state.SetLabel(state.range(0) == 1 ? "golfer's view" : "described view");
}
BENCHMARK(BM_CourseLoadToHoleLoaded)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The first change, too, starts from the hole shown and drawn: a change sent before the view's
// first frame would time the programs' first use, which belongs to the load.
void BM_HoleChangeToHoleLoaded(benchmark::State& state) {
    ViewerRig rig(false, nullptr, false, state.range(0) == 1);
    rig.ShowFirstHole();
    int hole = 1;
    TimeToHoleLoaded(state, rig, [&] {
        hole = hole % 18 + 1;
        rig.viewer->Controller().ShowHole(R"({"HoleNumber": )" + std::to_string(hole) + "}");
    });
    state.SetLabel(state.range(0) == 1 ? "golfer's view" : "described view");
}
BENCHMARK(BM_HoleChangeToHoleLoaded)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(18);

// A view that stands still is drawn once and then presented as it is. The frames measured here
// are drawn all the same: the pointer moves by a pixel each frame, over nothing it could press.
void NudgePointer(platform::GlRenderer& gl, int frame) {
    gl.SetPointer({static_cast<float>(1 + frame % 2), 1.0f}, false);
}

// A frame of hole 1 drawn while nothing else changes; argument 1 draws the terrains at full
// detail. Arguments 2 and 3 are the same with the sun turning a hair each frame, so that its
// shadow map is drawn every frame, as it is while the view moves. Argument 4 is the settled view
// as the host gets it: nothing changes, so nothing is drawn. Argument 5 draws every terrain chunk
// at its coarsest level, a picture no level of detail may show: what the frame costs when the
// terrains' triangles cost nothing, the bound of what any level of detail can save. Argument 6
// is argument 0 in the golfer's view (its own framing, flag, labels and ground), which may cost
// at most 1.3 times as much; argument 7 is argument 0 in true shapes, which the golfer's view
// implies; argument 8 is argument 2 in the golfer's view, whose higher camera sees more ground.
// Arguments 9 and 10 are a swipe in the described and the golfer's view: a mouse drag walks the
// view up the hole and back, every frame drawn; the sun's map is drawn when the ground the view
// sees leaves it (shadow_map_draws, a frame).
void BM_HoleFrame(benchmark::State& state) {
    const bool settled = state.range(0) == 4;
    const bool turning = state.range(0) == 2 || state.range(0) == 3 || state.range(0) == 8;
    const bool swiping = state.range(0) == 9 || state.range(0) == 10;
    ViewerRig rig(state.range(0) == 1 || state.range(0) == 3, nullptr, false,
                  state.range(0) == 6 || state.range(0) == 8 || state.range(0) == 10,
                  state.range(0) == 7);
    if (state.range(0) == 5)
        rig.viewer->GetEngine().TerrainErrorScale = std::numeric_limits<float>::infinity();
    rig.ShowFirstHole();
    platform::Transform* sun = nullptr;
    if (turning) {
        std::vector<platform::DirectionalLight*> suns;
        for (platform::Scene* scene : rig.viewer->GetEngine().LoadedScenes())
            for (const auto& root : scene->Roots()) root->GetComponentsInChildren(suns);
        if (suns.empty()) throw std::runtime_error("the hole view has no sun");
        sun = &suns.front()->Owner().GetTransform();
    }
    platform::Input& input = rig.viewer->GetEngine().GetInput();
    // A brisk drag: 12 pixels a frame, 2 m of the hole, towards the green for 60 frames, then back.
    constexpr float kSwipeStep = 12.0f;
    constexpr int kSwipeFrames = 60;
    platform::Vector2 mouse{640.0f, 720.0f};
    if (swiping) {
        input.MouseMove(mouse);
        input.MouseButton(0, true);
    }
    const double mainBefore = ThreadCpuMs();
    int frame = 0;
    const int drawsBefore = rig.gl->MainViewDraws();
    const int shadowsBefore = rig.gl->ShadowMapDraws();
    for (auto _ : state) {
        ++frame;
        if (!settled) NudgePointer(*rig.gl, frame);
        if (swiping) {
            mouse.y += (frame / kSwipeFrames) % 2 == 0 ? -kSwipeStep : kSwipeStep;
            input.MouseMove(mouse);
        }
        if (sun != nullptr) {
            platform::Vector3 angles = sun->EulerAngles();
            angles.y += (frame % 2 == 0 ? 0.01f : -0.01f);
            sun->SetEulerAngles(angles);
        }
        rig.Frame();
    }
    state.counters["frames_drawn"] =
        static_cast<double>(rig.gl->MainViewDraws() - drawsBefore) / static_cast<double>(frame);
    state.counters["shadow_map_draws"] =
        static_cast<double>(rig.gl->ShadowMapDraws() - shadowsBefore) / static_cast<double>(frame);
    // The thread that submits: the driver transforms, sets up and bins every triangle on it,
    // so it bounds the frame however many threads rasterize.
    state.counters["main_thread_ms"] =
        (ThreadCpuMs() - mainBefore) / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(rig.gl->Triangles());
    state.counters["draw_calls"] = rig.gl->DrawCalls();
    state.counters["terrain_chunks"] = rig.gl->TerrainChunks();
    platform::Engine& engine = rig.viewer->GetEngine();
    if (platform::Camera* camera = platform::Camera::Main(engine))
        state.counters["fragments_per_pixel"] = rig.gl->CountFragments(engine, *camera);
}
// A frame of hole 1 drawn while nothing else changes, in the described view (0) and in the
// golfer's view (1): its farther camera, its flag and its label layout each frame.
void BM_GolferViewFrame(benchmark::State& state) {
    ViewerRig rig(false, nullptr, false, state.range(0) == 1);
    rig.ShowFirstHole();
    const double mainBefore = ThreadCpuMs();
    int frame = 0;
    for (auto _ : state) {
        NudgePointer(*rig.gl, ++frame);
        rig.Frame();
    }
    state.counters["main_thread_ms"] =
        (ThreadCpuMs() - mainBefore) / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(rig.gl->Triangles());
}
BENCHMARK(BM_GolferViewFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);

// A frame of hole 1 in the golfer's view as the player walks (labels measured again each
// frame), with the elevation aids off (0) and on (1): their terrain reads and longer labels.
void BM_ElevationAidsFrame(benchmark::State& state) {
    ViewerRig rig(false, nullptr, false, true, true, state.range(0) == 1);
    rig.ShowFirstHole();
    auto* loader = CourseTerrainLoader::Instance();
    const HoleSceneInfo* scene = loader ? loader->ShownHoleScene() : nullptr;
    if (scene == nullptr) {
        state.SkipWithError("no hole on show");
        return;
    }
    const platform::Vector3 tee = scene->TeeCenterPoint;
    int frame = 0;
    for (auto _ : state) {
        platform::Vector3 at = tee;
        at.z += static_cast<float>(++frame % 50);
        loader->UpdateSceneLabelDistance(at, loader->CourseShapes->BasePoint);
        rig.Frame();
    }
}
BENCHMARK(BM_ElevationAidsFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

BENCHMARK(BM_HoleFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Arg(9)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);

// What a frame of hole 3 submits, drawn with the sun's map: its draw calls and, among what they
// draw, the terrain chunks. The time is that of a frame.
void BM_HoleDrawCalls(benchmark::State& state) {
    ViewerRig rig;
    rig.viewer->Controller().Load3DView(rig.loadJson);
    rig.WaitForLoad(0);
    rig.viewer->Controller().ShowHole(R"({"HoleNumber": 3})");
    rig.WaitForLoad(1);
    for (int i = 0; i < 120; ++i) rig.Frame();
    int frame = 0;
    for (auto _ : state) {
        NudgePointer(*rig.gl, ++frame);
        rig.Frame();
    }
    state.counters["draw_calls"] = rig.gl->DrawCalls();
    state.counters["terrain_chunks"] = rig.gl->TerrainChunks();
    state.counters["triangles"] = static_cast<double>(rig.gl->Triangles());
}
BENCHMARK(BM_HoleDrawCalls)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

// A settled hole view in a 1280 x 720 window on the X server that DISPLAY names: argument 0
// presents every frame (a copy into the window and a swap), argument 1 only new pictures, so a
// settled view's frame presents nothing.
void BM_WindowSettledFrame(benchmark::State& state) {
    const bench::BenchWindow window(1280, 720);
    if (window.Native() == nullptr) {
        state.SkipWithError("no X display");
        return;
    }
    ViewerRig rig(false, window.Native(), state.range(0) == 1);
    rig.ShowFirstHole();
    const int drawsBefore = rig.gl->MainViewDraws();
    for (auto _ : state) rig.Frame();
    state.counters["frames_drawn"] = static_cast<double>(rig.gl->MainViewDraws() - drawsBefore) /
                                     static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowSettledFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(1.0);

// The floor of a frame: clear, sky and the hole view's two screen texts, drawn each frame.
void BM_EmptyFrame(benchmark::State& state) {
    std::string error;
    auto gl = platform::GlRenderer::CreateHeadless(1280, 720, error);
    if (!gl) throw std::runtime_error(error);
    platform::Engine engine;
    platform::Engine::Scope scope(engine);
    engine.RegisterScene(0, "Floor", [](platform::Scene& scene) {
        platform::SceneObject& eye = scene.CreateRoot("MainCamera");
        eye.AddComponent<platform::Camera>();
        eye.GetTransform().SetPosition({0.0f, 50.0f, 0.0f});
        platform::SceneObject& ui = scene.CreateRoot("Canvas");
        auto& hole = ui.CreateChild("HoleNoLabel").AddComponent<platform::UiText>();
        hole.Text = "Hole 1";
        hole.Anchor = {0.08f, 0.06f};
        auto& target = ui.CreateChild("TargetDistance").AddComponent<platform::UiText>();
        target.Text = "429y";
    });
    engine.LoadEntryScene(0);
    engine.SetRenderHook([&] { gl->RenderCameras(engine); });
    auto frame = [&] {
        engine.Tick(1.0 / 60.0);
        gl->Present();
        gl->Finish();
    };
    int drawn = 0;
    for (int i = 0; i < 10; ++i) frame();
    for (auto _ : state) {
        NudgePointer(*gl, ++drawn);
        frame();
    }
    state.counters["triangles"] = static_cast<double>(gl->Triangles());
}
BENCHMARK(BM_EmptyFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);

}  // namespace
