// One viewer per thread, as the C API promises: two viewers, each on a thread of its own, through
// loads, hole changes, settings and unloads at once. Run under ThreadSanitizer by the tsan preset,
// where any shared mutable state shows as a race.
#include "demo/CourseGenerator.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/engine/Engine.h"
#include "platform/render/GlRenderer.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace golfview {
namespace {

// What one thread hands back to the test. Each thread fills a Session of its own and the test
// reads it only after joining, so it needs no lock. An empty failure means no step ran out of
// frames.
struct Session {
    std::vector<std::string> calls;
    std::string failure;
};

int Count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Ticks until the host has heard `call` `times` times; false after too many frames.
bool TickUntil(Viewer& viewer, const testing::RecordingHost& host, const std::string& call,
               int times) {
    // 1500 frames of 1/60 s are 25 simulated seconds. The calls are counted before each tick, so a
    // call that was already heard costs no frame.
    for (int frame = 0; frame < 1500; ++frame) {
        // The host's calls pile up over the whole session, so `times` is a running total and not a
        // count since the last wait.
        if (Count(host.Calls, call) >= times) return true;
        viewer.Tick(1.0 / 60.0);
    }
    return false;
}

void RunSession(const std::string& course, int firstHole, bool draw, Session& session) {
    testing::RecordingHost host;
    ViewerConfig config;
    config.Width = 320;
    config.Height = 180;
    // The renderer goes after the viewer it draws.
    Viewer viewer(config, &host);
    std::unique_ptr<platform::GlRenderer> gl;
    if (draw) {
        std::string error;
        gl = platform::GlRenderer::CreateHeadless(config.Width, config.Height, error);
        if (!gl) {
            session.failure = "no renderer: " + error;
            return;
        }
        // The hook holds both locals by reference, so it can only be run while this function is on
        // the stack.
        viewer.GetEngine().SetRenderHook([&] { gl->RenderCameras(viewer.GetEngine()); });
    }
    platform::Engine::Scope scope(viewer.GetEngine());
    const std::string load =
        R"({"FilesPath": ")" + course + R"(", "HoleNumber": )" + std::to_string(firstHole) + "}";
    for (int round = 1; round <= 2 && session.failure.empty(); ++round) {
        viewer.Controller().Load3DView(load);
        // Each round loads two holes, so round 1 waits for totals of 1 and 2, and round 2 for 3
        // and 4.
        if (!TickUntil(viewer, host, "orbelHoleLoaded()", 2 * round - 1))
            session.failure = "no hole loaded";
        // 3 - firstHole turns hole 1 into 2 and hole 2 into 1, so the two threads ask for opposite
        // holes at each step.
        viewer.Controller().ShowHole(R"({"HoleNumber": )" + std::to_string(3 - firstHole) + "}");
        if (!TickUntil(viewer, host, "orbelHoleLoaded()", 2 * round))
            session.failure = "no hole change";
        viewer.Controller().UpdateSettings(R"({"DistanceUnit": 1, "GPSEnabled": true})");
        if (!TickUntil(viewer, host, "orbelSettingsChanged()", round))
            session.failure = "no settings change";
        viewer.Controller().Unload3DView();
        if (!TickUntil(viewer, host, "orbelHoleUnloaded()", round)) session.failure = "no unload";
    }
    session.calls = host.Calls;
}

class TwoViewersTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run side by side out of each other's folder.
        root = (std::filesystem::path(::testing::TempDir()) /
                ("golfview-threads-" + std::to_string(::getpid())))
                   .string();
        // The course is written once and read by both threads. It needs two holes because
        // RunSession switches between 1 and 2.
        demo::CourseOptions options;
        options.Holes = 2;
        options.ElevationPoints = 400;
        options.Seed = 5;
        demo::WriteCourse(root, options);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(root); }
    static inline std::string root;
};

TEST_P(TwoViewersTest, EachOnItsOwnThreadLoadsChangesAndUnloads) {
    const bool draw = GetParam();
    Session first, second;
    std::thread a([&] { RunSession(root, 1, draw, first); });
    std::thread b([&] { RunSession(root, 2, draw, second); });
    a.join();
    b.join();
    for (const Session* s : {&first, &second}) {
        EXPECT_EQ(s->failure, "");
        // Two rounds, each with one load and one hole change, make 4; settings and unload come
        // once a round.
        EXPECT_EQ(Count(s->calls, "orbelHoleLoaded()"), 4);
        EXPECT_EQ(Count(s->calls, "orbelSettingsChanged()"), 2);
        EXPECT_EQ(Count(s->calls, "orbelHoleUnloaded()"), 2);
    }
}

// The parameter is `draw`: false runs the sessions without a renderer, true gives each thread a
// headless one.
INSTANTIATE_TEST_SUITE_P(Drawn, TwoViewersTest, ::testing::Values(false, true),
                         [](const auto& drawn) {
                             return drawn.param ? "Headless" : "WithoutRenderer";
                         });

}  // namespace
}  // namespace golfview
