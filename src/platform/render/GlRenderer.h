#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/render/GlContext.h"
#include "platform/render/GpuMemory.h"

#include <memory>
#include <string>

namespace golfview::platform {

struct GlPrograms;
struct GlTarget;

// Draws every enabled camera of the engine's loaded scenes with OpenGL ES 3.0: terrains with
// the layer pictures their scene gave them blended by the splat map, meshes lit by a directional
// light (or unlit, for a picture read back as a colour code), under a gradient sky. Cameras with a
// target texture render into it and read it back; the others render into the main view. Which
// context it draws in (headless, a host's window, a desktop window) is the GlContext's business.
class GlRenderer {
public:
    // In a context of any kind. Null, with the reason in `error`, when set-up fails.
    static std::unique_ptr<GlRenderer> Create(std::unique_ptr<GlContext> context, int width,
                                              int height, std::string& error);
    // Headless, on EGL's surfaceless platform (llvmpipe without a GPU).
    static std::unique_ptr<GlRenderer> CreateHeadless(int width, int height, std::string& error);
    // In a window the host made: EGL's native window of the platform (an X11 Window id cast to a
    // pointer on a Linux desktop, an ANativeWindow on Android).
    static std::unique_ptr<GlRenderer> CreateForNativeWindow(void* nativeWindow, int width,
                                                             int height, std::string& error);

    // For a window: shows the main view, takes the pointer from the window and handles its
    // events. False once the window has been asked to close (always false when headless).
    // `onlyNewPictures` leaves a window that already shows the main view as it stands alone: no
    // copy and no swap, for hosts that pace their own frames and whose window keeps its picture
    // (not a desktop window, which handles its events as it presents). Resize (at any size)
    // makes the next one show it again.
    bool Present(bool onlyNewPictures = false);
    // Waits until every frame drawn so far is complete, as a host that shows or reads each frame
    // does.
    void Finish();
    // Hands a desktop window's mouse to the engine's input (y up from the bottom edge).
    void FeedInput(Input& input) const;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    int Width() const;
    int Height() const;

    // Renders every enabled camera, in the order found, each into its target, and the overlay.
    // The main view is left as it is while held, or settled: drawn in the last few frames from
    // the same cameras, scene and overlay.
    void RenderCameras(Engine& engine);
    // Renders one camera into its target (or the main view) now.
    void RenderCamera(Engine& engine, Camera& camera);
    // Draws the camera's view again, off the picture, counting the fragments each pixel shades
    // (the work of a frame beyond its triangles); the mean per pixel, or -1 without a counter.
    double CountFragments(Engine& engine, Camera& camera);
    // The main view's pixels, RGBA8, rows from the top.
    std::vector<std::uint8_t> ReadMainView() const;
    // The same into the caller's Width() x Height() x 4 bytes.
    void ReadMainView(std::uint8_t* rgba) const;
    // The main view as PNG. Like every picture written here: an existing file is replaced only
    // with `replace`, never through a link, and a failed write says so (WriteRgbaPng).
    bool WritePng(const std::string& path, bool replace, std::string& error) const;
    // A camera's render texture as PNG (its rows are stored from the bottom up).
    static bool WritePng(const RenderTexture& texture, const std::string& path, bool replace,
                         std::string& error);
    // Any RGBA8 picture, rows from the top.
    static bool WritePng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& rgba, bool replace, std::string& error);

    // The pointer, in main-view pixels from the top left, for the on-screen buttons. In a window
    // it stays where it is put (a scripted pointer) until released back to the window's mouse.
    void SetPointer(const Vector2& position, bool down);
    void ReleasePointer();
    // A main view of a new size (a window does this itself when it is resized).
    void Resize(int width, int height);
    // Asks the window manager for a new window size (a desktop window only).
    void ResizeWindow(int width, int height);
    // The next Present keeps a copy of what the window then shows (RGBA8, rows from the top).
    void CaptureWindowOnPresent();
    const std::vector<std::uint8_t>& WindowPixels(int& width, int& height) const;
    // Draws the engine's screen-space elements over the main view and runs the clicked buttons'
    // actions; RenderCameras does this after the cameras.
    void DrawUi(Engine& engine);

    // What the last camera's frame submitted.
    int DrawCalls() const;
    long long Triangles() const;
    int TerrainChunks() const;
    // The framebuffers held for cameras that paint into textures.
    int PaintTargets() const;
    // What it holds in the GL now, by owner.
    GpuMemory Memory() const;
    // The frames that drew the main view; a held or settled view presents its last picture.
    int MainViewDraws() const;
    // The times the sun's map was drawn whole: a view that moves over the ground its map holds
    // keeps it, and casters that move draw only their part of it again.
    int ShadowMapDraws() const;
    // Direction the light travels, in world space, when the scene has no sun.
    Vector3 LightDirection{-0.4f, -0.8f, 0.45f};

private:
    struct State;
    void Draw(Engine& engine, Camera& camera, GlPrograms& programs, const GlTarget& target,
              bool counting);
    // Waits until the frame recorded last is complete.
    void WaitForLastFrame();
    explicit GlRenderer(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

}  // namespace golfview::platform
