#pragma once

#include "coursedata/ShapeFile.h"

#include <string>
#include <vector>

namespace golfview::demo {

// One shape to write: its type, its parts (rings or lines) or points, and its hole number.
struct ShapeToWrite {
    ShapeType Type = ShapeType::Polygon;
    std::vector<std::vector<ShapePoint>> Parts;  // polygon and polyline types
    std::vector<ShapePoint> Points;              // point types (one point) and multipoints
    int HoleNumber = 0;
};

// Writes `base`.shp, .shx, .dbf (one numeric HOLENO column) and a WGS 84 .prj as the ESRI format
// describes; polygon rings are written closed. Throws std::runtime_error when a file cannot be
// written.
void WriteShapefile(const std::string& base, ShapeType fileType,
                    const std::vector<ShapeToWrite>& shapes);

}  // namespace golfview::demo
