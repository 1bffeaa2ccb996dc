#pragma once

#include "Feature.h"
#include "Frame.h"

#include <cstddef>
#include <utility>
#include <vector>

// Where the trees of a tree feature stand (docs/IMPORT.md, Trees).
namespace golfview::tools::import {

struct Planting {
    double Trees = 0;                             // every tree the feature stands for
    std::vector<std::pair<double, double>> Near;  // those inside the boxes asked for, in metres
};

// In metres, in the course's frame: a natural=tree as its point (or its shape's centroid); a
// natural=wood area planted on a square grid of at least one tree per 400 m²; a natural=tree_row
// with trees along it, at most 8 m apart, both ends included. Nothing for a wood that is no
// area or an empty geometry. Only the trees inside `reach` (the holes' reach) are made, so a
// forest costs no more than the part of it by the holes.
Planting TreesOf(const Feature& f, const std::vector<Box>& reach);

}  // namespace golfview::tools::import
