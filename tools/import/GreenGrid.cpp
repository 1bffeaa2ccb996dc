/*
 * Samples an elevation raster over the mapped greens and writes the heights as one JSON file in
 * the course folder. The greens' boxes are gathered first, in degrees, because their common centre
 * is where the raster's cell size is measured. That size decides whether grids are made at all.
 * Each green then gets a regular grid of nodes, filled by interpolating the raster, and the
 * returned report says how many were written or why none were.
 */
#include "GreenGrid.h"

#include "FolderWriter.h"
#include "Gdal.h"

#include "coursedata/GreenHeights.h"
#include "geo/ProjectionHelper.h"

#include <fmt/format.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace golfview::tools::import {
namespace fs = std::filesystem;
namespace {

// Room around a green's outline, so its edge nodes have neighbours.
constexpr double kMarginMetres = 1.0;
// The distance between nodes is fixed and does not follow the raster's cell size.
constexpr double kSpacingMetres = 1.0;

// A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half as long
// as at the equator.
double EastMetresPerDegree(double lat) {
    return ProjectionHelper::kMetersPerDegree * std::cos(lat * std::numbers::pi / 180.0);
}

// The raster's first band, read at longitude and latitude, and the size of its cells on the
// ground: a raster in degrees, feet or a projection's metres is measured the same way.
class FineRaster {
public:
    explicit FineRaster(const std::string& dem) {
        // Through the importer's one opener of sources: its drivers, regular files only.
        _raster = OpenSource(dem, SourceKind::Heights);
        if (_raster->GetRasterCount() < 1)
            throw std::runtime_error(dem + ": the raster has no band of heights");
        // GDAL counts bands from 1. The band belongs to the dataset, so _raster must stay open
        // while it is used.
        _band = _raster->GetRasterBand(1);
        // The call sets _hasNoData as well; without that flag the returned number means nothing.
        _noData = _band->GetNoDataValue(&_hasNoData);
        _frame = FrameOfRaster(*_raster, dem);
    }

    // The coarser side, in ground metres, of the cell nearest the point; none where the
    // corners cannot be brought to longitude and latitude.
    std::optional<double> CellMetres(double lon, double lat) const {
        const auto pixel = Pixel(lon, lat);
        if (!pixel) return std::nullopt;
        // Clamping picks the nearest edge cell for a point outside the raster, so a size is still
        // found there.
        const double px = std::clamp(std::floor(pixel->first), 0.0, _band->GetXSize() - 1.0);
        const double py = std::clamp(std::floor(pixel->second), 0.0, _band->GetYSize() - 1.0);
        double x[3], y[3];
        // Three corners of the cell: its origin, the one a column on and the one a row on. Their
        // distances from the origin are the two sides.
        const double cx[3] = {px, px + 1, px}, cy[3] = {py, py, py + 1};
        for (int i = 0; i < 3; ++i) {
            x[i] = _frame.Geo[0] + cx[i] * _frame.Geo[1] + cy[i] * _frame.Geo[2];
            y[i] = _frame.Geo[3] + cx[i] * _frame.Geo[4] + cy[i] * _frame.Geo[5];
        }
        if (_frame.ToLonLat && !_frame.ToLonLat->Transform(3, x, y)) return std::nullopt;
        auto metres = [&](int i) {
            return std::hypot((x[i] - x[0]) * EastMetresPerDegree(y[0]),
                              (y[i] - y[0]) * ProjectionHelper::kMetersPerDegree);
        };
        // The longer side counts. A cell square in degrees at latitude 60 is half as wide as it is
        // tall, so its north-south side is returned.
        const double side = std::max(metres(1), metres(2));
        return std::isfinite(side) ? std::optional(side) : std::nullopt;
    }

    // Bilinear between the four cell centres around the point; none outside the raster or on
    // its no-data value.
    std::optional<double> At(double lon, double lat) const {
        const auto pixel = Pixel(lon, lat);
        if (!pixel) return std::nullopt;
        // Pixel positions count from a cell's corner, while a height belongs to its centre.
        // Position 3.75 becomes 3.25: a quarter of the way from the centre of column 3 to that of
        // column 4.
        const double px = pixel->first - 0.5, py = pixel->second - 0.5;
        const int w = _band->GetXSize(), h = _band->GetYSize();
        // These bounds are the raster's outer edges, half a cell beyond the outermost centres.
        if (px < -0.5 || py < -0.5 || px > w - 0.5 || py > h - 0.5) return std::nullopt;
        const int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
        // In that outer half cell both neighbours clamp to the same cell, so the height stays
        // level instead of being extrapolated. At -0.25, columns -1 and 0 both become 0.
        const int xs[4] = {std::clamp(x0, 0, w - 1), std::clamp(x0 + 1, 0, w - 1),
                           std::clamp(x0, 0, w - 1), std::clamp(x0 + 1, 0, w - 1)};
        const int ys[4] = {std::clamp(y0, 0, h - 1), std::clamp(y0, 0, h - 1),
                           std::clamp(y0 + 1, 0, h - 1), std::clamp(y0 + 1, 0, h - 1)};
        double v[4];
        // One unusable cell of the four rejects the point, even if its weight would be zero, so
        // no-data values are not blended into a height.
        for (int i = 0; i < 4; ++i) {
            if (_band->RasterIO(GF_Read, xs[i], ys[i], 1, 1, &v[i], 1, 1, GDT_Float64, 0, 0) !=
                    CE_None ||
                (_hasNoData && v[i] == _noData) || !std::isfinite(v[i])) {
                return std::nullopt;
            }
        }
        const double fx = std::clamp(px - x0, 0.0, 1.0), fy = std::clamp(py - y0, 0.0, 1.0);
        // Blends along the columns within both rows, then between the rows; v holds the upper row
        // first.
        return (v[0] * (1 - fx) + v[1] * fx) * (1 - fy) + (v[2] * (1 - fx) + v[3] * fx) * fy;
    }

private:
    // Gives fractional column and row through the inverse geotransform. The result may lie outside
    // the raster, and the callers deal with that.
    std::optional<std::pair<double, double>> Pixel(double lon, double lat) const {
        double x = lon, y = lat;
        if (_frame.ToRaster && !_frame.ToRaster->Transform(1, &x, &y)) return std::nullopt;
        return std::pair(_frame.Inverse[0] + x * _frame.Inverse[1] + y * _frame.Inverse[2],
                         _frame.Inverse[3] + x * _frame.Inverse[4] + y * _frame.Inverse[5]);
    }

    GDALDatasetUniquePtr _raster;
    GDALRasterBand* _band = nullptr;
    RasterFrame _frame;
    int _hasNoData = 0;
    double _noData = 0.0;
};

// The green's grid in the file's form; none when the raster measures none of its nodes.
std::optional<std::string> GreenJson(const FineRaster& raster, int hole, const Box& degrees) {
    GreenHeightGrid grid;
    grid.Hole = hole;
    grid.Spacing = kSpacingMetres;
    // The box's southern latitude sets the longitude scale for the whole grid; the origin and the
    // column count have to share it.
    const double eastPerDegree = EastMetresPerDegree(degrees.MinY);
    grid.OriginLat = degrees.MinY - kMarginMetres / ProjectionHelper::kMetersPerDegree;
    grid.OriginLon = degrees.MinX - kMarginMetres / eastPerDegree;
    auto nodes = [](double metres) {
        // Rounds up so the nodes span the green and both margins, plus one because a row has one
        // more node than gaps. A width of 20.3 m gives 22.3, then 23 gaps and 24 nodes.
        return static_cast<int>(std::ceil((metres + 2.0 * kMarginMetres) / kSpacingMetres)) + 1;
    };
    grid.Columns = nodes((degrees.MaxX - degrees.MinX) * eastPerDegree);
    grid.Rows = nodes((degrees.MaxY - degrees.MinY) * ProjectionHelper::kMetersPerDegree);
    // An oversized green is dropped before any sampling and is counted later as unmeasured.
    if (grid.Columns > GreenHeightLimits::kMaxSideNodes ||
        grid.Rows > GreenHeightLimits::kMaxSideNodes) {
        return std::nullopt;
    }
    std::string heights;
    int measured = 0;
    for (int r = 0; r < grid.Rows; ++r) {
        for (int c = 0; c < grid.Columns; ++c) {
            const auto [lon, lat] = grid.NodeLonLat(c, r);
            const auto z = raster.At(lon, lat);
            if (!heights.empty()) heights += ',';
            if (z) {
                fmt::format_to(std::back_inserter(heights), "{:.3f}", *z);
                ++measured;
            } else {
                // A placeholder keeps the list at rows times columns entries, so a node's position
                // in it still tells its row and column.
                heights += "null";
            }
        }
    }
    if (measured == 0) return std::nullopt;
    return fmt::format(
        "{{\"hole\": {}, \"origin\": [{:.9f}, {:.9f}], \"spacing\": {}, \"columns\": {}, "
        "\"rows\": {},\n  \"heights\": [{}]}}",
        grid.Hole, grid.OriginLon, grid.OriginLat, grid.Spacing, grid.Columns, grid.Rows, heights);
}

}  // namespace

nlohmann::json WriteGreenHeights(const ImportRun& run, const HoleSet& set, const fs::path& root) {
    const FineRaster raster(run.Options.Dem);
    struct Green {
        int Hole;
        Box Degrees;
    };
    std::vector<Green> greens;
    Box all;
    for (const Hole* h : set.Holes) {
        for (const Feature* f : h->Greens) {
            // Greens without a geometry in metres, or that cannot be converted back, are skipped
            // here and do not count as unmeasured.
            if (!f->Local) continue;
            const GeometryPtr lonLat = run.Metres.ToLonLat(*f->Local);
            if (!lonLat) continue;
            greens.push_back({h->InFolder, Box::Of(*lonLat)});
            all.Add(greens.back().Degrees);
        }
    }
    nlohmann::json report{{"file", GreenHeightsFileName}};
    // Stays empty when there are no greens or the cell cannot be measured, and then no file is
    // written.
    std::optional<double> cell;
    if (!greens.empty())
        cell = raster.CellMetres((all.MinX + all.MaxX) / 2.0, (all.MinY + all.MaxY) / 2.0);
    // The comparison below allows one percent over this limit.
    const double limit = GreenHeightLimits::kMaxCellMetres;
    // The zero stands in for a missing cell size and does not reach the disk, since the text is
    // written just when a size is known.
    std::string json = fmt::format("{{\"version\": 1, \"sourceCellMetres\": {:.3f},\n\"greens\": [",
                                   cell.value_or(0.0));
    int written = 0;
    if (!cell) {
        report["why"] = greens.empty() ? "the holes have no mapped green"
                                       : "the raster's cells cannot be measured on the ground";
    } else if (*cell > limit * 1.01) {
        // The file is still written in this case, with its cell size and an empty list of greens.
        report["why"] = fmt::format(
            "the raster's cells are {:.1f} m on the ground, coarser than the {} m a green's slope "
            "needs",
            *cell, limit);
    } else {
        for (const Green& g : greens) {
            const auto grid = GreenJson(raster, g.Hole, g.Degrees);
            if (!grid) continue;
            // The separator goes in front of a grid, so skipped greens leave no stray comma.
            json += written++ == 0 ? "\n " : ",\n ";
            json += *grid;
        }
        if (static_cast<std::size_t>(written) < greens.size())
            report["greensUnmeasured"] = greens.size() - static_cast<std::size_t>(written);
    }
    json += "]}\n";
    // A raster whose cells cannot be measured says nothing of the greens: no file.
    if (cell) WriteText(root / GreenHeightsFileName, json);
    // Rounded to the millimetre, or null when the cell size is unknown.
    report["cellMetres"] =
        cell ? nlohmann::json(std::round(cell.value_or(0.0) * 1000.0) / 1000.0) : nullptr;
    report["greens"] = written;
    return report;
}

}  // namespace golfview::tools::import
