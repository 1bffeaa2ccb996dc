#include "Gdal.h"

#include <gdal_priv.h>

#include <mutex>

namespace golfview::tools::import {

void RegisterGdal() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
    });
}

GeometryPtr Own(OGRGeometry* g) {
    return {g, [](OGRGeometry* p) { OGRGeometryFactory::destroyGeometry(p); }};
}

OGRSpatialReference Wgs84() {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return wgs84;
}

}  // namespace golfview::tools::import
