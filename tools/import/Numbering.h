#pragma once

#include "Hole.h"

#include <optional>
#include <string>
#include <vector>

// Each hole's number and folder (docs/IMPORT.md, Numbers and Folders).
namespace golfview::tools::import {

// The number a hole line carries: its `ref`, else the first number in its name ("Hole 7",
// "4 (Pines)"); only 1 to 99 is a hole number. `problems`, when given, gets why a ref or a
// name's number was not used.
std::optional<int> NumberOf(const Feature& line, std::vector<std::string>* problems = nullptr);

// The loop a hole line belongs to: its golf:course:name, else what its name holds beside the
// number ("Pines" of "4 (Pines)"); empty for none.
std::string LoopOf(const Feature& line);

// Numbers the holes of a course (in loops where their names give several) and orders them by
// loop, then number. `members` are the course's features (a clubhouse starts the route).
void NumberHoles(std::vector<Hole>& holes, const std::vector<const Feature*>& members,
                 std::vector<Change>& changes);

// The holes by the folder they go to, each hole's InFolder set: a folder per loop, or per
// pairing of a front and a back nine; else holes 1-18, 19-36, ... A course of 18 holes or fewer
// is one folder. `changes` gets each renumbering a folder makes.
std::vector<HoleSet> HoleSets(std::vector<Hole>& holes, std::vector<Change>& changes);

}  // namespace golfview::tools::import
