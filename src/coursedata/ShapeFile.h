/*
 * Holds one shapefile layer in memory: its header, its shared records and the box around them. The
 * parser fills Points for point and multipoint records but Parts for lines and polygons, so code
 * walking the records must look at both.
 */
#pragma once

#include "geo/ShapePoint.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace golfview {

enum class ShapeType : std::int32_t {
    NullShape = 0,
    Point = 1,
    PolyLine = 3,
    Polygon = 5,
    Multipoint = 8,
    PointZ = 11,
    PolyLineZ = 13,
    PolygonZ = 15,
};

// One ring of a polygon or one line of a polyline.
struct ShapePart {
    // The parser skips later points equal to the first, so a ring stored as A, B, C, A holds A, B,
    // C.
    std::vector<ShapePoint> Points;
};

struct ShapeFileRecord {
    std::int32_t RecordNumber = 0;
    // Counted in 16-bit words after the 8-byte record header: 10 means 20 bytes.
    std::int32_t ContentLength = 0;
    std::int32_t ShapeType = 0;
    // Stays 0 when the table gives no hole number.
    std::int32_t HoleNumber = 0;
    double XMin = 0.0, YMin = 0.0, ZMin = 0.0, XMax = 0.0, YMax = 0.0, ZMax = 0.0;
    std::vector<ShapePoint> Points;
    std::vector<ShapePart> Parts;
    std::optional<std::map<std::string, std::string>> Attributes;

    std::string ToString() const;
};

struct ShapeFileHeader {
    static constexpr int Length = 100;

    std::int32_t FileCode = 0;
    std::int32_t FileLength = 0;
    std::int32_t Version = 0;
    std::int32_t ShapeType = 0;
    double XMin = 0.0, YMin = 0.0, XMax = 0.0, YMax = 0.0, ZMin = 0.0, ZMax = 0.0;

    std::string ToString() const;
};

// Records are shared: a course's layer lists and its holes' lists hold the same records.
using RecordPtr = std::shared_ptr<ShapeFileRecord>;
using RecordList = std::vector<RecordPtr>;

struct ShapeFile {
    std::string Name;
    ShapeFileHeader FileHeader;
    RecordList Records;
    // Zero until UpdateMinValues runs.
    double XMin = 0.0, YMin = 0.0, ZMin = 0.0, XMax = 0.0, YMax = 0.0, ZMax = 0.0;

    void UpdateMinValues();
    std::string ToString() const;
};

}  // namespace golfview
