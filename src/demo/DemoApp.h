#pragma once

#include "host/Viewer.h"

#include <string>
#include <vector>

namespace golfview::demo {

struct DemoAppConfig {
    // The persistent-data folder: the course viewer's courses, one folder per demo course name.
    std::string DataPath;
    // The packaged assets folder: the harness's courses and the Delaunay preview's folders.
    std::string AssetsPath;
    // A course folder to open in the course viewer at once instead of the menu.
    std::string Course;
    // With the host's wrapped key and IV, the course is opened in the harness instead, through
    // the host-facing entry object, so an encrypted course can be viewed.
    std::string EncryptedKey;
    std::string EncryptedIV;
    // The MAC of its integrity record that pack printed with them (empty: none given).
    std::string IntegrityMac;
    // The golfer's view in the course viewer: a course without a "Point" layer takes its heights
    // from its elevation file, and every hole is built as the host path builds it.
    bool GolferView = false;
};

// Build indices of the demo scenes; 1 to 5 load the hole view.
inline constexpr int kMenuScene = 20;
inline constexpr int kFirstCourseScene = 21;   // one per demo course name, in order
inline constexpr int kCourseFolderScene = 27;  // the course given on the command line
inline constexpr int kHarnessScene = 28;
inline constexpr int kDelaunayScene = 29;

// Registers the standalone viewer's scenes in a viewer's engine (the menu, a course viewer per
// demo course, the test harness and the Delaunay preview) and opens the menu, or the course
// viewer on `Course`.
void InstallDemoScenes(Viewer& viewer, const DemoAppConfig& config);
// The names of the screens InstallDemoScenes registers, in the order a visitor meets them: the
// menu, the course viewer (of the first demo course), the harness and the Delaunay preview.
std::vector<std::string> DemoSceneNames(const DemoAppConfig& config);

}  // namespace golfview::demo
