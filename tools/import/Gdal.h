#pragma once

#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <memory>
#include <string>

// What every part of the importer takes from GDAL/OGR.
namespace golfview::tools::import {

// Registers GDAL's drivers once and keeps its own warnings (a ring that crosses itself, ...)
// off stderr: what they say is in the report, as what was repaired.
void RegisterGdal();

// What a source is opened as, and so which of GDAL's drivers may read it.
enum class SourceKind { Vector, Heights };

// Opens a local file through the drivers the importer documents for its kind and no other (a
// VRT, which reads other files, is refused). Refuses with a reason naming the file: GDAL's
// virtual and network paths (/vsi..., URLs), anything but a regular file (a folder, a FIFO, a
// device) and side files of its name that are no regular file.
GDALDatasetUniquePtr OpenSource(const std::string& path, SourceKind kind);

using GeometryPtr = std::unique_ptr<OGRGeometry, void (*)(OGRGeometry*)>;
GeometryPtr Own(OGRGeometry* g);

// WGS 84 longitude and latitude, in that order whatever the authority's axis order.
OGRSpatialReference Wgs84();

// Where a raster lies: its geotransform and its inverse, and the transforms between WGS 84 and
// its coordinate system (none where it is WGS 84).
struct RasterFrame {
    double Geo[6] = {0, 1, 0, 0, 0, 1};
    double Inverse[6] = {};
    std::unique_ptr<OGRCoordinateTransformation> ToRaster, ToLonLat;
};

// Refuses, naming `path`, a raster without a finite, invertible geotransform or whose
// coordinate system cannot be reached from WGS 84.
RasterFrame FrameOfRaster(GDALDataset& raster, const std::string& path);

}  // namespace golfview::tools::import
