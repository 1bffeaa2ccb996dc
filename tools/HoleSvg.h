#pragma once

#include "coursedata/CourseShapeInfo.h"
#include "scene/CourseSceneInfo.h"

#include <string>

namespace golfview::tools {

// The hole from above, north up: its layer polygons in their colours, the course's water and
// sand near it, the fairway path, tee and green centres, the green's front and back points seen
// from the tee, the bunkers' front points and the trees.
std::string HoleSvg(const CourseShapeInfo& course, const HoleShapeInfo& shapes,
                    const HoleSceneInfo& scene);

}  // namespace golfview::tools
