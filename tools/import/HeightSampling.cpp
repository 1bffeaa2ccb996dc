#include "HeightSampling.h"

#include "Gdal.h"

#include "coursedata/ElevationGrid.h"

#include <fmt/format.h>
#include <gdal_priv.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace golfview::tools::import {
namespace {

// Cells of a raster the importer opens at all: a header can claim any size, and a text grid is
// read from its start.
constexpr long long kMaxRasterCells = 1LL << 30;
// Cells it reads of one, over a folder's holes (about 2 km square at half a metre), into memory.
constexpr long long kMaxWindowCells = 1LL << 24;

// Where a node falls among the pixel centres: the four around it (clamped to the raster) and
// its place between them.
struct Cell {
    int Xa, Xb, Ya, Yb;
    double Fx, Fy;
};

// An elevation raster's first band: the part over the course read once, sampled at longitude
// and latitude.
class Raster {
public:
    explicit Raster(const std::string& dem) : _path(dem) {
        _raster = OpenSource(dem, SourceKind::Heights);
        if (_raster->GetRasterCount() < 1)
            throw std::runtime_error(dem + ": the raster has no band of heights");
        _band = _raster->GetRasterBand(1);
        _width = _band->GetXSize();
        _height = _band->GetYSize();
        if (static_cast<long long>(_width) * _height > kMaxRasterCells) {
            throw std::runtime_error(fmt::format(
                "{}: {} x {} cells, more than the {} the importer opens: cut out the course's "
                "part first (gdal_translate -projwin)",
                dem, _width, _height, kMaxRasterCells));
        }
        // A text grid holds a digit and a space a cell at the least, and its driver reads every
        // line before the one asked for again for each line the file lacks.
        std::error_code error;
        const auto bytes = std::filesystem::file_size(dem, error);
        _textGrid = std::string(_raster->GetDriverName()) == "AAIGrid";
        if (_textGrid && !error && 2.0 * _width * _height > static_cast<double>(bytes) + 1.0) {
            throw std::runtime_error(
                fmt::format("{}: its header claims {} x {} cells, more than its {} bytes hold", dem,
                            _width, _height, bytes));
        }
        _noData = _band->GetNoDataValue(&_hasNoData);
        _frame = FrameOfRaster(*_raster, dem);
    }

    // The pixel centres around the point; none outside the raster.
    std::optional<Cell> Locate(double lon, double lat) const {
        double x = lon, y = lat;
        if (_frame.ToRaster && !_frame.ToRaster->Transform(1, &x, &y)) return std::nullopt;
        // Pixel centres at +0.5.
        const double px = _frame.Inverse[0] + x * _frame.Inverse[1] + y * _frame.Inverse[2] - 0.5;
        const double py = _frame.Inverse[3] + x * _frame.Inverse[4] + y * _frame.Inverse[5] - 0.5;
        if (!(px >= -0.5 && py >= -0.5 && px <= _width - 0.5 && py <= _height - 0.5))
            return std::nullopt;
        const int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
        return Cell{std::clamp(x0, 0, _width - 1),  std::clamp(x0 + 1, 0, _width - 1),
                    std::clamp(y0, 0, _height - 1), std::clamp(y0 + 1, 0, _height - 1),
                    std::clamp(px - x0, 0.0, 1.0),  std::clamp(py - y0, 0.0, 1.0)};
    }

    // Reads the cells from (x0, y0) to (x1, y1), both included: every cell At will be asked.
    void Read(int x0, int y0, int x1, int y1) {
        const long long columns = x1 - x0 + 1LL, rows = y1 - y0 + 1LL;
        if (columns * rows > kMaxWindowCells) {
            throw std::runtime_error(fmt::format(
                "{}: the course spans {} x {} of its cells, more than the {} the importer reads: "
                "make it coarser first (gdalwarp -tr)",
                _path, columns, rows, kMaxWindowCells));
        }
        _x0 = x0;
        _y0 = y0;
        _columns = static_cast<int>(columns);
        _cells.resize(static_cast<std::size_t>(columns * rows));
        CPLErrorReset();
        // A text grid's lines are found by reading those before them: read in order, a file
        // cut short fails at its end, not after reading its lines again for each missing one.
        for (int row = 0; _textGrid && row < y0; ++row) {
            double first = 0.0;
            if (_band->RasterIO(GF_Read, 0, row, 1, 1, &first, 1, 1, GDT_Float64, 0, 0) != CE_None)
                throw std::runtime_error(fmt::format("{}: its line {} cannot be read: {}", _path,
                                                     row + 1, CPLGetLastErrorMsg()));
        }
        if (_band->RasterIO(GF_Read, x0, y0, _columns, static_cast<int>(rows), _cells.data(),
                            _columns, static_cast<int>(rows), GDT_Float64, 0, 0) != CE_None) {
            throw std::runtime_error(fmt::format("{}: its cells over the course cannot be read: {}",
                                                 _path, CPLGetLastErrorMsg()));
        }
    }

    // Bilinear between the four cells; none where one is no data (the no-data value, or NaN).
    // Throws on a height the viewer would not take.
    std::optional<double> At(const Cell& c) const {
        const int xs[4] = {c.Xa, c.Xb, c.Xa, c.Xb}, ys[4] = {c.Ya, c.Ya, c.Yb, c.Yb};
        double v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] =
                _cells[static_cast<std::size_t>(ys[i] - _y0) * static_cast<std::size_t>(_columns) +
                       static_cast<std::size_t>(xs[i] - _x0)];
            if ((_hasNoData && v[i] == _noData) || std::isnan(v[i])) return std::nullopt;
            if (!(v[i] >= kLowestHeight && v[i] <= kHighestHeight)) {
                throw std::runtime_error(fmt::format(
                    "{}: the cell at column {}, row {} holds {:g}, no height the viewer takes "
                    "({} to {} m); if it marks missing heights, make it the raster's no-data "
                    "value (gdal_translate -a_nodata)",
                    _path, xs[i], ys[i], v[i], kLowestHeight, kHighestHeight));
            }
        }
        return (v[0] * (1 - c.Fx) + v[1] * c.Fx) * (1 - c.Fy) +
               (v[2] * (1 - c.Fx) + v[3] * c.Fx) * c.Fy;
    }

private:
    std::string _path;
    GDALDatasetUniquePtr _raster;
    GDALRasterBand* _band = nullptr;
    int _width = 0, _height = 0;
    bool _textGrid = false;
    RasterFrame _frame;
    int _hasNoData = 0;
    double _noData = 0.0;
    std::vector<double> _cells;  // the part read, row after row
    int _x0 = 0, _y0 = 0, _columns = 0;
};

}  // namespace

Heights SampleHeights(const Box& degrees, const std::string& dem, double flat) {
    Heights out;
    const double step = Elevation::GridStep;
    if (!std::isfinite(degrees.MinX) || !std::isfinite(degrees.MaxX) ||
        !std::isfinite(degrees.MinY) || !std::isfinite(degrees.MaxY) ||
        (degrees.MaxX - degrees.MinX) * (degrees.MaxY - degrees.MinY) / (step * step) >
            static_cast<double>(Elevation::kMaxGridNodes)) {
        throw std::runtime_error("the course is too large for the viewer's elevation grid");
    }
    const long columns = static_cast<long>(std::floor((degrees.MaxX - degrees.MinX) / step)) + 2;
    const long rows = static_cast<long>(std::floor((degrees.MaxY - degrees.MinY) / step)) + 2;
    if (columns * rows > static_cast<long>(Elevation::kMaxGridNodes))
        throw std::runtime_error("the course is too large for the viewer's elevation grid");
    if (dem.empty() && !IsViewerHeight(flat)) {
        throw std::runtime_error(fmt::format("--height {}: no height the viewer takes ({} to {} m)",
                                             flat, kLowestHeight, kHighestHeight));
    }
    auto node = [&](long r, long c) {
        return std::make_pair(degrees.MinX + static_cast<double>(c) * step,
                              degrees.MinY + static_cast<double>(r) * step);
    };
    const std::unique_ptr<Raster> raster = dem.empty() ? nullptr : std::make_unique<Raster>(dem);
    if (raster) {
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
        for (long r = 0; r < rows; ++r) {
            for (long c = 0; c < columns; ++c) {
                const auto [lon, lat] = node(r, c);
                if (const auto cell = raster->Locate(lon, lat)) {
                    x0 = std::min(x0, cell->Xa), x1 = std::max(x1, cell->Xb);
                    y0 = std::min(y0, cell->Ya), y1 = std::max(y1, cell->Yb);
                }
            }
        }
        if (x0 > x1) throw std::runtime_error(dem + ": the raster covers none of the course");
        raster->Read(x0, y0, x1, y1);
    }
    std::string& json = out.Json;
    json = "{\"type\": \"MultiPoint\", \"coordinates\": [";
    bool first = true;
    for (long r = 0; r < rows; ++r) {
        for (long c = 0; c < columns; ++c) {
            const auto [lon, lat] = node(r, c);
            std::optional<double> z = flat;
            if (raster) {
                const auto cell = raster->Locate(lon, lat);
                z = cell ? raster->At(*cell) : std::nullopt;
            }
            if (!z) {
                ++out.OutsideRaster;
                continue;
            }
            fmt::format_to(std::back_inserter(json), "{}[{:.9f},{:.9f},{:.2f}]", first ? "" : ",",
                           lon, lat, *z);
            first = false;
            ++out.Nodes;
        }
    }
    json += "]}\n";
    if (!dem.empty() && out.Nodes == 0)
        throw std::runtime_error(dem + ": the raster covers none of the course");
    return out;
}

}  // namespace golfview::tools::import
