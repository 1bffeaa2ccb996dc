#pragma once

#include "Feature.h"

#include <deque>
#include <string>
#include <vector>

// Courses of hole lines drawn outside every course outline (docs/IMPORT.md, Courses without an
// outline).
namespace golfview::tools::import {

// A course made from hole lines: its outline (the hull of its lines with a margin around it, in
// longitude and latitude, carrying the course's id and name) and its lines.
struct LineCourse {
    Feature Outline;
    std::vector<Feature*> Lines;
    std::string NameFrom;  // where its name comes from, for the report
};

// Groups the hole lines among `outside` (features in no outline) into courses: lines whose ends
// lie near one another chain into one. `named` are the features that may lend a course its
// name (named leisure=golf_course and golf=clubhouse features, anywhere).
std::deque<LineCourse> GroupHoleLines(const std::vector<Feature*>& outside,
                                      const std::vector<const Feature*>& named);

}  // namespace golfview::tools::import
