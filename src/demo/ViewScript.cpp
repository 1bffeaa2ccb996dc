/*
 * Reads a script line by line and turns each command into calls on a ViewScriptTarget, printing
 * what happened with the frame number. The run ends with 0 at the end of the script, at quit or
 * once a frame reports the window closed, and with 1 at the first command that fails. Lines take
 * effect as they are read, so those before a bad line have already run.
 */
#include "demo/ViewScript.h"

#include <fmt/format.h>

#include <istream>
#include <ostream>
#include <sstream>

namespace golfview::demo {
std::string JoinedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

int RunViewScript(std::istream& script, const std::string& name, ViewScriptTarget& target,
                  std::ostream& out, std::ostream& err) {
    int lineNumber = 0;
    bool open = true;
    // Once a frame returns false, `open` stays false, and this ends both the frame loops and the
    // script.
    auto frame = [&] { open = target.Frame() && open; };
    for (std::string line; open && std::getline(script, line);) {
        ++lineNumber;
        std::istringstream words(line);
        std::string command;
        // front() is reached only after a word was read, so it is never called on an empty string.
        // Skipped lines were already counted, which keeps reported numbers true to the file.
        if (!(words >> command) || command.front() == '#') continue;
        // Returns the exit status, so a failing command can report and leave in one statement.
        auto bad = [&](const std::string& reason) {
            err << "golfview: " << name << ':' << lineNumber << ": " << reason << '\n';
            return 1;
        };
        if (command == "frames") {
            long long n = 0;
            if (!(words >> n) || n < 0 || n > kMaxViewScriptFrames) {
                return bad(fmt::format("frames needs a count from 0 to {}", kMaxViewScriptFrames));
            }
            for (long long i = 0; i < n && open; ++i) frame();
        } else if (command == "wait-built") {
            // Frames until one more hole was built, at most a minute of them.
            const int before = target.HolesBuilt();
            // Counting starts from this line, so a hole built earlier does not satisfy it. 3600
            // frames are a minute at 60 a second.
            for (int i = 0; i < 3600 && target.HolesBuilt() == before && open; ++i) frame();
            // Also reached when the window closes during the wait, which then gives status 1
            // unless a hole was built.
            if (target.HolesBuilt() == before) return bad("no hole was built");
        } else if (command == "click") {
            std::string control;
            if (!(words >> control)) return bad("click needs a control's name");
            if (!target.Click(control)) {
                return bad(fmt::format("no control named {} here; the controls here: {}", control,
                                       JoinedNames(target.Controls())));
            }
            // Clicking may itself run frames, so the number printed is the one after the click.
            out << "frame " << target.FrameNumber() << ": click " << control << '\n' << std::flush;
        } else if (command == "screenshot") {
            std::string file;
            if (!(words >> file)) return bad("screenshot needs a file name");
            std::string error;
            if (!target.Screenshot(file, error)) {
                // Carries the target's own message without a script line number.
                err << "golfview: " << error << '\n';
                return 1;
            }
            out << "frame " << target.FrameNumber() << ": screenshot " << file << '\n'
                << std::flush;
        } else if (command == "resize") {
            int w = 0, h = 0;
            if (!(words >> w >> h) || w < 64 || h < 64 || w > 8192 || h > 8192)
                return bad("resize needs WIDTH HEIGHT");
            // Prints the size the target reports, which need not be the one asked for.
            const auto [width, height] = target.Resize(w, h);
            out << "frame " << target.FrameNumber() << ": size " << width << "x" << height << '\n'
                << std::flush;
        } else if (command == "controls") {
            for (const std::string& place : target.ControlPlaces())
                out << "frame " << target.FrameNumber() << ": control " << place << '\n';
            out << std::flush;
        } else if (command == "quit") {
            break;
        } else {
            return bad("unknown command '" + command + "'");
        }
    }
    return 0;
}

}  // namespace golfview::demo
