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

// Where the text stops being UTF-8, or npos: the report is JSON, which holds UTF-8 alone.
std::size_t FirstBadByte(const std::string& text) {
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = b[i];
        std::size_t length = 0;
        unsigned low = 0x80, high = 0xbf;  // the second byte's range (no overlong, no surrogate)
        if (c < 0x80) {
            length = 1;
        } else if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            if (c == 0xe0) low = 0xa0;
            if (c == 0xed) high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            if (c == 0xf0) low = 0x90;
            if (c == 0xf4) high = 0x8f;
        } else {
            return i;
        }
        if (i + length > n) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xbf;
            if (b[i + k] < lo || b[i + k] > hi) return i;
        }
        i += length;
    }
    return std::string::npos;
}

// The text with every byte past ASCII as \xNN, for a message about text that is no UTF-8.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("\\x{:02X}", c);
        }
    }
    return out;
}

// Refuses a feature whose id or tags are no UTF-8, naming the file, the feature and the field:
// replacing the bytes would change a name unsaid, and the source's encoding is the mapper's to
// mend (a shapefile's .cpg names it).
void CheckText(const std::string& path, const Feature& f) {
    auto refuse = [&](const std::string& what, const std::string& value) {
        throw std::runtime_error(fmt::format(
            "{}: the feature {}: {} is not UTF-8 (byte 0x{:02X} in \"{}\"); give the source in "
            "UTF-8 (a shapefile's encoding in its .cpg file)",
            path, Escaped(f.Id), what, static_cast<unsigned char>(value[FirstBadByte(value)]),
            Escaped(value)));
    };
    if (FirstBadByte(f.Id) != std::string::npos) refuse("its id", f.Id);
    for (const auto& [key, value] : f.Tags) {
        if (FirstBadByte(key) != std::string::npos) refuse("a field's name", key);
        if (FirstBadByte(value) != std::string::npos)
            refuse(fmt::format("its field \"{}\"", key), value);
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
        CheckText(path, f);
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
