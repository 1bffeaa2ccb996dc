#pragma once

#include "Feature.h"

#include <string>
#include <vector>

namespace golfview::tools::import {

struct Source {
    std::vector<Feature> Features;  // each with a geometry, in longitude and latitude
    bool FromOpenStreetMap = false;
};

// Every feature with a geometry of a vector source GDAL reads, brought to WGS 84. Throws
// std::runtime_error naming the file when it cannot be read, or not whole.
Source ReadSource(const std::string& path);

}  // namespace golfview::tools::import
