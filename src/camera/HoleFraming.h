#pragma once

#include "platform/base/Math.h"

#include <optional>
#include <vector>

namespace golfview {

namespace platform {
class Engine;
}

// A rectangle of the screen in pixels from the top-left corner.
struct ScreenRect {
    float Left = 0.0f, Top = 0.0f, Right = 0.0f, Bottom = 0.0f;
};

// What a framed view must show: every point inside `Safe` on a `Width` x `Height` screen,
// seen from behind `Anchor` along the horizontal `Direction` at `Pitch` degrees down, with the
// `Green` outline as large as the rest allows.
struct FramingGoal {
    std::vector<platform::Vector3> Points;
    std::vector<platform::Vector3> Green;
    platform::Vector3 Anchor{0.0f};
    platform::Vector3 Direction{0.0f, 0.0f, 1.0f};
    int Width = 1280, Height = 720;
    ScreenRect Safe;
    float Pitch = 20.0f;
    // The field of view tried, widest first; the widest whose green reaches `GreenPixels`
    // wins (a nearer camera, less flattened), else the one whose green is largest.
    float MinFieldOfView = 6.0f, MaxFieldOfView = 30.0f;
    platform::Vector2 GreenPixels{120.0f, 36.0f};
    // Where no field of view gives the green this much at `Pitch`, the camera looks down less,
    // to `MinPitch` at most, until one does.
    platform::Vector2 MinGreenPixels{44.0f, 11.0f};
    float MinPitch = 10.0f;
};

// A camera pose for a FollowTarget: its offset in the anchor's frame (y up, z forward), pitch and
// vertical field of view; and the green's box it gives, in pixels from the top-left.
struct CameraFraming {
    platform::Vector3 Offset{0.0f};
    float Pitch = 20.0f;
    float FieldOfView = 32.0f;
    ScreenRect GreenBox;
    // The depths of the nearest and farthest points: where the near and far planes may come.
    float NearestDepth = 0.0f, FarthestDepth = 0.0f;
};

// The nearest pose that keeps every point and the green inside the safe rectangle; none without
// points, a direction or room.
std::optional<CameraFraming> FrameView(const FramingGoal& goal);

// The part of a screen of that size left for the hole: below the screen texts anchored in its
// upper half and the buttons drawn there, above the buttons drawn in its lower half, and
// `margin` (a fraction of the screen) inside its edges.
ScreenRect FreeScreenArea(platform::Engine& engine, int width, int height, float margin = 0.04f);

}  // namespace golfview
