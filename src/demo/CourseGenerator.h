#pragma once

#include <cstdint>
#include <string>

namespace golfview::demo {

struct CourseOptions {
    int Holes = 18;
    bool Split = false;  // front and back nines in folders of their own
    int ElevationPoints = 2000;
    std::uint64_t Seed = 1;
    // Also the elevation points as a PointZ layer "Point", each with the hole whose corridor it
    // lies in (0 outside every corridor), as the standalone course viewer reads them.
    bool PointLayer = false;
    // South-west corner of the course, in degrees.
    double Longitude = 8.50;
    double Latitude = 47.30;
};

// Writes a deterministic synthetic course into `folder`: perimeter, hole outlines, tee boxes,
// curving fairways (some in two pieces), greens (some holes with a second), green centres,
// bunkers by fairways and greens, water with bridges, sand, cart paths, trees and measured
// elevation points on rolling ground. Throws std::runtime_error when it cannot write.
void WriteCourse(const std::string& folder, const CourseOptions& options);

}  // namespace golfview::demo
