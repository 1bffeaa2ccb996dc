/*
 * Sorts mapped features by their tags and picks the point or line that stands for a feature. Tags
 * packed into one text are first unpacked into the same map as the rest, and classification then
 * reads that map by plain string comparison. The geometry helpers flatten the type first, so
 * shapes with heights are treated like flat ones.
 */
#include "Feature.h"

#include <ogr_api.h>

namespace golfview::tools::import {

std::string Tag(const Feature& f, const std::string& key) {
    const auto it = f.Tags.find(key);
    return it == f.Tags.end() ? std::string() : it->second;
}

// Pairs read before a malformed stretch stay in the map; the first quote or arrow that is missing
// ends the reading without an error.
void ReadOtherTags(const std::string& text, std::map<std::string, std::string>& tags) {
    std::size_t i = 0;
    // Reads the next quoted string from i onward and leaves i just past its closing quote, which
    // is how commas and spaces between pairs get skipped.
    auto quoted = [&](std::string& out) {
        while (i < text.size() && text[i] != '"') ++i;
        if (i >= text.size()) return false;
        ++i;
        out.clear();
        while (i < text.size() && text[i] != '"') {
            // A backslash is dropped and the character after it taken literally, so an escaped
            // quote does not end the string.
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
        // emplace leaves an existing key alone, so a tag already in the map wins over the packed
        // one.
        tags.emplace(key, value);
    }
}

bool IsAreaKind(Kind k) {
    return k == Kind::Outline || k == Kind::Tee || k == Kind::Green || k == Kind::Fairway ||
           k == Kind::Bunker || k == Kind::Water;
}

Kind KindOf(const Feature& f) {
    const std::string golf = Tag(f, "golf");
    // Tested before the golf values: a feature with both tags counts as an outline.
    if (Tag(f, "leisure") == "golf_course") return Kind::Outline;
    if (golf == "hole") return Kind::HoleLine;
    if (golf == "tee") return Kind::Tee;
    if (golf == "green") return Kind::Green;
    if (golf == "fairway") return Kind::Fairway;
    if (golf == "bunker") return Kind::Bunker;
    if (golf == "water_hazard" || golf == "lateral_water_hazard") return Kind::Water;
    if (golf == "cartpath") return Kind::Path;
    if (golf == "pin") return Kind::Pin;
    if (Tag(f, "natural") == "tree") return Kind::Tree;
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
            return "cartpath";
        case Kind::Pin:
            return "pin";
        case Kind::Tree:
            return "tree";
        case Kind::Other:
            return "other";
    }
    return "other";
}

std::optional<OGRPoint> AnchorOf(const OGRGeometry& g) {
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbPoint) return *g.toPoint();
    if (type == wkbLineString) {
        OGRPoint p;
        g.toLineString()->StartPoint(&p);
        return p;
    }
    if (type == wkbMultiLineString && !g.toMultiLineString()->IsEmpty()) {
        OGRPoint p;
        g.toMultiLineString()->getGeometryRef(0)->StartPoint(&p);
        return p;
    }
    // A centroid can fall outside a curved shape, a point on the surface cannot. The C call hands
    // over a new geometry, so Own takes it; a null or non-point result gives none.
    GeometryPtr inside = Own(OGRGeometry::FromHandle(
        OGR_G_PointOnSurface(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(&g)))));
    if (inside && wkbFlatten(inside->getGeometryType()) == wkbPoint) return *inside->toPoint();
    return std::nullopt;
}

// The pointer is borrowed from g and must not outlive it.
const OGRLineString* LineOf(const OGRGeometry& g) {
    const auto type = wkbFlatten(g.getGeometryType());
    if (type == wkbLineString) return g.toLineString();
    if (type == wkbMultiLineString && !g.toMultiLineString()->IsEmpty())
        return g.toMultiLineString()->getGeometryRef(0);
    return nullptr;
}

}  // namespace golfview::tools::import
