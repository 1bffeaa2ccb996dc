#pragma once

#include "coursedata/CourseShapeInfo.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace golfview {

// The elevation file cannot be used: not JSON, no "coordinates", or a point of fewer than
// three numbers.
class ElevationFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The content of the elevation file: each point is [longitude, latitude, height].
struct HeightInfo {
    std::vector<std::array<double, 3>> coordinates;
};

namespace Elevation {

inline constexpr float ValidMinHeightValue = -100.0f;
inline constexpr double GridStep = 0.00008983152841195367;
// A perimeter box whose grid would hold more nodes than this fails the load.
inline constexpr std::size_t kMaxGridNodes = 4'000'000;
// A larger elevation file fails the load unread: a million points take some 40 MB.
inline constexpr std::uintmax_t kMaxElevationFileBytes = 64u << 20;

// Parses the elevation file's text; throws ElevationFileError.
HeightInfo ParseHeightInfo(std::string_view json);

ShapePoint GetBaseReferencePoint(const RecordList& perimeterRecords);

// The grid of nearest heights over the perimeter's box (or, without perimeter records, the
// valid measured points themselves). Throws ElevationFileError for a file that cannot be used
// and std::length_error for a box whose grid would be too large.
std::vector<ShapePoint> GetCourseHPoints(const OptionalRecords& perimeterShape,
                                         const std::string& filePath);

// The grid over the box of the perimeter records' points, each node taking the height of the
// nearest valid point: through the index, or, for comparison, through the reference search.
enum class NearestSearch { Index, BruteForce };
std::vector<ShapePoint> ResampleGrid(const RecordList& perimeterRecords,
                                     const std::vector<std::array<double, 3>>& validPoints,
                                     NearestSearch search = NearestSearch::Index);

// The reference search: every point, in order; the first of equally near points wins.
double FindNearestHeight(const std::vector<std::array<double, 3>>& heightValues, double x,
                         double y);

float MinHeightValue(const std::vector<ShapePoint>& heightPoints);

}  // namespace Elevation

// The same answers as Elevation::FindNearestHeight from a uniform bucket grid.
class NearestHeightIndex {
public:
    explicit NearestHeightIndex(const std::vector<std::array<double, 3>>& points);
    double FindNearestHeight(double x, double y) const;
    // Cells of the index: a search walks at most all of them.
    std::size_t CellCount() const { return static_cast<std::size_t>(_columns * _rows); }

private:
    const std::vector<std::array<double, 3>>& _points;
    double _originX = 0.0, _originY = 0.0, _cellSize = 1.0;
    long _columns = 1, _rows = 1;
    std::vector<std::size_t> _cellStart;  // offsets into _order, one past per cell
    std::vector<std::size_t> _order;      // point indices grouped by cell, ascending within
};

}  // namespace golfview
