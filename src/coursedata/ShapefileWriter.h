#pragma once

#include "coursedata/ShapeFile.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace golfview {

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

// The layers of one course folder, gathered shape by shape and written together.
class ShapefileLayers {
public:
    void Add(const std::string& layer, ShapeType type, ShapeToWrite shape);
    // Each layer as `folder`/LAYER.shp, .shx, .dbf and .prj.
    void Write(const std::string& folder) const;

private:
    std::map<std::string, std::pair<ShapeType, std::vector<ShapeToWrite>>> _layers;
};

}  // namespace golfview
