#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>

// How an import of several courses shows its progress: a bar on a terminal, a line a course
// otherwise, nothing when asked to be quiet.
namespace golfview::tools {

class ImportProgress {
public:
    enum class Mode { Bar, Lines, Quiet };
    // A bar when `out` is a terminal, unless quiet.
    static Mode ModeFor(std::FILE* out, bool quiet);

    ImportProgress(std::FILE* out, Mode mode) : _out(out), _mode(mode) {}
    // A course has ended (one call at a time).
    void Done(const nlohmann::json& course, int done, int total);
    // Ends the bar's line.
    void Finish();

private:
    std::FILE* _out;
    Mode _mode;
    bool _drawn = false;
};

}  // namespace golfview::tools
