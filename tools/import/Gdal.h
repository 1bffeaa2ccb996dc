#pragma once

#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <memory>

// What every part of the importer takes from GDAL/OGR.
namespace golfview::tools::import {

// Registers GDAL's drivers once and keeps its own warnings (a ring that crosses itself, ...)
// off stderr: what they say is in the report, as what was repaired.
void RegisterGdal();

using GeometryPtr = std::unique_ptr<OGRGeometry, void (*)(OGRGeometry*)>;
GeometryPtr Own(OGRGeometry* g);

// WGS 84 longitude and latitude, in that order whatever the authority's axis order.
OGRSpatialReference Wgs84();

}  // namespace golfview::tools::import
