#pragma once

#include <string>

namespace golfview::tools {

// Progress of work that takes more than a few seconds, on stderr: one bar updated in place on a
// terminal, a plain line at every tenth otherwise (logs and pipes get no carriage returns), and
// nothing when quiet.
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

private:
    enum class Mode { Quiet, Terminal, Lines };
    std::string _what;
    int _total;
    Mode _mode;
    int _lastTenth = 0;
    bool _drawn = false;
};

}  // namespace golfview::tools
