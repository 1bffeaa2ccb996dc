/*
 * Shows progress on stderr in one of three modes, chosen when the object is made. On a terminal,
 * Step and Item draw a bar over the last one with a carriage return; otherwise they print lines or
 * nothing. _drawn records that a bar's line is still open, so a second Finish adds no further line
 * break.
 */
#include "Progress.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <utility>

namespace golfview::tools {
namespace {

// The bar of named items, and the room its names take on it.
constexpr int kItemBarWidth = 30;
constexpr std::size_t kNameWidth = 40;

}  // namespace

// A total below 1 becomes 1, as Step divides by it.
Progress::Progress(std::string what, int total, bool quiet)
    : _what(std::move(what)),
      _total(std::max(total, 1)),
      _mode(quiet                     ? Mode::Quiet
            : ::isatty(STDERR_FILENO) ? Mode::Terminal
                                      : Mode::Lines) {}

Progress::~Progress() { Finish(); }

void Progress::Finish() {
    if (_mode == Mode::Terminal && _drawn) std::cerr << '\n' << std::flush;
    _drawn = false;
}

void Progress::Done(int done) {
    // The guess gives way to the real count: 37 steps of a guessed 50 show as 100%.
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
        // One line for each new tenth reached: 12% prints, 18% then does not, and a jump to 35%
        // prints once.
        _lastTenth = percent / 10;
        std::cerr << fmt::format("{}: {}% ({})\n", _what, percent, done) << std::flush;
    }
}

void Progress::Item(int done, int total, std::string name, const std::string& line) {
    if (_mode == Mode::Quiet) return;
    if (_mode == Mode::Lines) {
        std::cerr << line << '\n' << std::flush;
        return;
    }
    // A total of 0 shows a full bar; 7 of 20 fills 10 of the 30 places.
    const int filled = total > 0 ? done * kItemBarWidth / total : kItemBarWidth;
    if (name.size() > kNameWidth) {
        std::size_t cut = kNameWidth;
        // Not inside a character of more than one byte.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
        name.resize(cut);
    }
    // The name is padded to kNameWidth so that a short one wipes out a longer one before it.
    std::cerr << fmt::format("\r[{}{}] {}/{} {:<{}}",
                             std::string(static_cast<std::size_t>(filled), '#'),
                             std::string(static_cast<std::size_t>(kItemBarWidth - filled), ' '),
                             done, total, name, kNameWidth)
              << std::flush;
    _drawn = true;
}

}  // namespace golfview::tools
