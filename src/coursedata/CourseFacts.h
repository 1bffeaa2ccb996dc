#pragma once

#include "coursedata/CourseCard.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace golfview {

// What a course's shapes cannot say, from the facts file beside its layer files (course.json):
// {"lateralWater": [0, 3]} lists the records of that folder's water.shp, counted from 0, whose
// stakes are red (lateral water); the rest of its water is staked yellow.
struct CourseFacts {
    // The scorecard (CourseCard) shares the file.
    static constexpr std::string_view kFileName = kCourseCardFile;

    std::set<std::size_t> LateralWater;

    // The facts of a folder's file, given its text. Throws std::runtime_error saying what is
    // wrong when the text is no JSON object, or its "lateralWater" is no list of record numbers.
    static CourseFacts Parse(std::string_view text);
};

}  // namespace golfview
