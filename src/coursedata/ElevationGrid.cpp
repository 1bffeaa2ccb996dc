#include "coursedata/ElevationGrid.h"

#include "platform/io/FileSystem.h"

#include <simdjson.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace golfview {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A cell coordinate, clamped into range before the conversion so that huge or non-finite
// values cannot overflow it.
long CellIndex(double value, long last) {
    if (!(value > 0.0)) return 0;
    if (value >= static_cast<double>(last)) return last;
    return static_cast<long>(value);
}

// Every index search and the reference compute the distance through this one function, so both
// round identically.
inline double SquaredDistance(double x, double y, const std::array<double, 3>& c) {
    const double dx = x - c[0];
    const double dy = y - c[1];
    return dx * dx + dy * dy;
}

}  // namespace

HeightInfo Elevation::ParseHeightInfo(const std::string& json) {
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    const simdjson::padded_string padded(json);
    if (auto error = parser.parse(padded).get(document)) {
        throw ElevationFileError(fmt::format("The elevation file is not valid JSON: {}",
                                             simdjson::error_message(error)));
    }
    simdjson::dom::object object;
    if (document.get(object))
        throw ElevationFileError("The elevation file does not hold a JSON object");
    simdjson::dom::element coordinates;
    bool found = false;
    for (auto field : object) {
        if (field.key == "coordinates") {
            coordinates = field.value;
            found = true;
            break;
        }
    }
    if (!found) {
        for (auto field : object) {
            if (EqualsIgnoreCase(field.key, "coordinates")) {
                coordinates = field.value;
                found = true;
            }
        }
    }
    if (!found) throw ElevationFileError("The elevation file has no \"coordinates\"");
    simdjson::dom::array points;
    if (coordinates.get(points)) {
        throw ElevationFileError("The elevation file's \"coordinates\" is not an array of points");
    }
    HeightInfo info;
    info.coordinates.reserve(points.size());
    std::size_t index = 0;
    for (simdjson::dom::element point : points) {
        simdjson::dom::array values;
        std::array<double, 3> numbers{};
        std::size_t count = 0;
        if (!point.get(values)) {
            for (simdjson::dom::element value : values) {
                if (count == 3) break;
                if (value.get(numbers[count])) break;
                ++count;
            }
        }
        if (count < 3) {
            throw ElevationFileError(
                fmt::format("Elevation point {} is not a list of at least three numbers", index));
        }
        info.coordinates.push_back(numbers);
        ++index;
    }
    return info;
}

ShapePoint Elevation::GetBaseReferencePoint(const RecordList& perimeterRecords) {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    for (const auto& record : perimeterRecords) {
        for (const auto& part : record->Parts) {
            for (const auto& point : part.Points) {
                if (point.x < minX) minX = point.x;
                if (point.y < minY) minY = point.y;
            }
        }
    }
    return {minX, minY, 0.0};
}

double Elevation::FindNearestHeight(const std::vector<std::array<double, 3>>& heightValues,
                                    double x, double y) {
    double best = std::numeric_limits<double>::max();
    double height = 0.0;
    for (const auto& c : heightValues) {
        const double d = SquaredDistance(x, y, c);
        if (d < best) {
            best = d;
            height = c[2];
        }
    }
    return height;
}

std::vector<ShapePoint> Elevation::GetCourseHPoints(const OptionalRecords& perimeterShape,
                                                    const std::string& filePath) {
    std::vector<ShapePoint> result;
    if (!platform::IsRegularFile(filePath)) return result;
    platform::FileRead read = platform::ReadWholeFile(filePath, kMaxElevationFileBytes);
    if (!read.Data) throw ElevationFileError(read.Error);
    const std::string text(read.Data->begin(), read.Data->end());
    HeightInfo info = ParseHeightInfo(text);

    std::vector<std::array<double, 3>> kept;
    kept.reserve(info.coordinates.size());
    for (const auto& c : info.coordinates) {
        if (c[2] >= ValidMinHeightValue) kept.push_back(c);
    }
    if (kept.empty()) return result;
    if (!perimeterShape) {
        for (const auto& c : kept) result.push_back({c[0], c[1], c[2]});
        return result;
    }

    return ResampleGrid(*perimeterShape, kept);
}

std::vector<ShapePoint> Elevation::ResampleGrid(const RecordList& perimeterRecords,
                                                const std::vector<std::array<double, 3>>& kept,
                                                NearestSearch search) {
    std::vector<ShapePoint> result;
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    for (const auto& record : perimeterRecords) {
        for (const auto& part : record->Parts) {
            for (const auto& p : part.Points) {
                if (p.x < minX) minX = p.x;
                if (p.x > maxX) maxX = p.x;
                if (p.y < minY) minY = p.y;
                if (p.y > maxY) maxY = p.y;
            }
        }
    }
    if (!(minX <= maxX) || !(minY <= maxY)) return result;
    // Beyond the earth's degrees the grid's steps vanish in the coordinates' rounding and its
    // loop would never end.
    if (minX < -180.0 || maxX > 180.0 || minY < -90.0 || maxY > 90.0) {
        throw std::domain_error(
            fmt::format("The course perimeter lies at longitudes {} to {}, latitudes {} to {}: not "
                        "on the earth",
                        minX, maxX, minY, maxY));
    }
    const double columns = std::floor((maxX - minX) / GridStep) + 2.0;
    const double rows = std::floor((maxY - minY) / GridStep) + 2.0;
    if (!std::isfinite(columns * rows) || columns * rows > static_cast<double>(kMaxGridNodes)) {
        throw std::length_error(fmt::format(
            "The course perimeter spans {:.6f} by {:.6f} degrees: its elevation grid would exceed "
            "{} nodes",
            maxX - minX, maxY - minY, kMaxGridNodes));
    }
    result.reserve(static_cast<std::size_t>(columns * rows));
    // Measured points off the earth's degrees (a damaged file) are no measurement: left out, they
    // cannot stretch the nearest-point index over the whole range of doubles.
    std::vector<std::array<double, 3>> onEarth;
    onEarth.reserve(kept.size());
    for (const auto& c : kept) {
        if (std::isfinite(c[2]) && std::fabs(c[0]) <= 180.0 && std::fabs(c[1]) <= 90.0)
            onEarth.push_back(c);
    }
    std::optional<NearestHeightIndex> index;
    if (search == NearestSearch::Index) index.emplace(onEarth);
    for (double y = minY; y <= maxY; y += GridStep) {
        for (double x = minX; x <= maxX; x += GridStep) {
            const double z =
                index ? index->FindNearestHeight(x, y) : FindNearestHeight(onEarth, x, y);
            result.push_back({x, y, z});
        }
    }
    return result;
}

float Elevation::MinHeightValue(const std::vector<ShapePoint>& heightPoints) {
    if (heightPoints.empty()) return 0.0f;
    double m = static_cast<float>(heightPoints.front().z);
    for (const auto& p : heightPoints) {
        if (p.z < m) m = p.z;
    }
    return static_cast<float>(m);
}

NearestHeightIndex::NearestHeightIndex(const std::vector<std::array<double, 3>>& points)
    : _points(points) {
    if (points.empty()) return;
    double minX = points[0][0], maxX = minX, minY = points[0][1], maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    const double width = maxX - minX;
    const double height = maxY - minY;
    // About two points per cell. Coordinates so far apart that their extent overflows get a
    // single cell: the search then visits every point, as the reference does.
    const double cells = std::max(1.0, static_cast<double>(points.size()) / 2.0);
    double size = std::sqrt(width * height / cells);
    if (!(size > 0.0) || !std::isfinite(size)) size = std::max(width, height) / cells;
    // A thin extent would cut its long side into far more cells than points, and a query off to
    // one side would then walk them one ring at a time (seconds for two points 3e-5 degrees
    // apart): no more than two cells a point along either side.
    size = std::max(size, std::max(width, height) / (2.0 * cells));
    _originX = minX;
    _originY = minY;
    if (!(size > 0.0) || !std::isfinite(size)) {
        _cellSize = 1.0;
        _columns = _rows = 1;
    } else {
        _columns = CellIndex(width / size, (1L << 14) - 1) + 1;
        _rows = CellIndex(height / size, (1L << 14) - 1) + 1;
        // Cells large enough that the grid covers every point, so none lies outside its cell.
        _cellSize = std::max(
            {size, width / static_cast<double>(_columns), height / static_cast<double>(_rows)});
    }

    auto cellOf = [&](const std::array<double, 3>& p) {
        const long cx = CellIndex((p[0] - _originX) / _cellSize, _columns - 1);
        const long cy = CellIndex((p[1] - _originY) / _cellSize, _rows - 1);
        return static_cast<std::size_t>(cy * _columns + cx);
    };
    const std::size_t cellCount = static_cast<std::size_t>(_columns * _rows);
    _cellStart.assign(cellCount + 1, 0);
    for (const auto& p : points) ++_cellStart[cellOf(p) + 1];
    for (std::size_t i = 0; i < cellCount; ++i) _cellStart[i + 1] += _cellStart[i];
    _order.resize(points.size());
    std::vector<std::size_t> fill(_cellStart.begin(), _cellStart.end() - 1);
    for (std::size_t i = 0; i < points.size(); ++i) _order[fill[cellOf(points[i])]++] = i;
}

double NearestHeightIndex::FindNearestHeight(double x, double y) const {
    if (_points.empty()) return 0.0;
    const long qx = CellIndex((x - _originX) / _cellSize, _columns - 1);
    const long qy = CellIndex((y - _originY) / _cellSize, _rows - 1);
    double best = std::numeric_limits<double>::max();
    std::size_t bestIndex = std::numeric_limits<std::size_t>::max();
    auto visit = [&](long cx, long cy) {
        const std::size_t cell = static_cast<std::size_t>(cy * _columns + cx);
        for (std::size_t k = _cellStart[cell]; k < _cellStart[cell + 1]; ++k) {
            const std::size_t i = _order[k];
            const double d = SquaredDistance(x, y, _points[i]);
            // Strictly nearer, or as near and earlier in the file: the reference's answer.
            if (d < best || (d == best && i < bestIndex)) {
                best = d;
                bestIndex = i;
            }
        }
    };
    for (long r = 0;; ++r) {
        const long x0 = qx - r, x1 = qx + r, y0 = qy - r, y1 = qy + r;
        // The ring's first and last rows, then its left and right columns between them.
        auto visitRow = [&](long cy) {
            if (cy < 0 || cy >= _rows) return;
            for (long cx = std::max(0L, x0); cx <= std::min(_columns - 1, x1); ++cx) visit(cx, cy);
        };
        auto visitColumn = [&](long cx) {
            if (cx < 0 || cx >= _columns) return;
            for (long cy = std::max(0L, y0 + 1); cy <= std::min(_rows - 1, y1 - 1); ++cy)
                visit(cx, cy);
        };
        visitRow(y0);
        if (r > 0) {
            visitRow(y1);
            visitColumn(x0);
            visitColumn(x1);
        }
        // Every point not yet visited lies in a cell beyond one of the sides of the square of
        // rings 0..r that has not reached the edge of the grid. Stop when there is none, or when
        // the best is nearer than all of them (with a margin for rounding in the cell
        // assignment).
        // A query beyond the grid's box (its cell clamped to the edge) is at least that far from
        // every cell in the other direction too: without it, a query far off a thin grid walked
        // ring after ring to the grid's other end (seconds for a damaged elevation file).
        const double outX = std::max(
            {0.0, _originX - x, x - (_originX + static_cast<double>(_columns) * _cellSize)});
        const double outY =
            std::max({0.0, _originY - y, y - (_originY + static_cast<double>(_rows) * _cellSize)});
        double edge = std::numeric_limits<double>::infinity();
        bool unvisited = false;
        if (x0 > 0)
            edge = std::min(edge,
                            std::hypot(x - (_originX + static_cast<double>(x0) * _cellSize), outY)),
            unvisited = true;
        if (x1 < _columns - 1)
            edge = std::min(
                edge, std::hypot(_originX + static_cast<double>(x1 + 1) * _cellSize - x, outY)),
            unvisited = true;
        if (y0 > 0)
            edge = std::min(edge,
                            std::hypot(y - (_originY + static_cast<double>(y0) * _cellSize), outX)),
            unvisited = true;
        if (y1 < _rows - 1)
            edge = std::min(
                edge, std::hypot(_originY + static_cast<double>(y1 + 1) * _cellSize - y, outX)),
            unvisited = true;
        if (!unvisited) break;
        edge -= 1e-9 * (1.0 + _cellSize);
        if (bestIndex != std::numeric_limits<std::size_t>::max() && edge > 0.0 &&
            best < edge * edge)
            break;
    }
    return bestIndex == std::numeric_limits<std::size_t>::max() ? 0.0 : _points[bestIndex][2];
}

}  // namespace golfview
