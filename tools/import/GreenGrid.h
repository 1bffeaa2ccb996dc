#pragma once

#include "HoleFolders.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace golfview::tools::import {

// Writes green_heights.json beside the elevation grid: when the raster `run.Options.Dem`'s cells
// are 2 m or finer on the ground, a 1 m grid of heights over each green of the set's holes;
// otherwise the raster's cell size alone, which says why there are none. Returns the report's
// account of it. Throws std::runtime_error naming the raster when it cannot be used.
nlohmann::json WriteGreenHeights(const ImportRun& run, const HoleSet& set,
                                 const std::filesystem::path& root);

}  // namespace golfview::tools::import
