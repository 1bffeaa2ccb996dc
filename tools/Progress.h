#pragma once

#include <string>

namespace golfview::tools {

// Progress of work that takes more than a few seconds, on stderr: one bar updated in place on a
// terminal, plain lines otherwise (logs and pipes get no carriage returns), and nothing when
// quiet. Steps of a whole show a percentage, a line at every tenth; named items (the courses of
// an import) show how many of them are done, a line each.
class Progress {
public:
    // `total` steps make the whole; a guess is fine, steps beyond it count as the whole.
    Progress(std::string what, int total, bool quiet);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Step(int done);
    // The work ended after `done` steps: shown whole, however far the guess was off.
    void Done(int done);

    // The item `name` ended, `done` of `total`: its name on the bar, or `line` on a line of its
    // own. One call at a time.
    void Item(int done, int total, std::string name, const std::string& line);

    // Ends the bar's line (the destructor does too).
    void Finish();

private:
    enum class Mode { Quiet, Terminal, Lines };
    std::string _what;
    int _total;
    Mode _mode;
    int _lastTenth = 0;
    bool _drawn = false;
};

}  // namespace golfview::tools
