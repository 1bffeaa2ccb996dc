/*
 * Sets up a projection in metres around the centre of a course outline and converts geometries,
 * points and boxes between it and longitude and latitude. The constructor builds both directions
 * or throws, so the conversions rely on both being there. Boxes grow by merging envelopes and
 * serve either unit.
 */
#include "Frame.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace golfview::tools::import {

// A new box starts at plus and minus infinity, so the first envelope added replaces those bounds
// outright.
void Box::Add(const OGRGeometry& g) {
    OGREnvelope e;
    g.getEnvelope(&e);
    MinX = std::min(MinX, e.MinX);
    MinY = std::min(MinY, e.MinY);
    MaxX = std::max(MaxX, e.MaxX);
    MaxY = std::max(MaxY, e.MaxY);
}

void Box::Add(const Box& b) {
    MinX = std::min(MinX, b.MinX);
    MinY = std::min(MinY, b.MinY);
    MaxX = std::max(MaxX, b.MaxX);
    MaxY = std::max(MaxY, b.MaxY);
}

// Boxes that just touch count as overlapping. A box nothing was added to overlaps none, as its
// minimum is infinite.
bool Box::Overlaps(const Box& b) const {
    return MinX <= b.MaxX && b.MinX <= MaxX && MinY <= b.MaxY && b.MinY <= MaxY;
}

Frame::Frame(const OGRGeometry& outline) {
    OGREnvelope e;
    outline.getEnvelope(&e);
    const double lon = (e.MinX + e.MaxX) / 2.0;
    const double lat = (e.MinY + e.MaxY) / 2.0;
    const OGRSpatialReference wgs84 = Wgs84();
    OGRSpatialReference local;
    local.importFromProj4(
        fmt::format("+proj=aeqd +lat_0={:.9f} +lon_0={:.9f} +datum=WGS84 +units=m", lat, lon)
            .c_str());
    local.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    _to.reset(OGRCreateCoordinateTransformation(&wgs84, &local));
    _back.reset(OGRCreateCoordinateTransformation(&local, &wgs84));
    if (!_to || !_back) throw std::runtime_error("cannot make the course's metric frame");
}

GeometryPtr Frame::ToLocal(const OGRGeometry& g) const {
    GeometryPtr out = Own(g.clone());
    // transform works in place, hence the clone; on failure the copy is dropped and the caller
    // gets null.
    if (out->transform(_to.get()) != OGRERR_NONE) return Own(nullptr);
    return out;
}

ShapePoint Frame::ToDegrees(double x, double y) const {
    double px = x, py = y;
    _back->Transform(1, &px, &py);
    return {px, py, 0.0};
}

// A metric box's sides do not follow meridians. In the northern hemisphere the north corners
// spread over more longitude than the south ones, so the bounds come from four corners rather than
// two.
Box Frame::ToDegrees(const Box& metres) const {
    const ShapePoint sw = ToDegrees(metres.MinX, metres.MinY);
    const ShapePoint nw = ToDegrees(metres.MinX, metres.MaxY);
    const ShapePoint ne = ToDegrees(metres.MaxX, metres.MaxY);
    const ShapePoint se = ToDegrees(metres.MaxX, metres.MinY);
    Box degrees;
    degrees.MinX = std::min({sw.x, nw.x, ne.x, se.x});
    degrees.MaxX = std::max({sw.x, nw.x, ne.x, se.x});
    degrees.MinY = std::min({sw.y, nw.y, ne.y, se.y});
    degrees.MaxY = std::max({sw.y, nw.y, ne.y, se.y});
    return degrees;
}

}  // namespace golfview::tools::import
