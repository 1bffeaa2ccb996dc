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
};

class UiButton : public Component {
public:
    std::string Label;
    Vector2 Anchor{0.5f, 0.9f};
    std::function<void()> OnClick;
};

// Covers the whole screen with a dimmed veil and a centred text, as a loading view does.
class UiPanel : public Component {
public:
    std::string Text;
};

}  // namespace golfview::platform
