#include "platform/render/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <mutex>

// Last: Xlib's macros (None, Bool, Status) must not meet the headers above.
#include <X11/Xlib.h>

namespace golfview::platform {
namespace {

// An EGL display is one per process and platform, and eglTerminate ends it for every context on
// it: viewers on other threads count their uses, and the last one terminates it.
class DisplayUses {
public:
    static bool Initialize(EGLDisplay display) {
        const std::lock_guard<std::mutex> lock(Mutex());
        int& uses = Uses()[display];
        EGLint major = 0, minor = 0;
        if (uses == 0 && !eglInitialize(display, &major, &minor)) return false;
        ++uses;
        return true;
    }
    static void Terminate(EGLDisplay display) {
        const std::lock_guard<std::mutex> lock(Mutex());
        auto it = Uses().find(display);
        if (it == Uses().end() || --it->second > 0) return;
        Uses().erase(it);
        eglTerminate(display);
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<EGLDisplay, int>& Uses() {
        static std::map<EGLDisplay, int> uses;
        return uses;
    }
};

// An EGL display and context, with the surface of a host's window when there is one.
class EglContext final : public GlContext {
public:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    // On X11, our own connection to the display of the host's window.
    Display* x11 = nullptr;

    ~EglContext() override {
        if (display != EGL_NO_DISPLAY) {
            if (context != EGL_NO_CONTEXT) {
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                eglDestroyContext(display, context);
            }
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            DisplayUses::Terminate(display);
        }
        if (x11 != nullptr) XCloseDisplay(x11);
    }

    void MakeCurrent() const override { eglMakeCurrent(display, surface, surface, context); }

    bool Present(unsigned mainFramebuffer, int width, int height) override {
        if (surface == EGL_NO_SURFACE) return false;
        MakeCurrent();
        EGLint w = 0, h = 0;
        eglQuerySurface(display, surface, EGL_WIDTH, &w);
        eglQuerySurface(display, surface, EGL_HEIGHT, &h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mainFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return eglSwapBuffers(display, surface) == EGL_TRUE;
    }

    // Makes an ES 3 context on the display and makes it current with the surface (or none).
    bool MakeContext(EGLConfig config, std::string& error) {
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
            error = "no OpenGL ES 3 context could be made";
            return false;
        }
        return true;
    }
};

PFNEGLGETPLATFORMDISPLAYEXTPROC PlatformDisplayFunction() {
    return reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
}

// The host's window must exist on that display; EGL would otherwise fail in the X server's hands.
bool IsWindowOn(Display* x11, Window window) {
    XWindowAttributes attributes{};
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Status found = XGetWindowAttributes(x11, window, &attributes);
    XSync(x11, False);
    XSetErrorHandler(previous);
    return found != 0;
}

}  // namespace

std::unique_ptr<GlContext> CreateEglHeadlessContext(std::string& error) {
    auto egl = std::make_unique<EglContext>();
    const auto getPlatformDisplay = PlatformDisplayFunction();
    if (getPlatformDisplay == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT: no headless OpenGL ES";
        return nullptr;
    }
    egl->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl->display == EGL_NO_DISPLAY || !DisplayUses::Initialize(egl->display)) {
        error = "EGL's surfaceless platform is not available (is Mesa installed?)";
        egl->display = EGL_NO_DISPLAY;
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(egl->display, configAttributes, &config, 1, &count);
    eglBindAPI(EGL_OPENGL_ES_API);
    if (!egl->MakeContext(count > 0 ? config : EGL_NO_CONFIG_KHR, error)) return nullptr;
    return egl;
}

std::unique_ptr<GlContext> CreateEglNativeWindowContext(void* nativeWindow, std::string& error) {
    if (nativeWindow == nullptr) {
        error = "no window to draw into";
        return nullptr;
    }
    auto egl = std::make_unique<EglContext>();
    const auto getPlatformDisplay = PlatformDisplayFunction();
    egl->x11 = XOpenDisplay(nullptr);
    if (egl->x11 == nullptr || getPlatformDisplay == nullptr) {
        error = "no X display for the host's window (is DISPLAY set?)";
        return nullptr;
    }
    egl->display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, egl->x11, nullptr);
    if (egl->display == EGL_NO_DISPLAY || !DisplayUses::Initialize(egl->display)) {
        egl->display = EGL_NO_DISPLAY;
        error = "EGL cannot use the X display";
        return nullptr;
    }
    const auto window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeWindow));
    if (!IsWindowOn(egl->x11, window)) {
        error = "the handle is not a window on this display";
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_WINDOW_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(egl->display, configAttributes, &config, 1, &count) || count < 1) {
        error = "no OpenGL ES 3 configuration for a window";
        return nullptr;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    egl->surface = eglCreateWindowSurface(egl->display, config, window, nullptr);
    if (egl->surface == EGL_NO_SURFACE) {
        error = "no drawing surface for the host's window";
        return nullptr;
    }
    if (!egl->MakeContext(config, error)) return nullptr;
    return egl;
}

}  // namespace golfview::platform
