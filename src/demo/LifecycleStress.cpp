/*
 * Drives one viewer through the C API with a seeded random mix of host messages, input and frames,
 * and tallies what it reports back. Start makes the viewer and must succeed before Step or Finish,
 * which use it unchecked. The viewer's callbacks and the build observer write into one Counters
 * object, which Check compares after each step. Finish lets pending work run out, sends one last
 * unload and balances unloads sent against unloads answered. Broken rules are gathered as text in
 * the result and do not stop the run.
 */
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

// Written by the viewer's callbacks and read by the run. buildsRunning is a level that rises and
// falls with each build; the others are totals that only grow.
struct Counters {
    long long loaded = 0, unloaded = 0;
    long long refusedUnloads = 0;
    int buildsRunning = 0;
    long long buildsStarted = 0;
};

// Makes a JSON string of a path or key. Only quotes and backslashes are escaped, so the text must
// hold no control characters such as line breaks.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// One stress run: the viewer, what its callbacks counted, and the seeded choices of each step.
class StressRun {
public:
    // Keeps a reference to the courses, so the caller's object must outlive the run.
    StressRun(const StressCourses& courses, std::uint64_t seed)
        : _courses(courses), _seed(seed), _random(seed) {}

    // False, with the failure noted, when no viewer could be made.
    bool Start() {
        gv_config config{};
        config.struct_size = sizeof config;
        // An empty key is handed over as null, not as an empty string.
        config.private_key_xml =
            _courses.PrivateKeyXml.empty() ? nullptr : _courses.PrivateKeyXml.c_str();
        // The callbacks capture nothing, so that they convert to C function pointers, and reach
        // the counters only through this pointer. The run must therefore stay at one address while
        // the viewer lives.
        config.callbacks.user_data = &_counters;
        config.callbacks.hole_loaded = [](void* u) { ++static_cast<Counters*>(u)->loaded; };
        config.callbacks.hole_unloaded = [](void* u) { ++static_cast<Counters*>(u)->unloaded; };
        // A refused unload shows only as this log text. If its wording changes, refused unloads
        // count as accepted and Finish reports a mismatch.
        config.callbacks.log = [](void* u, const char* line) {
            if (std::string_view(line).find("Scene to unload is invalid") !=
                std::string_view::npos) {
                ++static_cast<Counters*>(u)->refusedUnloads;
            }
        };
        gv_viewer* raw = nullptr;
        if (gv_create(&config, &raw) != GV_OK) {
            _result.Failures.push_back("no viewer");
            return false;
        }
        // _viewer owns the handle and destroys it; _raw is a plain copy for the C calls.
        _viewer.reset(raw);
        _raw = raw;
        // A positive change is a build starting, a negative one a build ending.
        ViewerOf(raw)->ObserveHoleBuilds([this](int change) {
            _counters.buildsRunning += change;
            if (change > 0) ++_counters.buildsStarted;
        });
        return true;
    }

    // One random host message or input, then the invariants.
    void Step(int step) {
        // One draw picks both the group and, by its ranges, the action: about 42 steps in 100 send
        // a host message, the others interact.
        const int what = Pick(100);
        if (what < 42) {
            SendMessage(step, what);
        } else {
            Interact(step, what);
        }
        ++_result.Steps;
        Check(step);
    }

    // Lets every queued operation finish, unloads whatever is still loaded, and checks that every
    // unload the viewer took was answered.
    StressResult Finish(int steps) {
        // Each wait is 240 frames, four seconds of viewer time: the first for work still queued,
        // the second for the answer to the last unload.
        Frames(240);
        gv_unload_3d_view(_raw);
        ++_unloadsSent;
        Frames(240);
        Check(steps);
        _result.HoleLoadedCallbacks = _counters.loaded;
        _result.HoleUnloadedCallbacks = _counters.unloaded;
        _result.HoleBuildsStarted = _counters.buildsStarted;
        // With 10 unloads from the steps, the one above and 3 refused, 11 - 3 = 8 were accepted,
        // so exactly 8 hole_unloaded callbacks must have come.
        _result.AcceptedUnloads = _unloadsSent - _counters.refusedUnloads;
        if (_result.AcceptedUnloads != _counters.unloaded) {
            _result.Failures.push_back(fmt::format("seed {}: {} unloads taken, {} answered", _seed,
                                                   _result.AcceptedUnloads, _counters.unloaded));
        }
        if (_counters.buildsRunning != 0) {
            _result.Failures.push_back(
                fmt::format("seed {}: a hole build outlived its view", _seed));
        }
        return _result;
    }

    StressResult Result() const { return _result; }

private:
    // Gives 0 to n - 1; n must be above zero. Pick and Chance share one generator, so adding or
    // removing a draw shifts the choices after it for the same seed.
    int Pick(int n) { return static_cast<int>(_random() % static_cast<std::uint64_t>(n)); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(_random) < p; }

    // Returns the members without braces, so that Course, whose text starts with a comma, can be
    // appended before the caller closes the object.
    std::string Prefs(int hole) {
        std::string json = fmt::format(R"("HoleNumber": {}, "DistanceUnit": {}, "GPSEnabled": {}, )"
                                       R"("AutoZoomEnabled": {}, "LayupPlanningEnabled": {})",
                                       hole, Pick(3), Chance(0.5), Chance(0.5), Chance(0.5));
        return json;
    }

    // A course folder member: plain, encrypted with the right or another key, foreign, missing,
    // or none.
    std::string Course() {
        // The plain folder has two chances in seven, the other outcomes one each.
        switch (Pick(7)) {
            case 0:
            case 1:
                return ", \"FilesPath\": " + Quoted(_courses.Plain);
            case 2:
                return ", \"FilesPath\": " + Quoted(_courses.Encrypted) +
                       ", \"EncryptedKey\": " + Quoted(_courses.EncryptedKey) +
                       ", \"EncryptedIV\": " + Quoted(_courses.EncryptedIV);
            case 3:
                return ", \"FilesPath\": " + Quoted(_courses.Encrypted) +
                       ", \"EncryptedKey\": " + Quoted(_courses.OtherKey) +
                       ", \"EncryptedIV\": " + Quoted(_courses.EncryptedIV);
            case 4:
                return ", \"FilesPath\": " + Quoted(_courses.Foreign);
            case 5:
                return ", \"FilesPath\": \"/nonexistent/golfview-course\"";
            default:
                return "";
        }
    }

    // Covers four ways to be wrong: valid JSON that is no object, a text cut short, an array, and
    // an object whose hole number is a string.
    std::string BadJson() {
        switch (Pick(4)) {
            case 0:
                return "null";
            case 1:
                return "{\"HoleNumber\": ";
            case 2:
                return "[1, 2]";
            default:
                return "{\"HoleNumber\": \"seven\"}";
        }
    }

    // Every tick passes a fixed 1/60 s instead of measured time, so viewer time does not depend on
    // the machine's speed.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) gv_tick(_raw, 1.0 / 60.0);
        _result.Frames += n;
    }

    void Check(int step) {
        const int running = _counters.buildsRunning;
        _result.MostBuildsAtOnce = std::max(_result.MostBuildsAtOnce, running);
        if (running > 1)
            _result.Failures.push_back(
                fmt::format("seed {} step {}: {} hole builds at once", _seed, step, running));
        const long long started = _counters.buildsStarted;
        // Fewer loads than builds is fine: 5 started and 4 loaded passes, 4 started and 5 loaded
        // fails. Both are running totals, so an excess is noted again at later steps while it
        // lasts.
        if (_counters.loaded > started) {
            _result.Failures.push_back(
                fmt::format("seed {} step {}: {} holes loaded from {} builds", _seed, step,
                            _counters.loaded, started));
        }
    }

    // GOLFVIEW_STRESS_TRACE=1 prints every step, to replay a failure by hand.
    void Say(int step, const std::string& what) const {
        if (_trace)
            std::fprintf(stderr, "step %d (builds %d, loaded %lld): %s\n", step,
                         _counters.buildsRunning, _counters.loaded, what.c_str());
    }

    // The four host messages, valid or not (`what` below 42).
    void SendMessage(int step, int what) {
        if (what < 14) {
            const std::string json =
                Chance(0.15) ? BadJson() : "{" + Prefs(1 + Pick(4)) + Course() + "}";
            // Printed before the call, so the trace already names the message if the call does not
            // return.
            Say(step, "Load3DView " + json);
            gv_load_3d_view(_raw, json.c_str());
            ++_result.Loads;
        } else if (what < 26) {
            const std::string json = Chance(0.15) ? BadJson() : "{" + Prefs(1 + Pick(20)) + "}";
            Say(step, "ShowHole " + json);
            gv_show_hole(_raw, json.c_str());
            ++_result.HoleChanges;
        } else if (what < 32) {
            const std::string json = Chance(0.15) ? BadJson() : "{" + Prefs(1 + Pick(3)) + "}";
            Say(step, "UpdateSettings " + json);
            gv_update_settings(_raw, json.c_str());
        } else {
            Say(step, "Unload3DView");
            gv_unload_3d_view(_raw);
            // Counts each unload sent, accepted or not; refusals are taken off in Finish.
            ++_unloadsSent;
            ++_result.Unloads;
        }
    }

    // Frames, taps, drags, fixes and the hole view's own buttons (`what` from 42).
    void Interact(int step, int what) {
        if (what < 64) {
            // One time in five up to 120 frames, otherwise up to 12, so the next message comes
            // after short and long waits.
            const int n = 1 + Pick(Chance(0.2) ? 120 : 12);
            Say(step, fmt::format("frames {}", n));
            Frames(n);
        } else if (what < 72) {
            const double x = Pick(1280), y = Pick(720);
            gv_touch(_raw, 0, GV_TOUCH_DOWN, x, y);
            // The frame between down and up lets the viewer see the press before the release.
            Frames(1);
            gv_touch(_raw, 0, GV_TOUCH_UP, x, y);
        } else if (what < 78) {
            // Touch and mouse follow the same path. From (100, 50) four moves lead to (260, -50),
            // where both are released; the path may leave the 1280 by 720 area the start is drawn
            // from.
            const double x = Pick(1280), y = Pick(720);
            gv_touch(_raw, 0, GV_TOUCH_DOWN, x, y);
            gv_mouse(_raw, x, y, GV_MOUSE_LEFT);
            for (int i = 1; i <= 4; ++i) {
                gv_touch(_raw, 0, GV_TOUCH_MOVE, x + 40.0 * i, y - 25.0 * i);
                gv_mouse(_raw, x + 40.0 * i, y - 25.0 * i, GV_MOUSE_LEFT);
                Frames(1);
            }
            gv_touch(_raw, 0, GV_TOUCH_UP, x + 160.0, y - 100.0);
            gv_mouse(_raw, x + 160.0, y - 100.0, 0);
        } else if (what < 86) {
            gv_set_location_permission(_raw, Chance(0.9) ? 1 : 0);
            // Near the course's corner, or far away.
            const double lat = Chance(0.8) ? 47.3 + 0.004 * (Pick(1000) / 1000.0) : 10.0 * Pick(9);
            // Latitude and longitude are drawn apart, so about 64 fixes in 100 are near in both
            // and some are near in only one. Far values are multiples of ten, up to 80 and 170
            // degrees.
            const double lon = Chance(0.8) ? 8.5 + 0.002 * (Pick(1000) / 1000.0) : 10.0 * Pick(18);
            gv_push_location(_raw, lat, lon);
        } else if (what < 94) {
            // The scope stays open for the lookup and the click. Without a loader the step does
            // nothing but still counts.
            platform::Engine::Scope scope(ViewerOf(_raw)->GetEngine());
            if (CourseTerrainLoader* loader = CourseTerrainLoader::Instance()) {
                Say(step, "next/previous");
                if (Chance(0.5)) {
                    loader->NextHoleButtonClick();
                } else {
                    loader->PrevHoleButtonClick();
                }
            }
        } else if (what < 97) {
            gv_fly(_raw);
        } else {
            gv_set_touch_supported(_raw, Chance(0.5) ? 1 : 0);
        }
    }

    const StressCourses& _courses;
    const std::uint64_t _seed;
    std::mt19937_64 _random;
    // Read once per run; being set is enough, whatever the value.
    const bool _trace = std::getenv("GOLFVIEW_STRESS_TRACE") != nullptr;
    StressResult _result;
    Counters _counters;
    long long _unloadsSent = 0;
    // The viewer goes first on the way out, before the counters its callbacks write.
    gv_viewer* _raw = nullptr;
    // While empty it calls no deleter, so a failed Start destroys nothing.
    std::unique_ptr<gv_viewer, decltype(&gv_destroy)> _viewer{nullptr, &gv_destroy};
};

}  // namespace

// Steps are numbered from 0. Without a viewer the result holds just that failure; with zero steps
// the run goes straight to Finish.
StressResult RunLifecycleStress(const StressCourses& courses, std::uint64_t seed, int steps) {
    StressRun run(courses, seed);
    if (!run.Start()) return run.Result();
    for (int step = 0; step < steps; ++step) run.Step(step);
    return run.Finish(steps);
}

}  // namespace golfview::demo
