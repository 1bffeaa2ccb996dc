#include "Source.h"

#include <fmt/format.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <filesystem>
#include <stdexcept>

namespace golfview::tools::import {
namespace {

std::string IdOf(OGRFeature& feature, OGRLayer& layer) {
    auto field = [&](const char* name) -> std::string {
        const int i = feature.GetFieldIndex(name);
        return i >= 0 && feature.IsFieldSetAndNotNull(i) ? feature.GetFieldAsString(i) : "";
    };
    const std::string type = field("osm_type"), osmId = field("osm_id"), way = field("osm_way_id");
    if (!type.empty() && !osmId.empty()) return type + "/" + osmId;
    const std::string id = field("id");
    if (id.find('/') != std::string::npos) return id;
    if (!way.empty()) return "way/" + way;
    const std::string layerName = layer.GetName();
    if (!osmId.empty()) {
        if (layerName == "points") return "node/" + osmId;
        if (layerName == "lines") return "way/" + osmId;
        if (layerName == "multipolygons" || layerName == "multilinestrings" ||
            layerName == "other_relations") {
            return "relation/" + osmId;
        }
        return layerName + "/" + osmId;
    }
    return fmt::format("{}/{}", layerName, feature.GetFID());
}

void ReadTags(OGRFeature& feature, std::map<std::string, std::string>& tags) {
    const OGRFeatureDefn* defn = feature.GetDefnRef();
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
        if (!feature.IsFieldSetAndNotNull(i)) continue;
        const std::string name = defn->GetFieldDefn(i)->GetNameRef();
        if (name == "other_tags") {
            ReadOtherTags(feature.GetFieldAsString(i), tags);
        } else {
            tags[name] = feature.GetFieldAsString(i);
        }
    }
}

// The layers' transformations to longitude and latitude, each made when first needed.
class ToWgs84 {
public:
    explicit ToWgs84(const std::string& path) : _path(path) {}

    // False when the geometry cannot be brought over.
    bool Apply(OGRLayer& layer, OGRGeometry& geometry) {
        const OGRSpatialReference* srs = layer.GetSpatialRef();
        if (srs && !srs->IsSame(&_wgs84)) {
            auto& transform = _transforms[&layer];
            if (!transform) {
                transform.reset(OGRCreateCoordinateTransformation(srs, &_wgs84));
                if (!transform) {
                    throw std::runtime_error(fmt::format(
                        "{}: layer {} has a coordinate system that cannot be turned into "
                        "longitude and latitude",
                        _path, layer.GetName()));
                }
            }
            if (geometry.transform(transform.get()) != OGRERR_NONE) return false;
        }
        geometry.assignSpatialReference(nullptr);
        return true;
    }

private:
    std::string _path;
    const OGRSpatialReference _wgs84 = Wgs84();
    std::map<OGRLayer*, std::unique_ptr<OGRCoordinateTransformation>> _transforms;
};

// OSM XML gives a closed way as a line unless its tags are on GDAL's list of areas, and golf=*
// is not: a closed way of an area tag is that area.
void CloseAreaWay(Feature& f) {
    if (!IsAreaKind(f.What) || wkbFlatten(f.Geometry->getGeometryType()) != wkbLineString) return;
    const OGRLineString& line = *f.Geometry->toLineString();
    if (line.getNumPoints() >= 4 && line.get_IsClosed()) {
        auto* ring = new OGRLinearRing;
        ring->addSubLineString(&line);
        auto* polygon = new OGRPolygon;
        polygon->addRingDirectly(ring);
        f.Geometry = Own(polygon);
    }
}

}  // namespace

Source ReadSource(const std::string& path) {
    GDALDatasetUniquePtr ds = OpenSource(path, SourceKind::Vector);
    Source source;
    source.FromOpenStreetMap = std::string(ds->GetDriverName()) == "OSM";
    ToWgs84 toWgs84(path);
    ds->ResetReading();
    CPLErrorReset();
    OGRLayer* layer = nullptr;
    while (OGRFeatureUniquePtr feature{ds->GetNextFeature(&layer, nullptr, nullptr, nullptr)}) {
        OGRGeometry* geometry = feature->GetGeometryRef();
        if (!geometry || geometry->IsEmpty()) continue;
        Feature f;
        ReadTags(*feature, f.Tags);
        if (f.Tags.count("osm_id") || f.Tags.count("osm_type")) source.FromOpenStreetMap = true;
        f.Id = IdOf(*feature, *layer);
        f.Geometry = Own(geometry->clone());
        if (!toWgs84.Apply(*layer, *f.Geometry)) continue;
        f.What = KindOf(f);
        CloseAreaWay(f);
        source.Features.push_back(std::move(f));
    }
    // A reader that fails part-way ends the features early: the course would lose them unsaid.
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
        throw std::runtime_error(
            fmt::format("{}: GDAL could not read it whole: {}", path, CPLGetLastErrorMsg()));
    }
    return source;
}

}  // namespace golfview::tools::import
