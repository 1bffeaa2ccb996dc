#pragma once

#include "Frame.h"

#include "CourseImport.h"
#include "coursedata/ElevationGrid.h"

#include <string>

namespace golfview::tools::import {

static_assert(kLowestHeight == Elevation::ValidMinHeightValue);

// Heights on the viewer's grid (a node every grid step of longitude and latitude from the
// perimeter's south-west corner), as the elevation file has them.
struct Heights {
    std::string Json;
    int Nodes = 0, OutsideRaster = 0;
};

// Samples the raster `dem` over a box in degrees, or gives flat ground at `flat` metres when
// `dem` is empty. Throws std::runtime_error naming the raster when it cannot be used (a height
// outside kLowestHeight..kHighestHeight, more cells than the importer reads), or when the box
// is too large for the viewer's grid.
Heights SampleHeights(const Box& degrees, const std::string& dem, double flat);

}  // namespace golfview::tools::import
