#pragma once

#include "coursedata/GreenHeights.h"
#include "platform/base/Math.h"

#include <string>
#include <vector>

namespace golfview {

class CourseTerrainLoader;
struct GeoFrame;
struct HoleShapeInfo;

// The arrows drawn down the green's fall line, each at a lattice point of the green's fine grid
// inside its outline and along the plane of the nodes around it (a green breaks in places).
struct SlopeArrow {
    double Lon = 0.0, Lat = 0.0;
    double Percent = 0.0, FallDirection = 0.0;
};
std::vector<SlopeArrow> GreenSlopeArrows(const GreenHeightGrid& grid,
                                         const ShapeFileRecord* outline);

// The screen's short line on the slope: its percent, or why there is none.
std::string GreenSlopeText(const GreenSlope& slope);

// While the elevation aids are on: the shown hole's green slope as arrows on the green and a
// screen line (or that line saying why there is none), replacing what an earlier call drew. Off,
// it only takes that away. The course's fine heights are read on first need. Called before the
// hole's view is framed, so the golfer's view keeps the hole clear of the line; the hole's
// other items do not hold it.
void ShowGreenSlope(CourseTerrainLoader& loader, const HoleShapeInfo& hole, const GeoFrame& base);
// Takes away what ShowGreenSlope drew.
void HideGreenSlope(CourseTerrainLoader& loader);

}  // namespace golfview
