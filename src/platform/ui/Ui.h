#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"

#include <functional>
#include <string>

namespace golfview::platform {

// Screen-space elements, drawn over the main view with Dear ImGui. Anchors are fractions of
// the screen (0, 0 top left); an element is centred on its anchor.
class UiText : public Component {
public:
    std::string Text;
    Vector2 Anchor{0.5f, 0.06f};
    float Scale = 1.0f;
    Vector3 Color{1.0f};
    bool Background = true;
    // Where the text's box was drawn in the last frame, in screen pixels from the top left.
    Vector2 DrawnMin{0.0f}, DrawnMax{0.0f};
};

class UiButton : public Component {
public:
    std::string Label;
    Vector2 Anchor{0.5f, 0.9f};
    std::function<void()> OnClick;
    // Buttons of the same bar (0 and up) sit side by side in the order they were made, centred
    // on the first one's anchor height, and wrap into more rows when the screen is too narrow
    // (upwards for a bar in the lower half). -1: placed on its own anchor.
    int Bar = -1;
    // A toggle: drawn in the "on" colour while this says so.
    std::function<bool()> IsOn;
    // Where the button was drawn in the last frame, in screen pixels from the top left.
    Vector2 DrawnMin{0.0f}, DrawnMax{0.0f};
};

// Covers the whole screen with a dimmed veil and a centred text, as a loading view does.
class UiPanel : public Component {
public:
    std::string Text;
};

}  // namespace golfview::platform
