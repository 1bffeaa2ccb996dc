#pragma once

#include "platform/base/Math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace golfview::platform {

class Input;

// One way of getting an OpenGL ES 3 context (headless, a host's window, a desktop window) and, for
// a window, of showing the main view in it. The renderer above never sees which one runs.
class GlContext {
public:
    virtual ~GlContext() = default;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    virtual void MakeCurrent() const = 0;
    // Shows the main view (a framebuffer of that size) and handles the window's events. False
    // when there is no window, or once it has been asked to close.
    virtual bool Present(unsigned mainFramebuffer, int width, int height) = 0;

    // A desktop window's own pointer, in main-view pixels from the top left, and its left button.
    virtual std::optional<std::pair<Vector2, bool>> Pointer(int /*mainWidth*/,
                                                            int /*mainHeight*/) const {
        return std::nullopt;
    }
    // The drawable size of a window that resizes itself, to follow with the main view.
    virtual std::optional<std::pair<int, int>> DrawableSize() const { return std::nullopt; }
    // Hands a desktop window's mouse buttons (and the pointer, y up from the bottom) to the input.
    virtual void FeedInput(Input& /*input*/, const Vector2& /*pointer*/, bool /*pointerDown*/,
                           int /*width*/, int /*height*/) const {}
    // Asks the window manager for a new window size.
    virtual void RequestWindowSize(int /*width*/, int /*height*/) {}
    // The next Present keeps a copy of what the window then shows (RGBA8, rows from the top).
    virtual void CaptureOnPresent() {}
    virtual const std::vector<std::uint8_t>& CapturedPixels(int& width, int& height) const {
        width = height = 0;
        return _none;
    }

protected:
    GlContext() = default;

private:
    std::vector<std::uint8_t> _none;
};

// Headless, on EGL's surfaceless platform (llvmpipe without a GPU). Null, with the reason.
std::unique_ptr<GlContext> CreateEglHeadlessContext(std::string& error);
// A window the host made, as EGL's native window type of the platform: an X11 Window id cast to
// a pointer on a Linux desktop, an ANativeWindow on Android. Null, with the reason, when it
// cannot be drawn into.
std::unique_ptr<GlContext> CreateEglNativeWindowContext(void* nativeWindow, std::string& error);

}  // namespace golfview::platform
