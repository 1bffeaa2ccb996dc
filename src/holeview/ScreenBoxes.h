#pragma once

#include "platform/base/Math.h"

#include <optional>
#include <string>
#include <vector>

namespace golfview {

class CourseTerrainLoader;

// A box on the screen in pixels from the top-left corner.
struct PixelBox {
    float X0 = 0.0f, Y0 = 0.0f, X1 = 0.0f, Y1 = 0.0f;
};

// What the main view shows where, on a screen of the given size, measured from the same camera,
// meshes and drawn screen texts the renderer draws. Boxes are clipped to the screen; `...Whole`
// says the thing lay wholly in the frame. A thing not seen at all (behind the camera, off the
// screen, absent) has no box.
struct ScreenBoxes {
    int Width = 0, Height = 0;
    std::optional<PixelBox> Green, Flag, Tee;
    bool GreenWhole = false, FlagWhole = false, TeeWhole = false;
    struct Label {
        std::string Text;
        std::string Kind;               // "centre", "front", "back" or "bunker"
        platform::Vector3 Point{0.0f};  // where it stands on the hole
        PixelBox Box;
    };
    std::vector<Label> Labels;  // the plates drawn
    struct Text {
        std::string Name;  // the scene object's name, or "button " and its label
        std::string Text;
        PixelBox Box;
    };
    std::vector<Text> Texts;  // the screen texts and buttons drawn in the last frame
};

// Measures the hole view of `loader` as its main camera shows it now.
ScreenBoxes MeasureScreenBoxes(CourseTerrainLoader& loader, int width, int height);

}  // namespace golfview
