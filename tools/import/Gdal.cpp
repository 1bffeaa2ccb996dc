/*
 * Wraps GDAL so that the rest of the importer gets opened sources, owned geometries and a fixed
 * longitude-latitude order. OpenSource checks the path and its neighbours on disk before GDAL
 * touches them, then limits GDAL to a list of drivers chosen by the kind of source. FrameOfRaster
 * takes an opened raster and prepares the mappings between its cells, its coordinate system and
 * WGS 84. Failures in both are thrown as runtime errors that begin with the path.
 */
#include "Gdal.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace golfview::tools::import {
namespace {

namespace fs = std::filesystem;

// GDAL's short driver names, as docs/IMPORT.md lists them.
const char* const kVectorDrivers[] = {"GeoJSON",        "OSM",        "GPKG",
                                      "ESRI Shapefile", "FlatGeobuf", nullptr};
const char* const kHeightDrivers[] = {"GTiff", "AAIGrid", "SRTMHGT", nullptr};

// Walks to the closing null pointer. GDAL reads the same arrays when opening, so a list needs that
// null for both uses.
std::string Listed(const char* const* drivers) {
    std::string list;
    for (const char* const* d = drivers; *d; ++d) {
        if (!list.empty()) list += ", ";
        list += *d;
    }
    return list;
}

// What stat says a name is, when it is not a regular file.
std::string NotRegular(const struct stat& s) {
    if (S_ISDIR(s.st_mode)) return "a folder";
    if (S_ISFIFO(s.st_mode)) return "a FIFO";
    if (S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode)) return "a device";
    if (S_ISSOCK(s.st_mode)) return "a socket";
    return "not a regular file";
}

// A driver reads the files beside its source that share its name (a shapefile's .dbf and .shx,
// a GeoPackage's -wal, a raster's .aux.xml): none may be a FIFO or a device either.
void CheckSideFiles(const std::string& path) {
    const fs::path file(path);
    // A bare file name has no parent path, and an empty one cannot be listed.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // The dot belongs to the prefix: for "course.shp" it is "course.", which matches "course.dbf"
    // but not "course2.dbf".
    const std::string stem = file.stem().string() + ".";
    std::error_code error;
    // The error code keeps iteration from throwing: a folder that cannot be listed just ends the
    // loop.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, stem.size(), stem) != 0 || it->path().filename() == file.filename())
            continue;
        struct stat s {};
        // stat follows symbolic links, so a link is judged by its target. Names that cannot be
        // resolved are passed over, as are folders.
        if (::stat(it->path().c_str(), &s) != 0 || S_ISREG(s.st_mode) || S_ISDIR(s.st_mode))
            continue;
        throw std::runtime_error(
            fmt::format("{}: the file beside it {} is {}, which the importer does not read", path,
                        it->path().string(), NotRegular(s)));
    }
}

}  // namespace

void RegisterGdal() {
    // call_once lets several threads get here at the same time and still registers the drivers
    // once.
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        // The quiet handler prints nothing, but GDAL still keeps the last message, which
        // OpenSource puts into its refusal.
        CPLSetErrorHandler(CPLQuietErrorHandler);
    });
}

GDALDatasetUniquePtr OpenSource(const std::string& path, SourceKind kind) {
    RegisterGdal();
    const bool vector = kind == SourceKind::Vector;
    const char* const* drivers = vector ? kVectorDrivers : kHeightDrivers;
    const char* what = vector ? "a vector source" : "an elevation raster";
    if (path.rfind("/vsi", 0) == 0 || path.find("://") != std::string::npos) {
        throw std::runtime_error(fmt::format(
            "{}: GDAL's virtual and network paths are not read: give a local file", path));
    }
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) throw std::runtime_error(path + ": no such file");
    // Has to come before the open, because opening a FIFO for reading can block until something
    // writes to it.
    if (!S_ISREG(s.st_mode)) {
        throw std::runtime_error(
            fmt::format("{}: {}, not {} in a file", path, NotRegular(s), what));
    }
    CheckSideFiles(path);
    // An absolute name: GDAL reads none of its prefixes ("GPKG:", "GTIFF_DIR:", ...) in it.
    std::error_code error;
    const std::string absolute = fs::absolute(path, error).string();
    const unsigned flags = (vector ? GDAL_OF_VECTOR : GDAL_OF_RASTER) | GDAL_OF_READONLY;
    // Clears messages of earlier calls, so the reason read after a failed open belongs to this
    // file.
    CPLErrorReset();
    GDALDatasetUniquePtr ds(GDALDataset::Open(error ? path.c_str() : absolute.c_str(), flags,
                                              drivers, nullptr, nullptr));
    if (ds) return ds;
    // Fetched before the identification below, which may set a message of its own.
    std::string reason = CPLGetLastErrorMsg();
    // Said by name when another driver would read it (a VRT, an XYZ grid, ...).
    if (GDALDriverH other = GDALIdentifyDriverEx(absolute.c_str(), flags, nullptr, nullptr)) {
        const std::string name = GDALGetDriverShortName(other);
        bool listed = false;
        for (const char* const* d = drivers; *d; ++d) listed = listed || name == *d;
        // When a listed driver recognises the file yet failed to open it, its own message is the
        // better reason and stays.
        if (!listed)
            reason = fmt::format("GDAL takes it for {}, a driver the importer does not use", name);
    }
    throw std::runtime_error(fmt::format("{}: not {} the importer reads ({}){}", path, what,
                                         Listed(drivers), reason.empty() ? "" : ": " + reason));
}

GeometryPtr Own(OGRGeometry* g) {
    // The deleter frees through GDAL's factory, so the geometry is released on the side that
    // allocated it.
    return {g, [](OGRGeometry* p) { OGRGeometryFactory::destroyGeometry(p); }};
}

OGRSpatialReference Wgs84() {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    // Without this, GDAL 3 would follow the authority's order and take latitude first, swapping
    // the coordinates in the transforms built on it.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return wgs84;
}

RasterFrame FrameOfRaster(GDALDataset& raster, const std::string& path) {
    RasterFrame frame;
    if (raster.GetGeoTransform(frame.Geo) != CE_None)
        throw std::runtime_error(path + ": the raster has no georeferencing");
    // Checked before the inversion, so NaN or infinite terms do not enter its arithmetic.
    if (!std::all_of(std::begin(frame.Geo), std::end(frame.Geo),
                     [](double v) { return std::isfinite(v); }))
        throw std::runtime_error(path + ": the raster's georeferencing holds a non-finite number");
    if (!GDALInvGeoTransform(frame.Geo, frame.Inverse))
        throw std::runtime_error(path + ": the raster's georeferencing cannot be inverted");
    const OGRSpatialReference wgs84 = Wgs84();
    // A raster that names no coordinate system is taken as WGS 84 longitude and latitude. The
    // transforms then stay null, and users of the frame pass coordinates through unchanged.
    if (const OGRSpatialReference* srs = raster.GetSpatialRef(); srs && !srs->IsSame(&wgs84)) {
        // Works on a copy, as the dataset's own reference is const and its axis order has to be
        // set here.
        OGRSpatialReference rasterSrs(*srs);
        rasterSrs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        frame.ToRaster.reset(OGRCreateCoordinateTransformation(&wgs84, &rasterSrs));
        frame.ToLonLat.reset(OGRCreateCoordinateTransformation(&rasterSrs, &wgs84));
        if (!frame.ToRaster || !frame.ToLonLat)
            throw std::runtime_error(path + ": its coordinate system cannot be reached");
    }
    return frame;
}

}  // namespace golfview::tools::import
