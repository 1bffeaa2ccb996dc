#pragma once

#include "Hole.h"

#include <map>
#include <string>
#include <vector>

// From a course's golf=hole lines to its holes (docs/IMPORT.md, Holes): a line drawn from the
// green to the tee is turned round, and lines that end by one pin are one hole with several
// tees.
namespace golfview::tools::import {

// The holes, unnumbered, in the order of their first lines; hole lines that make none go to
// `leftOut` with the reason, and each turn and merge to `changes`.
std::vector<Hole> HolesOf(const std::vector<const Feature*>& members,
                          std::map<const Feature*, std::string>& leftOut,
                          std::vector<Change>& changes);

}  // namespace golfview::tools::import
