#pragma once

namespace golfview {

// A geographic point: x longitude, y latitude (degrees), z height or another attribute.
struct ShapePoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    bool operator==(const ShapePoint&) const = default;
};

}  // namespace golfview
