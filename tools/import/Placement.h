#pragma once

#include "Feature.h"
#include "Frame.h"
#include "Hole.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The rules of docs/IMPORT.md that decide each hole's features, with their limits; the holes
// come from HoleLines.h, their numbers and folders from Numbering.h.
namespace golfview::tools::import {

struct Placement {
    std::vector<Hole> Holes;  // by loop, then number
    std::vector<HoleSet> Sets;
    std::vector<const Feature*> Water, Paths, OutOfBounds;  // course-wide
    std::map<const Feature*, std::string> LeftOut;          // with the reason
    std::vector<Change> Changes;
    // Of each wood and tree row: the trees planted, and how many of them went to a hole.
    std::map<const Feature*, std::pair<double, int>> Planted;
};

// The holes of a course's features (each brought into the course's frame), numbered and in
// their folders, and each feature's hole, or why it has none.
Placement Place(const std::vector<const Feature*>& members);

// The box of a hole's lines, tees, greens, fairways and bunkers, with a margin around it.
Box HoleBox(const Hole& h);

// A green's centre: its pin (a pin mapped as a line or an area by its centroid), else the
// green's centroid.
OGRPoint CentreOf(const Feature& green, const Feature* pin);

// What a hole mapped as its line alone gets in place of a tee or a green (the viewer measures
// to greens), and the warning that says so.
struct StandIn {
    Feature Shape;
    std::string Warning;
};
StandIn TeeStandIn(const Hole& h);  // a point on the line's start, written as a tee square
StandIn GreenStandIn(const Hole& h);

}  // namespace golfview::tools::import
