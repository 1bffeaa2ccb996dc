#pragma once

#include "platform/render/GlRenderer.h"

#include <memory>
#include <string>

namespace golfview::platform {

// A renderer in a desktop window of its own (GLFW, OpenGL ES 3 through EGL), for the tools: its
// Present shows the main view, reads the window's pointer and follows its resizes. Null, with
// the reason, without a display or a context. Hosts that embed the library bring their own
// window instead.
std::unique_ptr<GlRenderer> CreateDesktopWindowRenderer(int width, int height,
                                                        const std::string& title,
                                                        std::string& error);

}  // namespace golfview::platform
