#pragma once

#include "Gdal.h"

#include "geo/ShapePoint.h"

#include <cmath>
#include <memory>

// The course's metric frame: an azimuthal equidistant projection centred on its outline, where
// every distance of the placing rules is measured.
namespace golfview::tools::import {

// A box, in metres or degrees.
struct Box {
    double MinX = INFINITY, MinY = INFINITY, MaxX = -INFINITY, MaxY = -INFINITY;
    void Add(const OGRGeometry& g);
    void Add(const Box& b);
    bool Overlaps(const Box& b) const;
    // The distance between two boxes, 0 where they overlap: no shape in one lies nearer one in
    // the other, so it spares a measure of shapes farther apart than a limit.
    double Gap(const Box& b) const;
    static Box Of(const OGRGeometry& g) {
        Box b;
        b.Add(g);
        return b;
    }
};

class Frame {
public:
    explicit Frame(const OGRGeometry& outline);
    // A copy in metres; none when it cannot be brought over.
    GeometryPtr ToLocal(const OGRGeometry& g) const;
    // A copy of a geometry in metres back in longitude and latitude; none when it cannot be.
    GeometryPtr ToLonLat(const OGRGeometry& g) const;
    ShapePoint ToDegrees(double x, double y) const;
    // The box in degrees that holds the corners of a box in metres.
    Box ToDegrees(const Box& metres) const;

private:
    std::unique_ptr<OGRCoordinateTransformation> _to, _back;
};

}  // namespace golfview::tools::import
