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
};

class Frame {
public:
    explicit Frame(const OGRGeometry& outline);
    // A copy in metres; none when it cannot be brought over.
    GeometryPtr ToLocal(const OGRGeometry& g) const;
    ShapePoint ToDegrees(double x, double y) const;
    // The box in degrees that holds the corners of a box in metres.
    Box ToDegrees(const Box& metres) const;

private:
    std::unique_ptr<OGRCoordinateTransformation> _to, _back;
};

}  // namespace golfview::tools::import
