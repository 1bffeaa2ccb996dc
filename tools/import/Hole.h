#pragma once

#include "Feature.h"

#include <map>
#include <string>
#include <vector>

// A hole as the placing rules make it from the mapped lines of play, and what goes into it.
namespace golfview::tools::import {

// A mapped golf=hole line, in metres, tee to green.
struct LineOfPlay {
    const Feature* Line = nullptr;
    OGRLineString Path;
    bool TurnedRound = false;  // mapped green to tee
};

// A tree of a tree feature (a tree, a wood's planted trees, a row's), in metres.
struct TreeAt {
    const Feature* From = nullptr;
    double X = 0.0, Y = 0.0;
};

struct Hole {
    // Its lines of play: first its own, from the farthest tee; then those ending by the same
    // pin, kept for their tees.
    std::vector<LineOfPlay> Lines;
    const Feature* Line = nullptr;  // its own line's feature
    int Number = 0;                 // as the course numbers it
    int InFolder = 0;               // as its folder numbers it: the viewer's hole
    std::string NumberedBy;         // "ref", "name" or "route"
    std::string Loop;               // the nine or course its lines' names give, if several do
    OGRPoint Start, End;
    std::vector<const Feature*> Tees, Greens, Fairways, Bunkers;  // its own green first
    std::vector<TreeAt> Trees;
    std::map<const Feature*, const Feature*> PinOfGreen;
    std::vector<std::string> Warnings;
};

// The hole's own line, in metres.
inline const OGRLineString* LineOf(const Hole& h) { return &h.Lines.front().Path; }

// A repair of the mapping a mapper can act on: a line turned round, lines merged, a number not
// used. The report names the feature and its address.
struct Change {
    const Feature* About = nullptr;
    std::string What;
};

// The holes of one course folder.
struct HoleSet {
    std::string Name;                // its folder's name, where a course has several
    std::vector<std::string> Loops;  // the nines or courses the hole names give it
    std::vector<Hole*> Holes;        // by their number in the folder
};

}  // namespace golfview::tools::import
