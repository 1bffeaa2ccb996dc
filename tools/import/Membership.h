#pragma once

#include "Source.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

// Which course each feature belongs to (docs/IMPORT.md, Courses).
namespace golfview::tools::import {

struct Course {
    // A leisure=golf_course area of the source, or one made around hole lines outside them all.
    const Feature* Outline = nullptr;
    std::vector<Feature*> Members;
    bool FromLines = false;
    std::string NameFrom;  // of a course made from hole lines: where its name comes from
    // Copies of features another course (or none) holds that lie at the ends of this course's
    // hole lines, each with why it came.
    std::vector<std::pair<const Feature*, std::string>> Borrowed;
    // Hole lines that end inside this course's outline but start elsewhere, so they belong to
    // another course (or none), each with why.
    std::vector<std::pair<const Feature*, std::string>> LinesEndingHere;
};

struct Courses {
    std::deque<Feature> MadeOutlines;  // of the courses made from hole lines; addresses stay
    std::deque<Feature> Copies;        // the borrowed features, one copy for each course
    // The source's outlines in its order, then the courses made from hole lines by their ids.
    std::vector<Course> List;
    // Hole lines that belong to no course, with the reason.
    std::vector<std::pair<const Feature*, std::string>> HoleLinesLeftOut;
};

// The courses of a source. A feature belongs to the smallest outline that holds its anchor, so
// a course inside a larger one keeps its own features; hole lines outside every outline make
// courses of their own (LineCourses.h), and so do the features around them. The greens, pins
// and tees at a hole line's ends come with it (as copies) where another course holds them.
Courses FindCourses(Source& source);

// The course `course` names by its id, else by its name in any case. Throws std::runtime_error
// naming `sourcePath` when none does, or when several carry the name.
const Course& ChooseCourse(const Courses& courses, const std::string& sourcePath,
                           const std::string& course);

}  // namespace golfview::tools::import
