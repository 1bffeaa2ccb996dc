#pragma once

#include "Feature.h"

#include <utility>
#include <vector>

// Where the trees of a tree feature stand (docs/IMPORT.md, Trees).
namespace golfview::tools::import {

// In metres, in the course's frame: a natural=tree as its point (or its shape's centroid); a
// natural=wood area planted on a square grid of at least one tree per 400 m²; a natural=tree_row
// with trees along it, at most 8 m apart, both ends included. Nothing for a wood that is no
// area or an empty geometry.
std::vector<std::pair<double, double>> TreesOf(const Feature& f);

}  // namespace golfview::tools::import
