#include "HeightSampling.h"

#include "Gdal.h"

#include "coursedata/ElevationGrid.h"

#include <fmt/format.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace golfview::tools::import {
namespace {

// An elevation raster's first band, sampled at longitude and latitude.
class Raster {
public:
    explicit Raster(const std::string& dem) {
        if (!std::filesystem::is_regular_file(dem))
            throw std::runtime_error(dem + ": no such file");
        _raster.reset(GDALDataset::Open(dem.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
        if (!_raster || _raster->GetRasterCount() < 1)
            throw std::runtime_error(dem + ": not an elevation raster GDAL reads");
        _band = _raster->GetRasterBand(1);
        _noData = _band->GetNoDataValue(&_hasNoData);
        double geo[6] = {0, 1, 0, 0, 0, 1};
        if (_raster->GetGeoTransform(geo) != CE_None)
            throw std::runtime_error(dem + ": the raster has no georeferencing");
        if (!GDALInvGeoTransform(geo, _inverse))
            throw std::runtime_error(dem + ": the raster's georeferencing cannot be inverted");
        const OGRSpatialReference wgs84 = Wgs84();
        if (const OGRSpatialReference* srs = _raster->GetSpatialRef();
            srs && !srs->IsSame(&wgs84)) {
            OGRSpatialReference rasterSrs(*srs);
            rasterSrs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            _toRaster.reset(OGRCreateCoordinateTransformation(&wgs84, &rasterSrs));
            if (!_toRaster)
                throw std::runtime_error(dem + ": its coordinate system cannot be reached");
        }
    }

    // Bilinear between the four pixel centres around the point; none outside the raster or on
    // its no-data value.
    std::optional<double> At(double lon, double lat) const {
        double x = lon, y = lat;
        if (_toRaster && !_toRaster->Transform(1, &x, &y)) return std::nullopt;
        // Pixel centres at +0.5.
        const double px = _inverse[0] + x * _inverse[1] + y * _inverse[2] - 0.5;
        const double py = _inverse[3] + x * _inverse[4] + y * _inverse[5] - 0.5;
        const int w = _band->GetXSize(), hgt = _band->GetYSize();
        const int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
        const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
        const int ya = std::clamp(y0, 0, hgt - 1), yb = std::clamp(y0 + 1, 0, hgt - 1);
        if (px < -0.5 || py < -0.5 || px > w - 0.5 || py > hgt - 0.5) return std::nullopt;
        double v[4];
        const int xs[4] = {xa, xb, xa, xb}, ys[4] = {ya, ya, yb, yb};
        for (int i = 0; i < 4; ++i) {
            if (_band->RasterIO(GF_Read, xs[i], ys[i], 1, 1, &v[i], 1, 1, GDT_Float64, 0, 0) !=
                CE_None) {
                return std::nullopt;
            }
            if ((_hasNoData && v[i] == _noData) || !std::isfinite(v[i])) return std::nullopt;
        }
        const double fx = std::clamp(px - x0, 0.0, 1.0), fy = std::clamp(py - y0, 0.0, 1.0);
        return (v[0] * (1 - fx) + v[1] * fx) * (1 - fy) + (v[2] * (1 - fx) + v[3] * fx) * fy;
    }

private:
    GDALDatasetUniquePtr _raster;
    GDALRasterBand* _band = nullptr;
    std::unique_ptr<OGRCoordinateTransformation> _toRaster;
    double _inverse[6] = {};
    int _hasNoData = 0;
    double _noData = 0.0;
};

}  // namespace

Heights SampleHeights(const Box& degrees, const std::string& dem, double flat) {
    Heights out;
    const double step = Elevation::GridStep;
    const long columns = static_cast<long>(std::floor((degrees.MaxX - degrees.MinX) / step)) + 2;
    const long rows = static_cast<long>(std::floor((degrees.MaxY - degrees.MinY) / step)) + 2;
    if (columns * rows > static_cast<long>(Elevation::kMaxGridNodes))
        throw std::runtime_error("the course is too large for the viewer's elevation grid");
    const std::unique_ptr<Raster> raster = dem.empty() ? nullptr : std::make_unique<Raster>(dem);
    std::string& json = out.Json;
    json = "{\"type\": \"MultiPoint\", \"coordinates\": [";
    bool first = true;
    for (long r = 0; r < rows; ++r) {
        for (long c = 0; c < columns; ++c) {
            const double lon = degrees.MinX + static_cast<double>(c) * step;
            const double lat = degrees.MinY + static_cast<double>(r) * step;
            const auto z = raster ? raster->At(lon, lat) : std::optional<double>(flat);
            if (!z) {
                ++out.OutsideRaster;
                continue;
            }
            json += fmt::format("{}[{:.9f},{:.9f},{:.2f}]", first ? "" : ",", lon, lat, *z);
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
