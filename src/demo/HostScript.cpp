#include "demo/HostScript.h"

#include "golfview/golfview.h"
#include "holeview/CourseTerrainLoader.h"
#include "host/CApiInternal.h"
#include "host/Viewer.h"
#include "platform/location/GpsdLocation.h"
#include "platform/location/NmeaReplay.h"
#include "platform/render/GlRenderer.h"
#include "position/SceneLabel.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace golfview::demo {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr long long kMaxFrames = 10'000'000;
// Ten minutes of frames.
constexpr long long kWaitFrames = 36'000;
// The wall clock a daemon gets to deliver a fix.
constexpr std::chrono::seconds kWaitFixLive{90};

struct Output {
    std::ostream* out;
    gv_viewer* viewer = nullptr;
    long long holesLoaded = 0;

    void Callback(std::string_view name) {
        *out << "frame " << gv_frame_count(viewer) << ": " << name << '\n' << std::flush;
    }
};

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<long long> ParseCount(std::string_view text) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::optional<double> ParseSeconds(std::string_view text) {
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0.0) {
        return std::nullopt;
    }
    return value;
}

// The distance labels of the hole on show, as a script prints them.
std::string LabelsLine() {
    const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr || loader->GreenBackLabel() == nullptr) return "none";
    auto text = [](const SceneLabel* label) {
        return label == nullptr ? std::string("-")
               : label->Shown() ? label->Text()
                                : std::string("hidden");
    };
    std::string bunkers;
    for (const SceneLabel* label : loader->BunkerLabels()) {
        if (!bunkers.empty()) bunkers += ',';
        bunkers += text(label);
    }
    const platform::SceneObject* player = loader->PlayerPositionMarker();
    std::string where = "hidden";
    if (player != nullptr && player->ActiveInHierarchy()) {
        const platform::Vector3 p = player->GetTransform().Position();
        where = fmt::format("{:.1f},{:.1f}", p.x, p.z);
    }
    return fmt::format("front={} back={} bunkers={} player={}", text(loader->GreenFrontLabel()),
                       text(loader->GreenBackLabel()), bunkers.empty() ? "-" : bunkers, where);
}

}  // namespace

bool MakeLocationSource(const std::string& name, platform::Engine& engine,
                        std::function<void(const std::string&)> log,
                        std::unique_ptr<platform::LocationService>& source) {
    source.reset();
    if (name.rfind("nmea:", 0) == 0) {
        source = std::make_unique<platform::NmeaReplay>(
            name.substr(5), [&engine] { return engine.Time(); }, std::move(log));
    } else if (const auto port = platform::GpsdLocation::PortOf(name)) {
        source = std::make_unique<platform::GpsdLocation>("127.0.0.1", *port, std::move(log));
    } else if (name != "host") {
        return false;
    }
    if (source) engine.SetLocation(source.get());
    return true;
}

int RunHostScript(std::istream& script, std::ostream& out, std::ostream& err,
                  const HostScriptOptions& options) {
    Output output{&out};
    gv_config config{};
    config.struct_size = sizeof config;
    config.private_key_xml =
        options.PrivateKeyXml.empty() ? nullptr : options.PrivateKeyXml.c_str();
    config.true_shape = options.TrueShape ? 1 : 0;
    config.callbacks.user_data = &output;
    config.callbacks.hole_loaded = [](void* u) {
        ++static_cast<Output*>(u)->holesLoaded;
        static_cast<Output*>(u)->Callback("orbelHoleLoaded");
    };
    config.callbacks.hole_unloaded = [](void* u) {
        static_cast<Output*>(u)->Callback("orbelHoleUnloaded");
    };
    config.callbacks.settings_changed = [](void* u) {
        static_cast<Output*>(u)->Callback("orbelSettingsChanged");
    };
    config.callbacks.layup_planned = [](void* u, double latitude, double longitude) {
        static_cast<Output*>(u)->Callback(
            fmt::format("orbelLayupPlanned {} {}", latitude, longitude));
    };
    config.callbacks.log = [](void* u, const char* line) {
        *static_cast<Output*>(u)->out << "log: " << line << '\n' << std::flush;
    };

    gv_viewer* raw = nullptr;
    if (gv_create(&config, &raw) != GV_OK) {
        err << "cannot create a viewer\n";
        return 1;
    }
    std::unique_ptr<gv_viewer, decltype(&gv_destroy)> viewer(raw, &gv_destroy);
    output.viewer = raw;

    auto runFrames = [&](long long frames) {
        for (long long i = 0; i < frames; ++i) gv_tick(raw, kFrameSeconds);
    };
    auto fail = [&](long long lineNumber, std::string_view reason) {
        err << "line " << lineNumber << ": " << reason << '\n';
        return 1;
    };

    std::unique_ptr<platform::LocationService> source;
    auto logLine = [&out](const std::string& line) { out << "log: " << line << '\n'; };
    if (!MakeLocationSource(options.Location, ViewerOf(raw)->GetEngine(), logLine, source)) {
        err << "unknown location source '" << options.Location << "'\n";
        return 1;
    }
    // The replay goes before the viewer: give the engine its own source back first.
    struct LocationReset {
        gv_viewer* viewer;
        ~LocationReset() { ViewerOf(viewer)->GetEngine().SetLocation(nullptr); }
    } locationReset{raw};

    std::vector<std::string> lines;
    for (std::string line; std::getline(script, line);) lines.push_back(std::move(line));
    // Snapshots need every frame drawn from the start: the layer paint of a hole renders too.
    std::unique_ptr<platform::GlRenderer> gl;
    const bool snapshots = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        const std::string_view t = Trim(l);
        return t.substr(0, t.find_first_of(" \t")) == "snapshot";
    });
    if (snapshots) {
        std::string error;
        gl = platform::GlRenderer::CreateHeadless(1280, 720, error);
        if (!gl) {
            err << "snapshots need OpenGL ES: " << error << '\n';
            return 1;
        }
        platform::Engine& engine = ViewerOf(raw)->GetEngine();
        engine.SetRenderHook([&gl, &engine] { gl->RenderCameras(engine); });
    }

    std::optional<platform::LocationFix> lastFix;
    long long lineNumber = 0;
    for (const std::string& line : lines) {
        ++lineNumber;
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() == '#') continue;
        const auto space = text.find_first_of(" \t");
        const std::string_view command = text.substr(0, space);
        const std::string_view argument =
            space == std::string_view::npos ? std::string_view{} : Trim(text.substr(space));

        if (command == "Load3DView" || command == "ShowHole" || command == "UpdateSettings") {
            if (argument.empty())
                return fail(lineNumber, fmt::format("{} needs a JSON text", command));
            const std::string json(argument);
            if (command == "Load3DView") {
                gv_load_3d_view(raw, json.c_str());
            } else if (command == "ShowHole") {
                gv_show_hole(raw, json.c_str());
            } else {
                gv_update_settings(raw, json.c_str());
            }
        } else if (command == "Unload3DView") {
            if (!argument.empty()) return fail(lineNumber, "Unload3DView takes no argument");
            gv_unload_3d_view(raw);
        } else if (command == "frames") {
            const auto count = ParseCount(argument);
            if (!count || *count > kMaxFrames) {
                return fail(lineNumber,
                            fmt::format("frames needs a whole number from 0 to {}", kMaxFrames));
            }
            runFrames(*count);
        } else if (command == "seconds") {
            const auto seconds = ParseSeconds(argument);
            if (!seconds || *seconds / kFrameSeconds > static_cast<double>(kMaxFrames)) {
                return fail(lineNumber, "seconds needs a non-negative number of seconds");
            }
            // Whole frames of 1/60 s that cover the time asked for.
            runFrames(static_cast<long long>(std::ceil(*seconds / kFrameSeconds - 1e-9)));
        } else if (command == "gps") {
            std::istringstream words{std::string(argument)};
            double latitude = 0.0, longitude = 0.0;
            if (!(words >> latitude >> longitude) || !(words >> std::ws).eof()) {
                return fail(lineNumber, "gps needs LAT LON");
            }
            // The player allows location when the first fix is sent.
            gv_set_location_permission(raw, 1);
            if (gv_push_location(raw, latitude, longitude) != GV_OK) {
                return fail(lineNumber,
                            "gps needs a latitude within 90 and a longitude within 180 degrees");
            }
        } else if (command == "wait-hole") {
            if (!argument.empty()) return fail(lineNumber, "wait-hole takes no argument");
            const long long before = output.holesLoaded;
            for (long long i = 0; i < kWaitFrames && output.holesLoaded == before; ++i)
                runFrames(1);
            if (output.holesLoaded == before) out << "log: wait-hole: no hole loaded\n";
        } else if (command == "wait-fix") {
            if (!argument.empty()) return fail(lineNumber, "wait-fix takes no argument");
            // A daemon delivers fixes on the wall clock, so its frames are paced to it.
            const bool live = dynamic_cast<platform::GpsdLocation*>(source.get()) != nullptr;
            const platform::LocationService& location = ViewerOf(raw)->GetEngine().GetLocation();
            auto changed = [&] {
                const auto fix = location.LastFix();
                return fix && (!lastFix || fix->Latitude != lastFix->Latitude ||
                               fix->Longitude != lastFix->Longitude);
            };
            using Clock = std::chrono::steady_clock;
            const Clock::time_point deadline = Clock::now() + kWaitFixLive;
            for (long long i = 0; !changed(); ++i) {
                if (live ? Clock::now() >= deadline : i >= kWaitFrames) break;
                const Clock::time_point frameEnd = Clock::now() + std::chrono::microseconds(16667);
                runFrames(1);
                if (live) std::this_thread::sleep_until(frameEnd);
            }
            if (!changed()) {
                out << "log: wait-fix: no new fix\n";
            } else {
                lastFix = location.LastFix();
                // One more frame lets the hole view measure from it.
                runFrames(1);
                out << fmt::format("frame {}: fix {:.6f} {:.6f}\n", gv_frame_count(raw),
                                   lastFix->Latitude, lastFix->Longitude);
            }
        } else if (command == "labels") {
            if (!argument.empty()) return fail(lineNumber, "labels takes no argument");
            platform::Engine::Scope scope(ViewerOf(raw)->GetEngine());
            out << "frame " << gv_frame_count(raw) << ": labels " << LabelsLine() << '\n';
        } else if (command == "snapshot") {
            if (argument.empty()) return fail(lineNumber, "snapshot needs a file name");
            std::string error;
            if (!gl->WritePng(std::string(argument), error)) {
                err << "line " << lineNumber << ": " << error << '\n';
                return 1;
            }
            out << "frame " << gv_frame_count(raw) << ": snapshot " << argument << '\n'
                << std::flush;
        } else if (command == "fly" || command == "input-mode") {
            if (!argument.empty())
                return fail(lineNumber, fmt::format("{} takes no argument", command));
            const gv_status status = command == "fly" ? gv_fly(raw) : gv_toggle_input_mode(raw);
            if (status != GV_OK) out << "log: " << command << ": no hole view is loaded\n";
        } else if (command == "tap" || command == "rightclick" || command == "drag") {
            std::istringstream words{std::string(argument)};
            std::vector<double> numbers;
            for (double v = 0; words >> v;) numbers.push_back(v);
            const bool drag = command == "drag";
            const std::size_t wanted = drag ? 5 : 2;
            if (numbers.size() != wanted || !words.eof() ||
                !std::all_of(numbers.begin(), numbers.end(),
                             [](double v) { return std::isfinite(v); }) ||
                (drag &&
                 (numbers[4] < 1 || numbers[4] > 100000 || std::trunc(numbers[4]) != numbers[4]))) {
                return fail(lineNumber, drag ? "drag needs X1 Y1 X2 Y2 and a whole number of frames"
                                             : fmt::format("{} needs X and Y", command));
            }
            if (command == "tap") {
                gv_touch(raw, 0, GV_TOUCH_DOWN, numbers[0], numbers[1]);
                gv_mouse(raw, numbers[0], numbers[1], GV_MOUSE_LEFT);
                runFrames(1);
                gv_touch(raw, 0, GV_TOUCH_UP, numbers[0], numbers[1]);
                gv_mouse(raw, numbers[0], numbers[1], 0);
                runFrames(1);
            } else if (command == "rightclick") {
                gv_mouse(raw, numbers[0], numbers[1], GV_MOUSE_RIGHT);
                runFrames(1);
                gv_mouse(raw, numbers[0], numbers[1], 0);
                runFrames(1);
            } else {
                const auto steps = static_cast<long long>(numbers[4]);
                gv_touch(raw, 0, GV_TOUCH_DOWN, numbers[0], numbers[1]);
                gv_mouse(raw, numbers[0], numbers[1], GV_MOUSE_LEFT);
                runFrames(1);
                for (long long i = 1; i <= steps; ++i) {
                    const double t = static_cast<double>(i) / static_cast<double>(steps);
                    const double x = numbers[0] + (numbers[2] - numbers[0]) * t;
                    const double y = numbers[1] + (numbers[3] - numbers[1]) * t;
                    gv_touch(raw, 0, GV_TOUCH_MOVE, x, y);
                    gv_mouse(raw, x, y, GV_MOUSE_LEFT);
                    runFrames(1);
                }
                gv_touch(raw, 0, GV_TOUCH_UP, numbers[2], numbers[3]);
                gv_mouse(raw, numbers[2], numbers[3], 0);
                runFrames(1);
            }
        } else if (command == "touch") {
            // Whether the device has a touch screen: taps then come from touches, not the mouse.
            if (argument != "on" && argument != "off")
                return fail(lineNumber, "touch needs on or off");
            gv_set_touch_supported(raw, argument == "on" ? 1 : 0);
        } else if (command == "resize") {
            std::istringstream words{std::string(argument)};
            int w = 0, h = 0;
            std::string extra;
            if (!(words >> w >> h) || (words >> extra) || gv_resize(raw, w, h) != GV_OK) {
                return fail(lineNumber, "resize needs a WIDTH and a HEIGHT from 1 to 16384");
            }
            if (gl) gl->Resize(w, h);
        } else {
            return fail(lineNumber, fmt::format("unknown command '{}'", command));
        }
    }
    return 0;
}

}  // namespace golfview::demo
