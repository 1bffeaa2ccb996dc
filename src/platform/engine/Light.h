#pragma once

#include "platform/engine/Component.h"

namespace golfview::platform {

// The sun: light travels along its object's forward direction. Objects whose renderers cast
// shadows darken the terrain and other objects behind them.
class DirectionalLight : public Component {
public:
    float Intensity = 1.0f;
    bool Shadows = true;
    // Side of the square area around the view's focus that shadows cover, in metres.
    float ShadowArea = 360.0f;
};

}  // namespace golfview::platform
