#include "demo/LifecycleStress.h"

#include "golfview/golfview.h"
#include "holeview/CourseTerrainLoader.h"
#include "host/CApiInternal.h"
#include "host/Viewer.h"
#include "platform/engine/Engine.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace golfview::demo {
namespace {

struct Counters {
    long long loaded = 0, unloaded = 0;
    long long refusedUnloads = 0;
    int buildsRunning = 0;
    long long buildsStarted = 0;
};

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

StressResult RunLifecycleStress(const StressCourses& courses, std::uint64_t seed, int steps) {
    StressResult result;
    Counters counters;
    gv_config config{};
    config.struct_size = sizeof config;
    config.private_key_xml =
        courses.PrivateKeyXml.empty() ? nullptr : courses.PrivateKeyXml.c_str();
    config.callbacks.user_data = &counters;
    config.callbacks.hole_loaded = [](void* u) { ++static_cast<Counters*>(u)->loaded; };
    config.callbacks.hole_unloaded = [](void* u) { ++static_cast<Counters*>(u)->unloaded; };
    config.callbacks.log = [](void* u, const char* line) {
        if (std::string_view(line).find("Scene to unload is invalid") != std::string_view::npos) {
            ++static_cast<Counters*>(u)->refusedUnloads;
        }
    };
    gv_viewer* raw = nullptr;
    if (gv_create(&config, &raw) != GV_OK) {
        result.Failures.push_back("no viewer");
        return result;
    }
    std::unique_ptr<gv_viewer, decltype(&gv_destroy)> viewer(raw, &gv_destroy);
    platform::Engine& engine = ViewerOf(raw)->GetEngine();
    ViewerOf(raw)->ObserveHoleBuilds([&counters](int change) {
        counters.buildsRunning += change;
        if (change > 0) ++counters.buildsStarted;
    });

    std::mt19937_64 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
    auto chance = [&](double p) {
        return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p;
    };
    long long unloadsSent = 0;

    auto prefs = [&](int hole) {
        std::string json = fmt::format(R"("HoleNumber": {}, "DistanceUnit": {}, "GPSEnabled": {}, )"
                                       R"("AutoZoomEnabled": {}, "LayupPlanningEnabled": {})",
                                       hole, pick(3), chance(0.5), chance(0.5), chance(0.5));
        return json;
    };
    auto course = [&]() -> std::string {
        switch (pick(7)) {
            case 0:
            case 1:
                return ", \"FilesPath\": " + Quoted(courses.Plain);
            case 2:
                return ", \"FilesPath\": " + Quoted(courses.Encrypted) +
                       ", \"EncryptedKey\": " + Quoted(courses.EncryptedKey) +
                       ", \"EncryptedIV\": " + Quoted(courses.EncryptedIV);
            case 3:
                return ", \"FilesPath\": " + Quoted(courses.Encrypted) +
                       ", \"EncryptedKey\": " + Quoted(courses.OtherKey) +
                       ", \"EncryptedIV\": " + Quoted(courses.EncryptedIV);
            case 4:
                return ", \"FilesPath\": " + Quoted(courses.Foreign);
            case 5:
                return ", \"FilesPath\": \"/nonexistent/golfview-course\"";
            default:
                return "";
        }
    };
    auto badJson = [&]() -> std::string {
        switch (pick(4)) {
            case 0:
                return "null";
            case 1:
                return "{\"HoleNumber\": ";
            case 2:
                return "[1, 2]";
            default:
                return "{\"HoleNumber\": \"seven\"}";
        }
    };
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) gv_tick(raw, 1.0 / 60.0);
        result.Frames += n;
    };
    auto check = [&](int step) {
        const int running = counters.buildsRunning;
        result.MostBuildsAtOnce = std::max(result.MostBuildsAtOnce, running);
        if (running > 1)
            result.Failures.push_back(
                fmt::format("seed {} step {}: {} hole builds at once", seed, step, running));
        const long long started = counters.buildsStarted;
        if (counters.loaded > started) {
            result.Failures.push_back(fmt::format("seed {} step {}: {} holes loaded from {} builds",
                                                  seed, step, counters.loaded, started));
        }
    };

    // GOLFVIEW_STRESS_TRACE=1 prints every step, to replay a failure by hand.
    const bool trace = std::getenv("GOLFVIEW_STRESS_TRACE") != nullptr;
    auto say = [&](int step, const std::string& what) {
        if (trace)
            std::fprintf(stderr, "step %d (builds %d, loaded %lld): %s\n", step,
                         counters.buildsRunning, counters.loaded, what.c_str());
    };
    for (int step = 0; step < steps; ++step) {
        const int what = pick(100);
        if (what < 14) {
            const std::string json =
                chance(0.15) ? badJson() : "{" + prefs(1 + pick(4)) + course() + "}";
            say(step, "Load3DView " + json);
            gv_load_3d_view(raw, json.c_str());
            ++result.Loads;
        } else if (what < 26) {
            const std::string json = chance(0.15) ? badJson() : "{" + prefs(1 + pick(20)) + "}";
            say(step, "ShowHole " + json);
            gv_show_hole(raw, json.c_str());
            ++result.HoleChanges;
        } else if (what < 32) {
            const std::string json = chance(0.15) ? badJson() : "{" + prefs(1 + pick(3)) + "}";
            say(step, "UpdateSettings " + json);
            gv_update_settings(raw, json.c_str());
        } else if (what < 42) {
            say(step, "Unload3DView");
            gv_unload_3d_view(raw);
            ++unloadsSent;
            ++result.Unloads;
        } else if (what < 64) {
            const int n = 1 + pick(chance(0.2) ? 120 : 12);
            say(step, fmt::format("frames {}", n));
            frames(n);
        } else if (what < 72) {
            const double x = pick(1280), y = pick(720);
            gv_touch(raw, 0, GV_TOUCH_DOWN, x, y);
            frames(1);
            gv_touch(raw, 0, GV_TOUCH_UP, x, y);
        } else if (what < 78) {
            const double x = pick(1280), y = pick(720);
            gv_touch(raw, 0, GV_TOUCH_DOWN, x, y);
            gv_mouse(raw, x, y, GV_MOUSE_LEFT);
            for (int i = 1; i <= 4; ++i) {
                gv_touch(raw, 0, GV_TOUCH_MOVE, x + 40.0 * i, y - 25.0 * i);
                gv_mouse(raw, x + 40.0 * i, y - 25.0 * i, GV_MOUSE_LEFT);
                frames(1);
            }
            gv_touch(raw, 0, GV_TOUCH_UP, x + 160.0, y - 100.0);
            gv_mouse(raw, x + 160.0, y - 100.0, 0);
        } else if (what < 86) {
            gv_set_location_permission(raw, chance(0.9) ? 1 : 0);
            // Near the course's corner, or far away.
            const double lat = chance(0.8) ? 47.3 + 0.004 * (pick(1000) / 1000.0) : 10.0 * pick(9);
            const double lon = chance(0.8) ? 8.5 + 0.002 * (pick(1000) / 1000.0) : 10.0 * pick(18);
            gv_push_location(raw, lat, lon);
        } else if (what < 94) {
            platform::Engine::Scope scope(engine);
            if (CourseTerrainLoader* loader = CourseTerrainLoader::Instance()) {
                say(step, "next/previous");
                if (chance(0.5)) {
                    loader->NextHoleButtonClick();
                } else {
                    loader->PrevHoleButtonClick();
                }
            }
        } else if (what < 97) {
            gv_fly(raw);
        } else {
            gv_set_touch_supported(raw, chance(0.5) ? 1 : 0);
        }
        ++result.Steps;
        check(step);
    }
    // Drain: let every queued operation finish, then unload whatever is still loaded.
    frames(240);
    gv_unload_3d_view(raw);
    ++unloadsSent;
    frames(240);
    check(steps);
    result.HoleLoadedCallbacks = counters.loaded;
    result.HoleUnloadedCallbacks = counters.unloaded;
    result.HoleBuildsStarted = counters.buildsStarted;
    result.AcceptedUnloads = unloadsSent - counters.refusedUnloads;
    if (result.AcceptedUnloads != counters.unloaded) {
        result.Failures.push_back(fmt::format("seed {}: {} unloads taken, {} answered", seed,
                                              result.AcceptedUnloads, counters.unloaded));
    }
    if (counters.buildsRunning != 0) {
        result.Failures.push_back(fmt::format("seed {}: a hole build outlived its view", seed));
    }
    return result;
}

}  // namespace golfview::demo
