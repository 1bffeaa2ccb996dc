/*
 * Runs a text script against a viewer as a host program would, through the C API, in ticks of a
 * fixed length. RunHostScript creates the viewer, chooses the location source, reads the whole
 * script and creates a renderer if a line needs one; RunLine then looks each command up in a table
 * and calls its handler. The handlers share one ScriptRun, and a non-zero result from one stops
 * the script. Meanwhile the viewer's callbacks write to an Output, which counts the holes loaded
 * for wait-hole and remembers failed loads, so a script whose lines all ran can still end with
 * status 1.
 */
#include "demo/HostScript.h"

#include "golfview/golfview.h"
#include "holeview/CourseTerrainLoader.h"
#include "host/CApiInternal.h"
#include "host/Viewer.h"
#include "platform/base/Memory.h"
#include "platform/engine/SceneMemory.h"
#include "platform/io/FileSystem.h"
#include "platform/location/GpsdLocation.h"
#include "platform/location/NmeaReplay.h"
#include "platform/render/GlRenderer.h"
#include "position/SceneLabel.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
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

// Script time advances by this much per tick, however long the tick really takes.
constexpr double kFrameSeconds = 1.0 / 60.0;
// The most frames one command may ask for, about 46 hours of script time. It also keeps the
// conversion in Seconds within range.
constexpr long long kMaxFrames = 10'000'000;
// Ten minutes of frames.
constexpr long long kWaitFrames = 36'000;
// The wall clock a daemon gets to deliver a fix.
constexpr std::chrono::seconds kWaitFixLive{90};

// The callbacks reach this through user_data, so it must outlive the viewer; RunHostScript
// declares it first for that reason.
struct Output {
    std::ostream* out;
    gv_viewer* viewer = nullptr;
    // Only ever counts up; wait-hole compares two readings of it.
    long long holesLoaded = 0;
    // Why the latest load failed, until a hole of it loads (a refused layer file is told before
    // its hole loads without it); the first load that never recovered decides the exit status.
    std::string pendingFailure;
    // Once set it is never cleared, so a later load that succeeds does not hide an earlier one
    // that failed.
    std::string lostLoad;

    // Closes the account of the load so far, before a new Load3DView and at the end of the script.
    // If course A fails with no hole loaded and course B then loads, A's reason moves to lostLoad
    // here and the script still ends with status 1.
    void NextLoad() {
        if (lostLoad.empty()) lostLoad = pendingFailure;
        pendingFailure.clear();
    }

    void Callback(std::string_view name) {
        *out << "frame " << gv_frame_count(viewer) << ": " << name << '\n' << std::flush;
    }
};

// The result is a view into `text`, which must stay alive. Stripping \r lets scripts with Windows
// line endings run, and a text of nothing but blanks gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The whole text must be the number: "12x" stops at the x and is refused, as are an empty text, a
// negative number and one too large for long long.
std::optional<long long> ParseCount(std::string_view text) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// from_chars also reads "inf" and "nan", which the finite test turns away.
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
    // "none" stands for the whole line when there is no loader or it has no back-of-green label
    // yet.
    if (loader == nullptr || loader->GreenBackLabel() == nullptr) return "none";
    // Keeps three cases apart: "-" for a label that does not exist, "hidden" for one not shown,
    // otherwise its text. A hidden bunker label keeps its place in the list, as in "hidden,155".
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
    // The marker counts as shown only when its parents are active too. Its ground position, x and
    // z, is printed to one decimal.
    std::string where = "hidden";
    if (player != nullptr && player->ActiveInHierarchy()) {
        const platform::Vector3 p = player->GetTransform().Position();
        where = fmt::format("{:.1f},{:.1f}", p.x, p.z);
    }
    return fmt::format("front={} back={} bunkers={} player={}", text(loader->GreenFrontLabel()),
                       text(loader->GreenBackLabel()), bunkers.empty() ? "-" : bunkers, where);
}

// A script as it runs: the viewer it drives, where it writes, and what its lines keep.
struct ScriptRun {
    // The pointers and references are borrowed from RunHostScript, which owns what they refer to
    // until the run ends.
    gv_viewer* viewer;
    Output& output;
    std::ostream& out;
    std::ostream& err;
    // Draws every frame when the script takes snapshots; null otherwise.
    platform::GlRenderer* gl;
    // The fix source --location named; null for the script's own gps lines.
    const platform::LocationService* source;
    // The fix wait-fix last reported; empty until then, so the first fix of all counts as new.
    std::optional<platform::LocationFix> lastFix;
    // Snapshots replace existing files.
    bool replace = false;
    // Blank lines and comments are counted too, so the number in an error message is the line's
    // place in the script.
    long long lineNumber = 0;

    // Ticks as fast as the machine allows; only wait-fix adds pauses, and only for a live source.
    void Frames(long long frames) {
        for (long long i = 0; i < frames; ++i) gv_tick(viewer, kFrameSeconds);
    }
    // Writes "line N: reason" to err; the exit status of the script.
    int Fail(std::string_view reason) {
        err << "line " << lineNumber << ": " << reason << '\n';
        return 1;
    }
};

// One command of a script: 0 when the script goes on, else the exit status it stops with (the
// reason written).
using ScriptCommand = int (*)(ScriptRun& run, std::string_view command, std::string_view argument);

// Load3DView, ShowHole and UpdateSettings: their JSON text as the host sends it.
template <gv_status (*Send)(gv_viewer*, const char*)>
int SendJson(ScriptRun& run, std::string_view command, std::string_view argument) {
    // The API function is a template argument, so one body serves three commands and each instance
    // still fits the ScriptCommand pointer type.
    if (argument.empty()) return run.Fail(fmt::format("{} needs a JSON text", command));
    // Comes before the send, so that a failure reported during it is charged to the new load and
    // not to the previous one.
    if (command == "Load3DView") run.output.NextLoad();
    // A text the viewer refuses changes nothing there: the script that sent it has failed.
    const gv_status status = Send(run.viewer, std::string(argument).c_str());
    // Other statuses do not stop the script. A course that fails to load is reported through the
    // load_failed callback and judged at the end.
    if (status == GV_ERROR_INVALID_JSON || status == GV_ERROR_INVALID_ARGUMENT)
        return run.Fail(
            fmt::format("{} refused its JSON text: {}", command, gv_status_text(status)));
    return 0;
}

int Unload(ScriptRun& run, std::string_view, std::string_view argument) {
    if (!argument.empty()) return run.Fail("Unload3DView takes no argument");
    gv_unload_3d_view(run.viewer);
    return 0;
}

int Frames(ScriptRun& run, std::string_view, std::string_view argument) {
    const auto count = ParseCount(argument);
    // 0 is accepted and runs no frame.
    if (!count || *count > kMaxFrames) {
        return run.Fail(fmt::format("frames needs a whole number from 0 to {}", kMaxFrames));
    }
    run.Frames(*count);
    return 0;
}

// A started frame counts in full: 1 second is 60 frames, and 0.02 seconds is 1.2 frames and so
// runs 2. The tiny amount taken off before rounding up keeps a quotient a hair above a whole
// number from costing one frame more.
int Seconds(ScriptRun& run, std::string_view, std::string_view argument) {
    const auto seconds = ParseSeconds(argument);
    // Compared in frames and before the cast, so the value always fits the integer it is converted
    // to.
    if (!seconds || *seconds / kFrameSeconds > static_cast<double>(kMaxFrames)) {
        return run.Fail("seconds needs a non-negative number of seconds");
    }
    // Whole frames of 1/60 s that cover the time asked for.
    run.Frames(static_cast<long long>(std::ceil(*seconds / kFrameSeconds - 1e-9)));
    return 0;
}

int Gps(ScriptRun& run, std::string_view, std::string_view argument) {
    std::istringstream words{std::string(argument)};
    double latitude = 0.0, longitude = 0.0;
    // After the two numbers only the end of the text may follow, so a third word is refused.
    if (!(words >> latitude >> longitude) || !(words >> std::ws).eof()) {
        return run.Fail("gps needs LAT LON");
    }
    // The player allows location when the first fix is sent.
    gv_set_location_permission(run.viewer, 1);
    // The range of the coordinates is checked by the viewer, whose refusal becomes the script's
    // error.
    if (gv_push_location(run.viewer, latitude, longitude) != GV_OK) {
        return run.Fail("gps needs a latitude within 90 and a longitude within 180 degrees");
    }
    return 0;
}

int WaitHole(ScriptRun& run, std::string_view, std::string_view argument) {
    if (!argument.empty()) return run.Fail("wait-hole takes no argument");
    // Only a hole loaded from here on ends the wait; one that loaded during earlier lines is
    // already in this count.
    const long long before = run.output.holesLoaded;
    for (long long i = 0; i < kWaitFrames && run.output.holesLoaded == before; ++i) run.Frames(1);
    // Running out of frames is logged but does not stop the script. A load that failed still
    // decides the exit status at the end.
    if (run.output.holesLoaded == before) run.out << "log: wait-hole: no hole loaded\n";
    return 0;
}

int WaitFix(ScriptRun& run, std::string_view, std::string_view argument) {
    if (!argument.empty()) return run.Fail("wait-fix takes no argument");
    // A daemon delivers fixes on the wall clock, so its frames are paced to it.
    const bool live = dynamic_cast<const platform::GpsdLocation*>(run.source) != nullptr;
    const platform::LocationService& location = ViewerOf(run.viewer)->GetEngine().GetLocation();
    // New means different coordinates from the last fix reported, so a source repeating the same
    // position does not end the wait. A fix that arrived before this command does count if it was
    // not reported yet.
    auto changed = [&] {
        const auto fix = location.LastFix();
        return fix && (!run.lastFix || fix->Latitude != run.lastFix->Latitude ||
                       fix->Longitude != run.lastFix->Longitude);
    };
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + kWaitFixLive;
    for (long long i = 0; !changed(); ++i) {
        // A live source is limited by the deadline, the others by the frame count, so a wait on a
        // replay does not depend on the speed of the machine.
        if (live ? Clock::now() >= deadline : i >= kWaitFrames) break;
        // 16,667 microseconds is 1/60 second rounded. Fixing the end before the tick makes the
        // time spent in it part of the frame.
        const Clock::time_point frameEnd = Clock::now() + std::chrono::microseconds(16667);
        run.Frames(1);
        if (live) std::this_thread::sleep_until(frameEnd);
    }
    // The loop also ends on a timeout, so the condition is tested once more to tell the two apart.
    if (!changed()) {
        run.out << "log: wait-fix: no new fix\n";
    } else {
        // Kept for the next wait-fix, which then needs different coordinates.
        run.lastFix = location.LastFix();
        // One more frame lets the hole view measure from it.
        run.Frames(1);
        run.out << fmt::format("frame {}: fix {:.6f} {:.6f}\n", gv_frame_count(run.viewer),
                               run.lastFix->Latitude, run.lastFix->Longitude);
    }
    return 0;
}

int Labels(ScriptRun& run, std::string_view, std::string_view argument) {
    if (!argument.empty()) return run.Fail("labels takes no argument");
    platform::Engine::Scope scope(ViewerOf(run.viewer)->GetEngine());
    run.out << "frame " << gv_frame_count(run.viewer) << ": labels " << LabelsLine() << '\n';
    return 0;
}

int Snapshot(ScriptRun& run, std::string_view, std::string_view argument) {
    if (argument.empty()) return run.Fail("snapshot needs a file name");
    // A name that does not pass as a PNG file's is turned down before anything is drawn or
    // written.
    if (const auto reason = platform::NotPngNameReason(std::string(argument)))
        return run.Fail(*reason);
    std::string error;
    // gl needs no null test: RunHostScript creates the renderer whenever a line holds this
    // command, and ends the run if it cannot.
    if (!run.gl->WritePng(std::string(argument), run.replace, error)) return run.Fail(error);
    run.out << "frame " << gv_frame_count(run.viewer) << ": snapshot " << argument << '\n'
            << std::flush;
    return 0;
}

// The process's resident memory and its peak since the last memory line (or the start), then
// what the renderer holds in the GL and the scenes keep on this side, by owner.
int Memory(ScriptRun& run, std::string_view, std::string_view argument) {
    if (!argument.empty()) return run.Fail("memory takes no argument");
    // 1,048,576 bytes make one MiB, so 1,572,864 bytes print as "1.5".
    auto mib = [](std::size_t bytes) { return fmt::format("{:.1f}", bytes / 1048576.0); };
    // Read once, so that all lines of the report carry the same frame number.
    const long long frame = gv_frame_count(run.viewer);
    if (const auto process = platform::ReadProcessMemory()) {
        run.out << fmt::format(
            "frame {}: memory: resident {} MiB, peak {} MiB since the last "
            "memory line\n",
            frame, mib(process->Resident), mib(process->Peak));
    } else {
        run.out << fmt::format("frame {}: memory: resident unknown\n", frame);
    }
    if (run.gl != nullptr) {
        const platform::GpuMemory gpu = run.gl->Memory();
        run.out << fmt::format(
            "frame {}: memory: GL {} MiB: terrain vertices {}, terrain splat maps {}, terrain "
            "indices {}, meshes {}, pictures {}, font atlases {}, paint targets {}, main view {}, "
            "sun's map {}, fragment count {}; {} programs\n",
            frame, mib(gpu.Total()), mib(gpu.TerrainVertices), mib(gpu.TerrainSplat),
            mib(gpu.TerrainIndices), mib(gpu.MeshBuffers), mib(gpu.Pictures), mib(gpu.FontAtlases),
            mib(gpu.PaintTargets), mib(gpu.MainView), mib(gpu.ShadowMap), mib(gpu.CountTarget),
            gpu.Programs);
    }
    // Measured from the engine's scenes rather than the renderer, so it does not depend on gl.
    const platform::SceneMemory scene =
        platform::MeasureSceneMemory(ViewerOf(run.viewer)->GetEngine());
    run.out << fmt::format(
        "frame {}: memory: scenes {} MiB: terrain heights {}, terrain splat maps {}, terrain "
        "layer pictures {}, meshes {}, pictures {}\n",
        frame, mib(scene.Total()), mib(scene.TerrainHeights), mib(scene.TerrainSplat),
        mib(scene.TerrainLooks), mib(scene.Meshes), mib(scene.Pictures));
    run.out << std::flush;
    // Comes after the peak was read, so the next memory line covers only what happens from here
    // on.
    platform::ResetPeakMemory();
    return 0;
}

// fly and input-mode: a request of the hole view, logged when there is none.
template <gv_status (*Request)(gv_viewer*)>
int AskHoleView(ScriptRun& run, std::string_view command, std::string_view argument) {
    if (!argument.empty()) return run.Fail(fmt::format("{} takes no argument", command));
    // A refused request is only logged, so a script may send one while no hole is on show.
    if (Request(run.viewer) != GV_OK) run.out << "log: " << command << ": no hole view is loaded\n";
    return 0;
}

// The pointer at (x, y) as both a touch and the mouse: pressed with `buttons` or released.
void Point(gv_viewer* viewer, gv_touch_phase phase, double x, double y, int buttons) {
    // Both calls carry the same position, so a script need not know which of the two inputs the
    // viewer is listening to.
    gv_touch(viewer, 0, phase, x, y);
    gv_mouse(viewer, x, y, buttons);
}

// Exactly `wanted` finite numbers, or none.
std::optional<std::vector<double>> Numbers(std::string_view argument, std::size_t wanted) {
    // Reading stops at the end of the text or at the first word that is no number, and eof() tells
    // which: "10 x" stops short of the end and is refused. "1 2 3" is refused by the count when
    // two are wanted.
    std::istringstream words{std::string(argument)};
    std::vector<double> numbers;
    for (double v = 0; words >> v;) numbers.push_back(v);
    if (numbers.size() != wanted || !words.eof() ||
        !std::all_of(numbers.begin(), numbers.end(), [](double v) { return std::isfinite(v); })) {
        return std::nullopt;
    }
    return numbers;
}

int Tap(ScriptRun& run, std::string_view command, std::string_view argument) {
    const auto at = Numbers(argument, 2);
    if (!at) return run.Fail(fmt::format("{} needs X and Y", command));
    // Press and release are separated by a tick, so the viewer sees the pointer down for one
    // frame, and the last tick lets it act on the release.
    Point(run.viewer, GV_TOUCH_DOWN, (*at)[0], (*at)[1], GV_MOUSE_LEFT);
    run.Frames(1);
    Point(run.viewer, GV_TOUCH_UP, (*at)[0], (*at)[1], 0);
    run.Frames(1);
    return 0;
}

int RightClick(ScriptRun& run, std::string_view command, std::string_view argument) {
    const auto at = Numbers(argument, 2);
    if (!at) return run.Fail(fmt::format("{} needs X and Y", command));
    // Sent as mouse input only, since a touch has no right button.
    gv_mouse(run.viewer, (*at)[0], (*at)[1], GV_MOUSE_RIGHT);
    run.Frames(1);
    gv_mouse(run.viewer, (*at)[0], (*at)[1], 0);
    run.Frames(1);
    return 0;
}

// From (X1, Y1) to (X2, Y2) in whole steps of a frame each.
int Drag(ScriptRun& run, std::string_view, std::string_view argument) {
    const auto numbers = Numbers(argument, 5);
    // The fifth number is the count of steps. At least 1 keeps the division below defined, and the
    // upper limit and the whole-number test make the cast exact.
    if (!numbers || (*numbers)[4] < 1 || (*numbers)[4] > 100000 ||
        std::trunc((*numbers)[4]) != (*numbers)[4]) {
        return run.Fail("drag needs X1 Y1 X2 Y2 and a whole number of frames");
    }
    const double x1 = (*numbers)[0], y1 = (*numbers)[1], x2 = (*numbers)[2], y2 = (*numbers)[3];
    const auto steps = static_cast<long long>((*numbers)[4]);
    Point(run.viewer, GV_TOUCH_DOWN, x1, y1, GV_MOUSE_LEFT);
    run.Frames(1);
    for (long long i = 1; i <= steps; ++i) {
        // Starts at step 1, as the press already stands at the start, and reaches t = 1 at the
        // last step. Four steps from x 0 to 100 move to 25, 50, 75 and 100.
        const double t = static_cast<double>(i) / static_cast<double>(steps);
        Point(run.viewer, GV_TOUCH_MOVE, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, GV_MOUSE_LEFT);
        run.Frames(1);
    }
    // Released where the last move ended. The whole drag takes two frames more than its steps, one
    // for the press and one for the release.
    Point(run.viewer, GV_TOUCH_UP, x2, y2, 0);
    run.Frames(1);
    return 0;
}

// Whether the device has a touch screen: taps then come from touches, not the mouse.
int Touch(ScriptRun& run, std::string_view, std::string_view argument) {
    // The word must match exactly, in lower case.
    if (argument != "on" && argument != "off") return run.Fail("touch needs on or off");
    gv_set_touch_supported(run.viewer, argument == "on" ? 1 : 0);
    return 0;
}

int Resize(ScriptRun& run, std::string_view, std::string_view argument) {
    std::istringstream words{std::string(argument)};
    int w = 0, h = 0;
    std::string extra;
    // Evaluated from left to right: the viewer is resized only after two whole numbers were read
    // and nothing follows them.
    if (!(words >> w >> h) || (words >> extra) || gv_resize(run.viewer, w, h) != GV_OK) {
        return run.Fail("resize needs a WIDTH and a HEIGHT from 1 to 16384");
    }
    // Follows only once the viewer has accepted the size, so the picture and the viewer keep the
    // same dimensions.
    if (run.gl != nullptr) run.gl->Resize(w, h);
    return 0;
}

// Pairs the word a script uses with its handler; several words may share one handler template.
struct NamedCommand {
    std::string_view Name;
    ScriptCommand Run;
};

// The names are matched exactly, including case. A new command needs its entry here and a larger
// array size, or the table does not compile.
constexpr std::array<NamedCommand, 19> kCommands = {{
    {"Load3DView", &SendJson<gv_load_3d_view>},
    {"ShowHole", &SendJson<gv_show_hole>},
    {"UpdateSettings", &SendJson<gv_update_settings>},
    {"Unload3DView", &Unload},
    {"frames", &Frames},
    {"seconds", &Seconds},
    {"gps", &Gps},
    {"wait-hole", &WaitHole},
    {"wait-fix", &WaitFix},
    {"labels", &Labels},
    {"snapshot", &Snapshot},
    {"memory", &Memory},
    {"fly", &AskHoleView<gv_fly>},
    {"input-mode", &AskHoleView<gv_toggle_input_mode>},
    {"tap", &Tap},
    {"rightclick", &RightClick},
    {"drag", &Drag},
    {"touch", &Touch},
    {"resize", &Resize},
}};

// Runs one line of the script: a command and its argument, or nothing for a blank line or a
// comment.
int RunLine(ScriptRun& run, std::string_view line) {
    // The command and argument are views into `line`. "  tap  10 20 " gives the command "tap" and
    // the argument "10 20".
    const std::string_view text = Trim(line);
    // # starts a comment only at the front of a line; further on it belongs to the argument.
    if (text.empty() || text.front() == '#') return 0;
    // Without a blank the search gives npos, and the whole text is then the command.
    const auto space = text.find_first_of(" \t");
    const std::string_view command = text.substr(0, space);
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view{} : Trim(text.substr(space));
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const NamedCommand& c) { return c.Name == command; });
    if (found == kCommands.end()) return run.Fail(fmt::format("unknown command '{}'", command));
    return found->Run(run, command, argument);
}

}  // namespace

// Accepts "nmea:" followed by a name, a gpsd name that PortOf understands, or "host", which
// succeeds with an empty source and leaves the engine's own in place. The caller owns the source
// while the engine keeps a plain pointer to it, so the engine must be given another before the
// source is destroyed.
bool MakeLocationSource(const std::string& name, platform::Engine& engine,
                        std::function<void(const std::string&)> log,
                        std::unique_ptr<platform::LocationService>& source) {
    source.reset();
    // rfind from position 0 tests only the front of the name, and substr(5) then drops those five
    // characters.
    if (name.rfind("nmea:", 0) == 0) {
        // The replay reads the engine's time, so it keeps pace with the script's ticks and not
        // with the wall clock. The engine must outlive it.
        source = std::make_unique<platform::NmeaReplay>(
            name.substr(5), [&engine] { return engine.Time(); }, std::move(log));
    } else if (const auto port = platform::GpsdLocation::PortOf(name)) {
        // Connects over the loopback interface, so the daemon has to run on this machine.
        source = std::make_unique<platform::GpsdLocation>("127.0.0.1", *port, std::move(log));
    } else if (name != "host") {
        return false;
    }
    if (source) engine.SetLocation(source.get());
    return true;
}

int RunHostScript(std::istream& script, std::ostream& out, std::ostream& err,
                  const HostScriptOptions& options) {
    Output output{&out, nullptr, 0, {}, {}};
    gv_config config{};
    // Tells the library how large the structure is that it was handed.
    config.struct_size = sizeof config;
    // An empty key is passed as null. Otherwise the pointer reaches into `options`, which outlives
    // the viewer.
    config.private_key_xml =
        options.PrivateKeyXml.empty() ? nullptr : options.PrivateKeyXml.c_str();
    config.true_shape = options.TrueShape ? 1 : 0;
    config.golfer_view = options.GolferView ? 1 : 0;
    config.callbacks.user_data = &output;
    // The callbacks are plain C function pointers, so the lambdas capture nothing and get the
    // Output through user_data.
    config.callbacks.hole_loaded = [](void* u) {
        ++static_cast<Output*>(u)->holesLoaded;
        // A hole that loads settles earlier complaints about the same load, such as a refused
        // layer file.
        static_cast<Output*>(u)->pendingFailure.clear();
        static_cast<Output*>(u)->Callback("orbelHoleLoaded");
    };
    config.callbacks.load_failed = [](void* u, const char* reason) {
        auto* told = static_cast<Output*>(u);
        told->Callback(fmt::format("orbelLoadFailed {}", reason));
        // Keeps the first reason of a load, so later complaints do not cover up where it began.
        if (told->pendingFailure.empty()) told->pendingFailure = reason;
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
    // From here on each return destroys the viewer.
    std::unique_ptr<gv_viewer, decltype(&gv_destroy)> viewer(raw, &gv_destroy);
    output.viewer = raw;

    std::unique_ptr<platform::LocationService> source;
    auto logLine = [&out](const std::string& line) { out << "log: " << line << '\n'; };
    if (!MakeLocationSource(options.Location, ViewerOf(raw)->GetEngine(), logLine, source)) {
        err << "unknown location source '" << options.Location << "'\n";
        return 1;
    }
    // The replay goes before the viewer: give the engine its own source back first.
    struct LocationReset {
        // Locals are destroyed in reverse order, so this runs before `source` and `viewer` go. It
        // must stay declared after both.
        gv_viewer* viewer;
        ~LocationReset() { ViewerOf(viewer)->GetEngine().SetLocation(nullptr); }
    } locationReset{raw};

    // The whole script is read before its first line runs, because the search below has to look
    // ahead. A script typed or piped in therefore starts only at the end of its input.
    std::vector<std::string> lines;
    for (std::string line; std::getline(script, line);) lines.push_back(std::move(line));
    // Snapshots need every frame drawn from the start: the layer paint of a hole renders too.
    // So does a memory line, which counts what the renderer holds.
    std::unique_ptr<platform::GlRenderer> gl;
    // Splits lines as RunLine does, so a commented-out snapshot does not ask for a renderer.
    const bool snapshots = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        const std::string_view t = Trim(l);
        const std::string_view command = t.substr(0, t.find_first_of(" \t"));
        return command == "snapshot" || command == "memory";
    });
    if (snapshots) {
        std::string error;
        // The picture size until a resize line changes it. A failure here ends the run before the
        // first command.
        gl = platform::GlRenderer::CreateHeadless(1280, 720, error);
        if (!gl) {
            err << "snapshots need OpenGL ES: " << error << '\n';
            return 1;
        }
        platform::Engine& engine = ViewerOf(raw)->GetEngine();
        engine.SetRenderHook([&gl, &engine] { gl->RenderCameras(engine); });
    }

    // The values follow the order of ScriptRun's fields, so a field added there in between has to
    // be added here too.
    ScriptRun run{raw, output, out, err, gl.get(), source.get(), std::nullopt, options.Force};
    for (const std::string& line : lines) {
        ++run.lineNumber;
        // The command has already written its reason, and the check for failed loads below is
        // passed over.
        if (const int status = RunLine(run, line); status != 0) return status;
    }
    // The last load has no Load3DView after it to close its account, so this does it before
    // lostLoad is read.
    output.NextLoad();
    if (!output.lostLoad.empty()) {
        err << "the course did not load: " << output.lostLoad << '\n';
        return 1;
    }
    return 0;
}

}  // namespace golfview::demo
