#include "Progress.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <utility>

namespace golfview::tools {

Progress::Progress(std::string what, int total, bool quiet)
    : _what(std::move(what)),
      _total(std::max(total, 1)),
      _mode(quiet                     ? Mode::Quiet
            : ::isatty(STDERR_FILENO) ? Mode::Terminal
                                      : Mode::Lines) {}

Progress::~Progress() {
    if (_mode == Mode::Terminal && _drawn) std::cerr << '\n' << std::flush;
}

void Progress::Done(int done) {
    _total = std::max(done, 1);
    Step(done);
}

void Progress::Step(int done) {
    const int shown = std::clamp(done, 0, _total);
    const int percent = shown * 100 / _total;
    if (_mode == Mode::Terminal) {
        constexpr int kWidth = 40;
        const int filled = shown * kWidth / _total;
        std::cerr << fmt::format("\r{} [{}{}] {:3}% ({})", _what, std::string(filled, '#'),
                                 std::string(kWidth - filled, ' '), percent, done)
                  << std::flush;
        _drawn = true;
    } else if (_mode == Mode::Lines && percent / 10 > _lastTenth) {
        _lastTenth = percent / 10;
        std::cerr << fmt::format("{}: {}% ({})\n", _what, percent, done) << std::flush;
    }
}

}  // namespace golfview::tools
