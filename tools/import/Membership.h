#pragma once

#include "Source.h"

#include <map>
#include <string>
#include <vector>

// Which course each feature belongs to (docs/IMPORT.md, Courses).
namespace golfview::tools::import {

// The course outlines (leisure=golf_course areas), in the source's order.
std::vector<const Feature*> Outlines(const Source& source);

// The features of each outline: those whose anchor lies in it and in no smaller one, so a course
// inside a larger one keeps its own features.
std::map<const Feature*, std::vector<Feature*>> Members(Source& source);

// The outline `course` names by its id, else by its name in any case. Throws std::runtime_error
// naming `sourcePath` when none does, or when several carry the name.
const Feature& ChooseOutline(const Source& source, const std::string& sourcePath,
                             const std::string& course);

}  // namespace golfview::tools::import
