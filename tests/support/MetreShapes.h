#pragma once

#include "coursedata/ShapeFile.h"

#include <limits>
#include <memory>
#include <vector>

namespace golfview::testing {

// Records laid out in metres around a base point at (0, 0): at the equator-scale projection a
// degree is 111319.49079327169 m on both axes, so ground positions come back as these metres.
constexpr double kMetresPerDegree = 6378137.0 * 0.017453292519943;

struct Metre {
    double east, north, z = 0.0;
};

inline RecordPtr MetreRecord(const std::vector<std::vector<Metre>>& parts, int hole = 1) {
    auto record = std::make_shared<ShapeFileRecord>();
    record->ShapeType = 5;
    record->HoleNumber = hole;
    record->XMin = record->YMin = record->ZMin = std::numeric_limits<double>::infinity();
    record->XMax = record->YMax = record->ZMax = -std::numeric_limits<double>::infinity();
    for (const auto& part : parts) {
        ShapePart shapePart;
        for (const Metre& m : part) {
            const ShapePoint p{m.east / kMetresPerDegree, m.north / kMetresPerDegree, m.z};
            shapePart.Points.push_back(p);
            record->XMin = std::min(record->XMin, p.x);
            record->YMin = std::min(record->YMin, p.y);
            record->ZMin = std::min(record->ZMin, p.z);
            record->XMax = std::max(record->XMax, p.x);
            record->YMax = std::max(record->YMax, p.y);
            record->ZMax = std::max(record->ZMax, p.z);
        }
        record->Parts.push_back(std::move(shapePart));
    }
    return record;
}

inline RecordPtr MetrePoints(const std::vector<Metre>& points, int hole = 1) {
    auto record = std::make_shared<ShapeFileRecord>();
    record->ShapeType = 1;
    record->HoleNumber = hole;
    for (const Metre& m : points)
        record->Points.push_back({m.east / kMetresPerDegree, m.north / kMetresPerDegree, m.z});
    return record;
}

// An axis-aligned rectangle ring, clockwise from the south-west corner.
inline std::vector<Metre> Rect(double east0, double north0, double east1, double north1) {
    return {{east0, north0}, {east0, north1}, {east1, north1}, {east1, north0}};
}

}  // namespace golfview::testing
