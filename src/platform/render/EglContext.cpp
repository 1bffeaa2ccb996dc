#include "platform/render/GlContext.h"

// The native types stay opaque (a pointer or an integer handle): the library needs no window
// system's headers, and the host's window (an X11 Window, an Android ANativeWindow) arrives as
// EGL's native window type.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace golfview::platform {
namespace {

// An EGL display is one per process and platform, and eglTerminate ends it for every context on
// it, on every thread. Each display is initialized once and stays so for the process: a driver
// terminated and initialized again loads itself anew and keeps part of every earlier load (tens
// of KB a cycle with Mesa), so a host that makes and drops viewers would grow without end.
class Displays {
public:
    static bool Initialize(EGLDisplay display) {
        const std::lock_guard<std::mutex> lock(Mutex());
        if (Initialized().count(display) != 0) return true;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) return false;
        Initialized().insert(display);
        return true;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::set<EGLDisplay>& Initialized() {
        static std::set<EGLDisplay> displays;
        return displays;
    }
};

// An EGL display and context, with the surface of a host's window when there is one.
class EglContext final : public GlContext {
public:
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLContext Context = EGL_NO_CONTEXT;
    EGLSurface Surface = EGL_NO_SURFACE;

    ~EglContext() override {
        if (Display != EGL_NO_DISPLAY) {
            if (Context != EGL_NO_CONTEXT) {
                eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                eglDestroyContext(Display, Context);
            }
            if (Surface != EGL_NO_SURFACE) eglDestroySurface(Display, Surface);
        }
    }

    void MakeCurrent() const override { eglMakeCurrent(Display, Surface, Surface, Context); }

    bool Present(unsigned mainFramebuffer, int width, int height) override {
        if (Surface == EGL_NO_SURFACE) return false;
        MakeCurrent();
        EGLint w = 0, h = 0;
        eglQuerySurface(Display, Surface, EGL_WIDTH, &w);
        eglQuerySurface(Display, Surface, EGL_HEIGHT, &h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mainFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return eglSwapBuffers(Display, Surface) == EGL_TRUE;
    }

    // Makes an ES 3 context on the display and makes it current with the surface (or none).
    bool MakeContext(EGLConfig config, std::string& error) {
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        Context = eglCreateContext(Display, config, EGL_NO_CONTEXT, contextAttributes);
        if (Context == EGL_NO_CONTEXT || !eglMakeCurrent(Display, Surface, Surface, Context)) {
            error = "no OpenGL ES 3 context could be made";
            return false;
        }
        return true;
    }
};

#ifndef __ANDROID__
// On an X11 desktop, Mesa's EGL takes any number for a window and crashes drawing into one that
// is none; the X server knows. Asked through libxcb, opened at run time, so the library itself
// links no window system. True when it is a window, or when there is no X server to ask.
bool IsX11WindowOrUnknown(std::uintptr_t id) {
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("EGL_PLATFORM");
    if (display == nullptr || *display == '\0' ||
        (platform != nullptr && std::strcmp(platform, "x11") != 0)) {
        return true;
    }
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (xcb == nullptr) return true;
    struct Cookie {
        unsigned int Sequence;
    };
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    using Geometry = Cookie (*)(void*, std::uint32_t);
    using GeometryReply = void* (*)(void*, Cookie, void**);
    const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    const auto geometry = reinterpret_cast<Geometry>(::dlsym(xcb, "xcb_get_geometry"));
    const auto reply = reinterpret_cast<GeometryReply>(::dlsym(xcb, "xcb_get_geometry_reply"));
    bool known = true;
    if (connect && hasError && disconnect && geometry && reply) {
        void* connection = connect(nullptr, nullptr);
        if (connection != nullptr && hasError(connection) == 0) {
            void* failure = nullptr;
            void* answer =
                reply(connection, geometry(connection, static_cast<std::uint32_t>(id)), &failure);
            known = answer != nullptr;
            std::free(answer);
            std::free(failure);
        }
        if (connection != nullptr) disconnect(connection);
    }
    ::dlclose(xcb);
    return known;
}
#endif

PFNEGLGETPLATFORMDISPLAYEXTPROC PlatformDisplayFunction() {
    return reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
}

}  // namespace

std::unique_ptr<GlContext> CreateEglHeadlessContext(std::string& error) {
    auto egl = std::make_unique<EglContext>();
    const auto getPlatformDisplay = PlatformDisplayFunction();
    if (getPlatformDisplay == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT: no headless OpenGL ES";
        return nullptr;
    }
    egl->Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl->Display == EGL_NO_DISPLAY || !Displays::Initialize(egl->Display)) {
        error = "EGL's surfaceless platform is not available (is Mesa installed?)";
        egl->Display = EGL_NO_DISPLAY;
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(egl->Display, configAttributes, &config, 1, &count);
    eglBindAPI(EGL_OPENGL_ES_API);
    if (!egl->MakeContext(count > 0 ? config : EGL_NO_CONFIG_KHR, error)) return nullptr;
    return egl;
}

std::unique_ptr<GlContext> CreateEglNativeWindowContext(void* nativeWindow, std::string& error) {
    if (nativeWindow == nullptr) {
        error = "no window to draw into";
        return nullptr;
    }
#ifndef __ANDROID__
    if (!IsX11WindowOrUnknown(reinterpret_cast<std::uintptr_t>(nativeWindow))) {
        error = "the handle is not a window on this display";
        return nullptr;
    }
#endif
    auto egl = std::make_unique<EglContext>();
    // The platform's own display: X11's default display on a Linux desktop, the one display on
    // Android.
    egl->Display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (egl->Display == EGL_NO_DISPLAY || !Displays::Initialize(egl->Display)) {
        egl->Display = EGL_NO_DISPLAY;
        error = "EGL has no display for the host's window (on a desktop: is DISPLAY set?)";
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
    if (!eglChooseConfig(egl->Display, configAttributes, &config, 1, &count) || count < 1) {
        error = "no OpenGL ES 3 configuration for a window";
        return nullptr;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    egl->Surface = eglCreateWindowSurface(
        egl->Display, config, reinterpret_cast<EGLNativeWindowType>(nativeWindow), nullptr);
    if (egl->Surface == EGL_NO_SURFACE) {
        error = "the handle is no window EGL can draw into";
        return nullptr;
    }
    if (!egl->MakeContext(config, error)) return nullptr;
    return egl;
}

}  // namespace golfview::platform
