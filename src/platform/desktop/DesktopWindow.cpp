/*
 * Opens a GLFW window with an OpenGL ES 3 context and wraps both in a GlContext that the renderer
 * owns. Each frame goes through Present, which stretches the finished main framebuffer over the
 * window, swaps, and pumps the GLFW events. Pointer and FeedInput report the mouse state as those
 * events left it. A picture asked for with CaptureOnPresent is taken by a later Present and read
 * back through CapturedPixels.
 */
#include "platform/desktop/DesktopWindow.h"

#include "platform/engine/Input.h"

#include <GLES3/gl3.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

namespace golfview::platform {
namespace {

class GlfwContext final : public GlContext {
public:
    explicit GlfwContext(GLFWwindow* window) : _window(window) {}
    ~GlfwContext() override {
        // The window goes before the library, because no GLFW window call is allowed after
        // glfwTerminate. Terminating closes all windows of the process, so two of these contexts
        // must not be alive together.
        glfwDestroyWindow(_window);
        glfwTerminate();
    }

    void MakeCurrent() const override { glfwMakeContextCurrent(_window); }

    bool Present(unsigned mainFramebuffer, int width, int height) override {
        MakeCurrent();
        int w = 0, h = 0;
        // The framebuffer size is in pixels and can differ from the window size on high-density
        // screens, so the blit needs this one.
        glfwGetFramebufferSize(_window, &w, &h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mainFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // Binds the window's surface for reading as well as drawing, so that Capture reads the
        // blitted picture and not the main framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // A minimized window can have no pixels; the request then stays set until a Present finds
        // some.
        if (_capture && w > 0 && h > 0) Capture(w, h);
        glfwSwapBuffers(_window);
        glfwPollEvents();
        return !glfwWindowShouldClose(_window);
    }

    std::optional<std::pair<Vector2, bool>> Pointer(int mainWidth, int mainHeight) const override {
        int ww = 1, wh = 1;
        glfwGetWindowSize(_window, &ww, &wh);
        double x = 0, y = 0;
        // The cursor is measured in window coordinates, hence the division by window size and not
        // framebuffer size. At x 400 in a window 800 wide, a main view of 1600 pixels gives 800.
        glfwGetCursorPos(_window, &x, &y);
        // In main-view pixels, whatever the window's size.
        const Vector2 at{static_cast<float>(x) * mainWidth / std::max(ww, 1),
                         static_cast<float>(y) * mainHeight / std::max(wh, 1)};
        return std::pair{at, glfwGetMouseButton(_window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS};
    }

    std::optional<std::pair<int, int>> DrawableSize() const override {
        int w = 0, h = 0;
        glfwGetFramebufferSize(_window, &w, &h);
        return std::pair{w, h};
    }

    void FeedInput(Input& input, const Vector2& pointer, bool pointerDown, int width,
                   int height) const override {
        input.SetScreenSize(width, height);
        // Pointer counts y down from the top edge, while the input takes it up from the bottom:
        // with height 600, y 100 becomes 500.
        input.MouseMove({pointer.x, static_cast<float>(height) - pointer.y});
        input.MouseButton(0, pointerDown);
        input.MouseButton(1, glfwGetMouseButton(_window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS);
        input.MouseButton(2, glfwGetMouseButton(_window, GLFW_MOUSE_BUTTON_MIDDLE) == GLFW_PRESS);
    }

    void RequestWindowSize(int width, int height) override {
        glfwSetWindowSize(_window, width, height);
    }
    void CaptureOnPresent() override { _capture = true; }
    const std::vector<std::uint8_t>& CapturedPixels(int& width, int& height) const override {
        width = _capturedWidth;
        height = _capturedHeight;
        return _captured;
    }

private:
    // What the window shows, read from its own surface before the swap.
    void Capture(int w, int h) {
        _capture = false;
        std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        _captured.resize(bottomUp.size());
        const std::size_t stride = static_cast<std::size_t>(w) * 4;
        for (int y = 0; y < h; ++y) {
            // GL returns the bottom row first, so rows are copied in reverse: with h 3, output row
            // 0 comes from source row 2.
            std::copy_n(&bottomUp[static_cast<std::size_t>(h - 1 - y) * stride], stride,
                        &_captured[static_cast<std::size_t>(y) * stride]);
        }
        _capturedWidth = w;
        _capturedHeight = h;
    }

    GLFWwindow* _window;
    bool _capture = false;
    std::vector<std::uint8_t> _captured;
    int _capturedWidth = 0, _capturedHeight = 0;
};

}  // namespace

std::unique_ptr<GlRenderer> CreateDesktopWindowRenderer(int width, int height,
                                                        const std::string& title,
                                                        std::string& error) {
    if (!glfwInit()) {
        error = "no display for a window (is DISPLAY set?)";
        return nullptr;
    }
    // Hints affect only windows created after them.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    GLFWwindow* window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
        // No GlfwContext exists yet to shut the library down, so it is done here.
        glfwTerminate();
        error = "no OpenGL ES 3 window could be made";
        return nullptr;
    }
    auto context = std::make_unique<GlfwContext>(window);
    // glfwSwapInterval acts on the current context, so this must come first.
    context->MakeCurrent();
    glfwSwapInterval(1);
    return GlRenderer::Create(std::move(context), width, height, error);
}

}  // namespace golfview::platform
