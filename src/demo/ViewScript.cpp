/*
 * Runs a text script line by line against a ViewScriptTarget. RunViewScript finds a line's first
 * word in kCommands and hands the remaining words to that command's function. The functions share
 * a ViewScriptRun, which holds the target, the streams, the line number and whether the window is
 * still open. A function that returns no value lets the script go on; a returned status ends it.
 */
#include "demo/ViewScript.h"

#include "platform/io/FileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

namespace golfview::demo {
namespace {

// A script as it runs: what it drives, where it writes and the line it is at.
struct ViewScriptRun {
    ViewScriptTarget& target;
    std::ostream& out;
    std::ostream& err;
    const std::string& name;
    int lineNumber = 0;
    bool open = true;

    // The target is called first, so the frame runs whatever open holds; once false, open stays
    // false.
    void Frame() { open = target.Frame() && open; }
    // Writes "NAME:LINE: reason" to err; the exit status of the script.
    int Bad(const std::string& reason) {
        err << "golfview: " << name << ':' << lineNumber << ": " << reason << '\n';
        return 1;
    }
};

// One command of a script, reading its arguments from `words`: none when the script goes on,
// else the exit status it stops with (a failure's reason written).
using ViewScriptCommand = std::optional<int> (*)(ViewScriptRun& run, std::istringstream& words);

std::optional<int> Frames(ViewScriptRun& run, std::istringstream& words) {
    long long n = 0;
    // Text that is no number, or one too large for the type, fails the read and is refused like a
    // count out of range.
    if (!(words >> n) || n < 0 || n > kMaxViewScriptFrames) {
        return run.Bad(fmt::format("frames needs a count from 0 to {}", kMaxViewScriptFrames));
    }
    // A window closed midway ends the loop without an error; RunViewScript then stops with 0.
    for (long long i = 0; i < n && run.open; ++i) run.Frame();
    return std::nullopt;
}

std::optional<int> WaitBuilt(ViewScriptRun& run, std::istringstream&) {
    // Frames until one more hole was built, at most a minute of them.
    const int before = run.target.HolesBuilt();
    for (int i = 0; i < 3600 && run.target.HolesBuilt() == before && run.open; ++i) run.Frame();
    // The count decides, not the window: a hole built in the frame that closed it still passes,
    // while closing without one is an error.
    if (run.target.HolesBuilt() == before) return run.Bad("no hole was built");
    return std::nullopt;
}

std::optional<int> Click(ViewScriptRun& run, std::istringstream& words) {
    std::string control;
    if (!(words >> control)) return run.Bad("click needs a control's name");
    if (!run.target.Click(control)) {
        return run.Bad(fmt::format("no control named {} here; the controls here: {}", control,
                                   JoinedNames(run.target.Controls())));
    }
    // Printed after the click, so the number includes the frames that ran while the control was
    // pressed.
    run.out << "frame " << run.target.FrameNumber() << ": click " << control << '\n' << std::flush;
    return std::nullopt;
}

std::optional<int> Screenshot(ViewScriptRun& run, std::istringstream& words) {
    std::string file;
    if (!(words >> file)) return run.Bad("screenshot needs a file name");
    std::string error;
    // Checked before the target is asked, so a refused name never reaches its Screenshot.
    if (const auto reason = platform::NotPngNameReason(file)) {
        run.err << "golfview: " << *reason << '\n';
        return 1;
    }
    if (!run.target.Screenshot(file, error)) {
        run.err << "golfview: " << error << '\n';
        return 1;
    }
    run.out << "frame " << run.target.FrameNumber() << ": screenshot " << file << '\n'
            << std::flush;
    return std::nullopt;
}

std::optional<int> Resize(ViewScriptRun& run, std::istringstream& words) {
    int w = 0, h = 0;
    if (!(words >> w >> h) || w < 64 || h < 64 || w > 8192 || h > 8192)
        return run.Bad("resize needs WIDTH HEIGHT");
    // The size printed is the one the target reports, which may differ from the one asked for.
    const auto [width, height] = run.target.Resize(w, h);
    run.out << "frame " << run.target.FrameNumber() << ": size " << width << "x" << height << '\n'
            << std::flush;
    return std::nullopt;
}

std::optional<int> Controls(ViewScriptRun& run, std::istringstream&) {
    for (const std::string& place : run.target.ControlPlaces())
        run.out << "frame " << run.target.FrameNumber() << ": control " << place << '\n';
    run.out << std::flush;
    return std::nullopt;
}

// The 0 is a value, unlike the empty result of the other commands, so the lines after it are not
// read.
std::optional<int> Quit(ViewScriptRun&, std::istringstream&) { return 0; }

struct NamedViewScriptCommand {
    std::string_view Name;
    ViewScriptCommand Run;
};

// The array's size must be raised with the list, or an added entry does not compile. Names match
// whole and in exact case.
constexpr std::array<NamedViewScriptCommand, 7> kCommands = {{
    {"frames", &Frames},
    {"wait-built", &WaitBuilt},
    {"click", &Click},
    {"screenshot", &Screenshot},
    {"resize", &Resize},
    {"controls", &Controls},
    {"quit", &Quit},
}};

}  // namespace

std::string JoinedNames(const std::vector<std::string>& names) {
    std::string out;
    // The separator goes in only once there is text, so "a" and "b" give "a, b".
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

int RunViewScript(std::istream& script, const std::string& name, ViewScriptTarget& target,
                  std::ostream& out, std::ostream& err) {
    ViewScriptRun run{target, out, err, name};
    // open is tested before reading, so no further line is taken once the window has closed.
    for (std::string line; run.open && std::getline(script, line);) {
        // Blank and comment lines count too, so errors give the line as an editor shows it.
        ++run.lineNumber;
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command.front() == '#') continue;
        const auto found =
            std::find_if(kCommands.begin(), kCommands.end(),
                         [&](const NamedViewScriptCommand& c) { return c.Name == command; });
        if (found == kCommands.end()) return run.Bad("unknown command '" + command + "'");
        // Tests whether there is a status, not its value, so that quit's 0 also stops the script.
        if (const auto status = found->Run(run, words)) return *status;
    }
    return 0;
}

}  // namespace golfview::demo
