#pragma once

#include "Feature.h"
#include "Frame.h"

#include "coursedata/ShapefileWriter.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace golfview::tools::import {

// The layers of one course folder, from features in the course's frame to shapes in degrees.
// Areas are repaired on the way (docs/IMPORT.md, Geometry); what was repaired goes to `repairs`.
class FolderWriter {
public:
    FolderWriter(const Frame& frame, nlohmann::json& repairs) : _frame(frame), _repairs(repairs) {}

    // An area as polygons, outer rings clockwise as the shapefile format has them; a point is a
    // tee square around it, a line a ditch of some width. Each returns the index of the record
    // it wrote in its layer, or none when nothing of the feature was left to write.
    std::optional<int> Area(std::string_view layer, const Feature& f, int hole);
    // Lines as they are, areas by their rings, the lines of a collection.
    std::optional<int> Line(std::string_view layer, const Feature& f, int hole);
    void Point(std::string_view layer, double x, double y, int hole, ShapeType type);
    void Rectangle(std::string_view layer, const Box& b, int hole);
    void Write(const std::filesystem::path& folder) const;
    // The records written to a layer so far.
    int Records(std::string_view layer) const;

private:
    const Frame& _frame;
    nlohmann::json& _repairs;
    ShapefileLayers _layers;
    std::map<std::string, int, std::less<>> _records;  // by layer

    int Add(std::string_view layer, ShapeType type, ShapeToWrite shape);
};

// Throws std::runtime_error naming the file when it cannot be written.
void WriteText(const std::filesystem::path& file, const std::string& text);

}  // namespace golfview::tools::import
