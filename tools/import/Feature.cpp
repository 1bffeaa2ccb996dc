#include "Feature.h"

#include <ogr_api.h>

namespace golfview::tools::import {

std::string Tag(const Feature& f, const std::string& key) {
    const auto it = f.Tags.find(key);
    return it == f.Tags.end() ? std::string() : it->second;
}

void ReadOtherTags(const std::string& text, std::map<std::string, std::string>& tags) {
    std::size_t i = 0;
    auto quoted = [&](std::string& out) {
        while (i < text.size() && text[i] != '"') ++i;
        if (i >= text.size()) return false;
        ++i;
        out.clear();
        while (i < text.size() && text[i] != '"') {
            if (text[i] == '\\' && i + 1 < text.size()) ++i;
            out += text[i++];
        }
        if (i >= text.size()) return false;
        ++i;
        return true;
    };
    std::string key, value;
    while (quoted(key)) {
        const std::size_t arrow = text.find("=>", i);
        if (arrow == std::string::npos) return;
        i = arrow + 2;
        if (!quoted(value)) return;
        tags.emplace(key, value);
    }
}

bool IsAreaKind(Kind k) {
    return k == Kind::Outline || k == Kind::Tee || k == Kind::Green || k == Kind::Fairway ||
           k == Kind::Bunker || k == Kind::Water || k == Kind::Wood;
}

Kind KindOf(const Feature& f) {
    const std::string golf = Tag(f, "golf");
    if (Tag(f, "leisure") == "golf_course") return Kind::Outline;
    if (golf == "hole") return Kind::HoleLine;
    if (golf == "tee") return Kind::Tee;
    if (golf == "green") return Kind::Green;
    if (golf == "fairway") return Kind::Fairway;
    if (golf == "bunker") return Kind::Bunker;
    if (golf == "water_hazard" || golf == "lateral_water_hazard") return Kind::Water;
    if (golf == "cartpath" || golf == "path") return Kind::Path;
    if (golf == "pin") return Kind::Pin;
    if (golf == "out_of_bounds") return Kind::OutOfBounds;
    if (!golf.empty()) return Kind::Other;
    const std::string natural = Tag(f, "natural");
    if (natural == "tree") return Kind::Tree;
    if (natural == "wood" || Tag(f, "landuse") == "forest") return Kind::Wood;
    if (natural == "tree_row") return Kind::TreeRow;
    if (natural == "water") return Kind::Water;
    return Kind::Other;
}

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Outline:
            return "outline";
        case Kind::HoleLine:
            return "hole";
        case Kind::Tee:
            return "tee";
        case Kind::Green:
            return "green";
        case Kind::Fairway:
            return "fairway";
        case Kind::Bunker:
            return "bunker";
        case Kind::Water:
            return "water";
        case Kind::Path:
            return "path";
        case Kind::Pin:
            return "pin";
        case Kind::Tree:
            return "tree";
        case Kind::Wood:
            return "wood";
        case Kind::TreeRow:
            return "tree row";
        case Kind::OutOfBounds:
            return "out of bounds";
        case Kind::Other:
            return "other";
    }
    return "other";
}

std::string OsmUrl(const std::string& id) {
    const auto slash = id.find('/');
    if (slash == std::string::npos || slash + 1 == id.size()) return {};
    const std::string type = id.substr(0, slash);
    if (type != "node" && type != "way" && type != "relation") return {};
    for (std::size_t i = slash + 1; i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return {};
    }
    return "https://www.openstreetmap.org/" + id;
}

std::optional<OGRPoint> AnchorOf(const OGRGeometry& g) {
    if (g.IsEmpty()) return std::nullopt;
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbPoint) return *g.toPoint();
    if (type == wkbLineString || type == wkbLinearRing || type == wkbCircularString) {
        OGRPoint p;
        g.toSimpleCurve()->StartPoint(&p);
        return p;
    }
    const bool polygonal = type == wkbPolygon || type == wkbMultiPolygon ||
                           type == wkbCurvePolygon || type == wkbMultiSurface;
    if (polygonal) {
        GeometryPtr inside = Own(OGRGeometry::FromHandle(
            OGR_G_PointOnSurface(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(&g)))));
        if (inside && !inside->IsEmpty() && wkbFlatten(inside->getGeometryType()) == wkbPoint)
            return *inside->toPoint();
        return CentreOfShape(g);
    }
    if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const OGRGeometry* part : *g.toGeometryCollection()) {
            if (part && !part->IsEmpty()) return AnchorOf(*part);
        }
        return std::nullopt;
    }
    return CentreOfShape(g);
}

std::optional<OGRPoint> CentreOfShape(const OGRGeometry& g) {
    if (g.IsEmpty()) return std::nullopt;
    if (wkbFlatten(g.getGeometryType()) == wkbPoint) return *g.toPoint();
    OGRPoint c;
    if (g.Centroid(&c) != OGRERR_NONE || c.IsEmpty()) return std::nullopt;
    return c;
}

const OGRLineString* LineOf(const OGRGeometry& g) {
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbLineString) return g.toLineString();
    if (type == wkbMultiLineString && !g.toMultiLineString()->IsEmpty())
        return g.toMultiLineString()->getGeometryRef(0);
    return nullptr;
}

}  // namespace golfview::tools::import
