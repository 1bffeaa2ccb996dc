#include "Membership.h"

#include <fmt/format.h>
#include <ogr_api.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace golfview::tools::import {
namespace {

// The smallest outline that holds the point, if any.
const Feature* SmallestAround(const std::vector<const Feature*>& outlines, const OGRPoint& at) {
    const Feature* best = nullptr;
    double bestArea = 0.0;
    for (const Feature* o : outlines) {
        OGREnvelope e;
        o->Geometry->getEnvelope(&e);
        if (at.getX() < e.MinX || at.getX() > e.MaxX || at.getY() < e.MinY || at.getY() > e.MaxY)
            continue;
        if (!o->Geometry->Contains(&at)) continue;
        const double area = OGR_G_Area(OGRGeometry::ToHandle(o->Geometry.get()));
        if (!best || area < bestArea) {
            best = o;
            bestArea = area;
        }
    }
    return best;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::vector<const Feature*> Outlines(const Source& source) {
    std::vector<const Feature*> out;
    for (const Feature& f : source.Features) {
        const auto type = wkbFlatten(f.Geometry->getGeometryType());
        if (f.What == Kind::Outline && (type == wkbPolygon || type == wkbMultiPolygon))
            out.push_back(&f);
    }
    return out;
}

std::map<const Feature*, std::vector<Feature*>> Members(Source& source) {
    const auto outlines = Outlines(source);
    std::map<const Feature*, std::vector<Feature*>> members;
    for (const Feature* o : outlines) members[o];
    for (Feature& f : source.Features) {
        if (f.What == Kind::Outline) continue;
        const auto anchor = AnchorOf(*f.Geometry);
        if (!anchor) continue;
        if (const Feature* outline = SmallestAround(outlines, *anchor))
            members[outline].push_back(&f);
    }
    return members;
}

const Feature& ChooseOutline(const Source& source, const std::string& sourcePath,
                             const std::string& course) {
    const Feature* outline = nullptr;
    std::vector<const Feature*> byName;
    for (const Feature* o : Outlines(source)) {
        if (o->Id == course) outline = o;
        if (!course.empty() && Lower(Tag(*o, "name")) == Lower(course)) byName.push_back(o);
    }
    if (outline) return *outline;
    if (byName.size() > 1) {
        std::string ids;
        for (const Feature* o : byName) ids += (ids.empty() ? "" : ", ") + o->Id;
        throw std::runtime_error(fmt::format("{}: {} courses are named \"{}\" ({}): give an id",
                                             sourcePath, byName.size(), course, ids));
    }
    if (byName.empty()) {
        throw std::runtime_error(
            fmt::format("{}: no course has the id or name \"{}\" (import --list shows them)",
                        sourcePath, course));
    }
    return *byName.front();
}

}  // namespace golfview::tools::import
