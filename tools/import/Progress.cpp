/*
 * Prints one progress update for each call to Done, from the course's JSON and the running counts.
 * Bar mode redraws one terminal line and sets _drawn, which Finish reads to decide whether that
 * line still needs its newline. Call Finish after the last Done.
 */
#include "Progress.h"

#include <fmt/format.h>
#include <unistd.h>

#include <string>

namespace golfview::tools {
namespace {

constexpr int kBarWidth = 30;
constexpr std::size_t kNameWidth = 40;

}  // namespace

ImportProgress::Mode ImportProgress::ModeFor(std::FILE* out, bool quiet) {
    if (quiet) return Mode::Quiet;
    return isatty(fileno(out)) ? Mode::Bar : Mode::Lines;
}

void ImportProgress::Done(const nlohmann::json& course, int done, int total) {
    if (_mode == Mode::Quiet) return;
    const std::string status = course.value("status", "");
    std::string name = course.value("name", "");
    if (name.empty()) name = course.value("id", "");
    if (_mode == Mode::Lines) {
        fmt::print(_out, "{}/{} {} {} {}{}\n", done, total, status, course.value("id", ""), name,
                   course.contains("holes") ? fmt::format(" ({} holes)", course["holes"].get<int>())
                                            : std::string());
        std::fflush(_out);
        return;
    }
    // Integer division rounds down: 3 of 7 fills 3 * 30 / 7 = 12 cells. A total of 0 shows a full
    // bar; done must not exceed total, since the blanks' count is cast to an unsigned size.
    const int filled = total > 0 ? done * kBarWidth / total : kBarWidth;
    if (name.size() > kNameWidth) {
        std::size_t cut = kNameWidth;
        // Not inside a character of more than one byte.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
        name.resize(cut);
    }
    // The padding to kNameWidth wipes out the rest of a longer name drawn before.
    fmt::print(_out, "\r[{}{}] {}/{} {:<{}}", std::string(static_cast<std::size_t>(filled), '#'),
               std::string(static_cast<std::size_t>(kBarWidth - filled), ' '), done, total, name,
               kNameWidth);
    std::fflush(_out);
    _drawn = true;
}

void ImportProgress::Finish() {
    if (_drawn) fmt::print(_out, "\n");
    _drawn = false;
}

}  // namespace golfview::tools
