#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace golfview::demo {

// What a script of the standalone viewer drives: its window or headless frame, or a stand-in.
class ViewScriptTarget {
public:
    virtual ~ViewScriptTarget() = default;
    // Runs one frame; false once the window is closed.
    virtual bool Frame() = 0;
    virtual long long FrameNumber() const = 0;
    // Holes built so far, by the course viewer or the harness's hole view.
    virtual int HolesBuilt() const = 0;
    // Clicks the control of that name (frames run while it is pressed); false when none is
    // shown by that name.
    virtual bool Click(const std::string& name) = 0;
    // The names of the controls shown.
    virtual std::vector<std::string> Controls() const = 0;
    // Where each control shown was drawn in the last frame: one line each.
    virtual std::vector<std::string> ControlPlaces() const = 0;
    virtual bool Screenshot(const std::string& file, std::string& error) = 0;
    // Asks for a new size and runs frames until it took (or a few went by); the size then.
    virtual std::pair<int, int> Resize(int width, int height) = 0;
};

// "a, b, c", or "none" for no names.
std::string JoinedNames(const std::vector<std::string>& names);

// The most frames one line may ask for: ten minutes at 60 a second.
constexpr long long kMaxViewScriptFrames = 36'000;

// Runs a script's lines: frames N, wait-built, click NAME, screenshot FILE, resize W H, controls,
// quit, # comments. What happens is printed to `out` with its frame; 0, or 1 with
// "NAME:LINE: reason" on `err` at the first bad line.
int RunViewScript(std::istream& script, const std::string& name, ViewScriptTarget& target,
                  std::ostream& out, std::ostream& err);

}  // namespace golfview::demo
