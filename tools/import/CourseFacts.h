#pragma once

#include "Hole.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// course.json of a course folder (docs/IMPORT.md, course.json): what a scorecard says of its
// holes, and which water records are lateral.
namespace golfview::tools::import {

// `lateralWater`: the 0-based indices of the lateral water's records in the water layer as the
// viewer reads it.
nlohmann::json CourseFacts(const Feature& outline, const HoleSet& set,
                           const std::vector<int>& lateralWater);

// The par of a hole line (`par`), or none where it has no number there; likewise `handicap`.
std::optional<int> ParOf(const Feature& line);
std::optional<int> HandicapOf(const Feature& line);

}  // namespace golfview::tools::import
