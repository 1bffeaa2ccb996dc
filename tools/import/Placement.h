#pragma once

#include "Feature.h"
#include "Frame.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The rules of docs/IMPORT.md that decide each hole's number and features, with their limits.
namespace golfview::tools::import {

struct Hole {
    const Feature* Line = nullptr;
    int Number = 0;
    std::string NumberedBy;  // "ref", "name" or "route"
    OGRPoint Start, End;
    std::vector<const Feature*> Tees, Greens, Fairways, Bunkers, Trees;
    std::map<const Feature*, const Feature*> PinOfGreen;
};

// The hole's line, in metres.
const OGRLineString* LineOf(const Hole& h);

struct Placement {
    std::vector<Hole> Holes;                        // by number
    std::vector<const Feature*> Water, Paths;       // course-wide
    std::map<const Feature*, std::string> LeftOut;  // with the reason
};

// The number a hole line carries in `ref`, else the first number in its name ("Hole 7", "7").
std::optional<int> NumberOf(const Feature& line);

// The holes of a course's features (each brought into the course's frame), numbered, and each
// feature's hole, or why it has none.
Placement Place(const std::vector<const Feature*>& members);

// The holes by the folder they go to: set 1 holds holes 1-18, set 2 holes 19-36, ...
std::map<int, std::vector<Hole*>> HoleSets(std::vector<Hole>& holes);
int FirstNumberOfSet(int set);

// The box of a hole's line, tees, greens, fairways and bunkers, with a margin around it.
Box HoleBox(const Hole& h);

// A green's centre: its pin, else its centroid.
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
