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

// Deeper than this the file is refused: the points lie three deep, and the walk below must not
// run out of stack on a file of nothing but brackets.
constexpr int kMaxDepth = 64;

// Reads a value `depth` levels down through, so that malformed text is refused wherever in the
// file it lies, not only among the points.
simdjson::error_code Check(simdjson::ondemand::value value, int depth) {
    simdjson::ondemand::json_type type;
    if (auto error = value.type().get(type)) return error;
    if (depth >= kMaxDepth && (type == simdjson::ondemand::json_type::array ||
                               type == simdjson::ondemand::json_type::object))
        return simdjson::DEPTH_ERROR;
    switch (type) {
        case simdjson::ondemand::json_type::array: {
            simdjson::ondemand::array items;
            if (auto error = value.get_array().get(items)) return error;
            for (auto item : items) {
                simdjson::ondemand::value inner;
                if (auto error = item.get(inner)) return error;
                if (auto error = Check(inner, depth + 1)) return error;
            }
            return simdjson::SUCCESS;
        }
        case simdjson::ondemand::json_type::object: {
            simdjson::ondemand::object fields;
            if (auto error = value.get_object().get(fields)) return error;
            for (auto field : fields) {
                std::string_view key;
                if (auto error = field.unescaped_key().get(key)) return error;
                simdjson::ondemand::value inner;
                if (auto error = field.value().get(inner)) return error;
                if (auto error = Check(inner, depth + 1)) return error;
            }
            return simdjson::SUCCESS;
        }
        case simdjson::ondemand::json_type::string:
            return value.get_string().error();
        case simdjson::ondemand::json_type::number:
            return value.get_double().error();
        case simdjson::ondemand::json_type::boolean:
            return value.get_bool().error();
        case simdjson::ondemand::json_type::null:
            return value.is_null().error();
    }
    return simdjson::INCORRECT_TYPE;
}

// The points of the text `json`, which has `capacity` bytes of storage: at least simdjson's
// padding past its end.
HeightInfo ParsePadded(std::string_view json, std::size_t capacity) {
    // On demand rather than a whole document tree: the tree would take eight bytes for every
    // byte of the file, 13 MB for a course of 50,000 points, at the peak of a load.
    auto invalid = [](simdjson::error_code error) {
        return ElevationFileError(fmt::format("The elevation file is not valid JSON: {}",
                                              simdjson::error_message(error)));
    };
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    if (auto error = parser.iterate(json, capacity).get(document)) throw invalid(error);
    simdjson::ondemand::object object;
    if (auto error = document.get_object().get(object)) {
        if (error == simdjson::INCORRECT_TYPE)
            throw ElevationFileError("The elevation file does not hold a JSON object");
        throw invalid(error);
    }
    // The exact key first; else the last that matches without regard to case.
    std::optional<std::size_t> exact, loose;
    std::size_t fields = 0;
    for (auto field : object) {
        std::string_view key;
        if (auto error = field.unescaped_key().get(key)) throw invalid(error);
        if (!exact && key == "coordinates") exact = fields;
        if (EqualsIgnoreCase(key, "coordinates")) loose = fields;
        ++fields;
    }
    if (!exact && !loose) throw ElevationFileError("The elevation file has no \"coordinates\"");
    const std::size_t wanted = exact ? *exact : *loose;
    if (auto error = object.reset().error()) throw invalid(error);
    HeightInfo info;
    std::size_t at = 0;
    for (auto field : object) {
        if (at++ != wanted) {
            simdjson::ondemand::value other;
            if (auto error = field.value().get(other)) throw invalid(error);
            if (auto error = Check(other, 1)) throw invalid(error);
            continue;
        }
        simdjson::ondemand::array points;
        if (field.value().get_array().get(points)) {
            throw ElevationFileError(
                "The elevation file's \"coordinates\" is not an array of points");
        }
        // Counted first (a pass that allocates nothing), so the points are stored once.
        std::size_t total = 0;
        if (!points.count_elements().get(total)) info.coordinates.reserve(total);
        std::size_t index = 0;
        for (auto point : points) {
            simdjson::ondemand::array values;
            std::array<double, 3> numbers{};
            std::size_t count = 0;
            if (!point.get_array().get(values)) {
                for (auto item : values) {
                    simdjson::ondemand::value value;
                    if (auto error = item.get(value)) throw invalid(error);
                    if (count == 3) {
                        if (auto error = Check(value, 3)) throw invalid(error);
                        continue;
                    }
                    if (value.get_double().get(numbers[count])) break;
                    ++count;
                }
            }
            if (count < 3) {
                if (auto error = point.error()) throw invalid(error);
                throw ElevationFileError(fmt::format(
                    "Elevation point {} is not a list of at least three numbers", index));
            }
            info.coordinates.push_back(numbers);
            ++index;
        }
    }
    // Nothing may follow the object.
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        throw invalid(simdjson::TRAILING_CONTENT);
    return info;
}

}  // namespace

HeightInfo Elevation::ParseHeightInfo(std::string_view json) {
    const simdjson::padded_string padded(json);
    return ParsePadded(padded, padded.size() + simdjson::SIMDJSON_PADDING);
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
    platform::FileRead read =
        platform::ReadWholeFile(filePath, kMaxElevationFileBytes, simdjson::SIMDJSON_PADDING);
    if (!read.Data) throw ElevationFileError(read.Error);
    // Parsed where it was read: the padding the parser reads past the end is zeroed there.
    const std::size_t size = read.Data->size();
    read.Data->resize(size + simdjson::SIMDJSON_PADDING, 0);
    HeightInfo info =
        ParsePadded(std::string_view(reinterpret_cast<const char*>(read.Data->data()), size),
                    read.Data->size());
    read.Data.reset();

    std::vector<std::array<double, 3>>& kept = info.coordinates;
    std::erase_if(kept,
                  [](const std::array<double, 3>& c) { return !(c[2] >= ValidMinHeightValue); });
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
