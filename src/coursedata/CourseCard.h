#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace golfview {

// What a course's scorecard says of a hole; each value only where the card gives it.
struct HoleCard {
    std::optional<int> Par;
    std::optional<int> Handicap;
    std::optional<std::string> Name;
    std::optional<float> LengthMetres;
    std::optional<float> LengthYards;
};

// The scorecard of a course: the "course.json" a course folder may hold beside its layers.
struct CourseCard {
    std::string Name;
    std::string Id;
    std::map<int, HoleCard> Holes;

    const HoleCard* Hole(int number) const {
        const auto it = Holes.find(number);
        return it == Holes.end() ? nullptr : &it->second;
    }
};

inline constexpr std::string_view kCourseCardFile = "course.json";

// Reads a card's text (the course loader reads the file, with the course's facts); none with the
// reason in `error` when it is no card of version 1 (invalid JSON, a missing "holes" list, a value
// of the wrong type).
std::optional<CourseCard> ParseCourseCard(std::string_view text, std::string& error);

}  // namespace golfview
