#pragma once

#include "Feature.h"
#include "Frame.h"

#include "coursedata/ShapefileWriter.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace golfview::tools::import {

// The layers of one course folder, from features in the course's frame to shapes in degrees.
// Areas are repaired on the way (docs/IMPORT.md, Geometry); what was repaired goes to `repairs`.
class FolderWriter {
public:
    FolderWriter(const Frame& frame, nlohmann::json& repairs) : _frame(frame), _repairs(repairs) {}

    // An area as polygons, outer rings clockwise as the shapefile format has them; a point is a
    // tee square around it, a line a ditch of some width.
    void Area(std::string_view layer, const Feature& f, int hole);
    void Line(std::string_view layer, const Feature& f, int hole);
    void Point(std::string_view layer, double x, double y, int hole, ShapeType type);
    void Rectangle(std::string_view layer, const Box& b, int hole);
    void Write(const std::filesystem::path& folder) const;

private:
    const Frame& _frame;
    nlohmann::json& _repairs;
    ShapefileLayers _layers;
};

// Throws std::runtime_error naming the file when it cannot be written.
void WriteText(const std::filesystem::path& file, const std::string& text);

}  // namespace golfview::tools::import
