/*
 * Builds the JSON of a course's scorecard facts from its tagged features: each hole's par,
 * handicap, name, length and tees, the course's name and id, and the lateral water's indices. Tag
 * text becomes a number only through Whole, which turns down anything but a small whole number. A
 * missing value is mostly written as null, so a reader finds the key on every hole.
 */
#include "CourseFacts.h"

#include "CourseImport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace golfview::tools::import {
namespace {

constexpr int kVersion = 1;
constexpr double kMetresPerYard = 0.9144;
constexpr int kHighestPar = 10;
constexpr int kHighestHandicap = 99;

// A whole number from 1 to `highest` in a tag, or none.
std::optional<int> Whole(const std::string& text, int highest) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::string digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // Two digits at most, so stoi cannot overflow. " 4 " gives 4, while "4/5", "-3" and "004" give
    // none; "0" gets through here and fails the range below.
    if (digits.empty() || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    const int n = std::stoi(digits);
    if (n < 1 || n > highest) return std::nullopt;
    return n;
}

// The first of a hole's lines that has the tag.
std::optional<int> FirstOf(const Hole& h, std::optional<int> (*of)(const Feature&)) {
    for (const LineOfPlay& l : h.Lines) {
        // A line with a missing or unusable tag does not end the search: with "x" on the first
        // line and "4" on the second, the hole gets 4.
        if (const auto n = of(*l.Line)) return n;
    }
    return std::nullopt;
}

nlohmann::json TextOrNull(const std::string& text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

nlohmann::json NumberOrNull(const std::optional<int>& n) {
    return n ? nlohmann::json(*n) : nlohmann::json(nullptr);
}

double Tenths(double v) { return std::round(v * 10.0) / 10.0; }

// A tee's colour: tee=* as OpenStreetMap maps it ("gold", "gold;white"), else colour=*.
std::string ColourOf(const Feature& tee) {
    for (const char* key : {"tee", "colour", "color"}) {
        // The value is kept whole, so "gold;white" stays one text.
        if (std::string c = Tag(tee, key); !c.empty()) return c;
    }
    return {};
}

}  // namespace

std::optional<int> ParOf(const Feature& line) { return Whole(Tag(line, "par"), kHighestPar); }

std::optional<int> HandicapOf(const Feature& line) {
    return Whole(Tag(line, "handicap"), kHighestHandicap);
}

nlohmann::json CourseFacts(const Feature& outline, const HoleSet& set,
                           const std::vector<int>& lateralWater) {
    nlohmann::json holes = nlohmann::json::array();
    for (const Hole* h : set.Holes) {
        nlohmann::json tees = nlohmann::json::array();
        for (const Feature* t : h->Tees)
            tees.push_back(
                {{"ref", TextOrNull(Tag(*t, "ref"))}, {"colour", TextOrNull(ColourOf(*t))}});
        // Yards are worked out from the unrounded metres, so rounding is not done twice: 365.76 m
        // is written as 365.8 m and 400 yards.
        const double metres = LineOf(*h)->get_Length();
        nlohmann::json hole{{"hole", h->InFolder},
                            {"par", NumberOrNull(FirstOf(*h, ParOf))},
                            {"handicap", NumberOrNull(FirstOf(*h, HandicapOf))},
                            {"name", TextOrNull(Tag(*h->Line, "name"))},
                            {"lengthMetres", Tenths(metres)},
                            {"lengthYards", Tenths(metres / kMetresPerYard)},
                            {"tees", std::move(tees)}};
        // Written only where it differs from the number in the folder, as for a hole 19 that is
        // hole 1 there.
        if (h->Number != h->InFolder) hole["number"] = h->Number;
        if (const std::string course = Tag(*h->Line, "golf:course:name"); !course.empty())
            hole["course"] = course;
        holes.push_back(std::move(hole));
    }
    nlohmann::json facts{
        {"version", kVersion},
        {"course", {{"name", TextOrNull(Tag(outline, "name"))}, {"id", outline.Id}}},
        {"holes", std::move(holes)},
        {"lateralWater", lateralWater}};
    if (!set.Loops.empty()) facts["loops"] = set.Loops;
    return facts;
}

}  // namespace golfview::tools::import
