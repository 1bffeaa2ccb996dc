#include "platform/render/GlRenderer.h"

#include "platform/render/GlPasses.h"
#include "platform/render/GlPrograms.h"
#include "platform/render/GlResources.h"
#include "platform/render/MeshPasses.h"
#include "platform/render/PngWriter.h"
#include "platform/render/SceneView.h"
#include "platform/render/ShadowPass.h"
#include "platform/render/TerrainPass.h"
#include "platform/render/UiOverlay.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace golfview::platform {

namespace {
// Frames drawn from the same key before a view counts as settled.
constexpr int kSettleFrames = 3;
}  // namespace

struct GlRenderer::State {
    std::unique_ptr<GlContext> context;
    GlPrograms programs;
    GlPrograms counting;  // built on the first count
    GlTarget countTarget;
    GlResources resources;
    UiOverlay ui;
    GlTarget main;
    passes::FrameStats stats;
    // Signalled when the last frame recorded is complete.
    GLsync frameFence = nullptr;
    // What the sun's map was last drawn from.
    passes::ShadowCasters shadowCasters;
    bool shadowDrawn = false;
    // The main view holds a whole frame's picture (none yet, or remade at a new size).
    bool mainDrawn = false;
    // What the main view was last drawn from, and how many frames in a row it was drawn from it.
    ViewKey mainKey;
    int sameKeyFrames = 0;
    int mainViewDraws = 0;
    // The window shows the main view as it stands: presented since it was last drawn into, and
    // the window took it.
    bool windowCurrent = false;
    // Mesa's software rasterizers, which gain from frames handed over in parts.
    bool software = false;

    ~State() {
        if (!context) return;
        context->MakeCurrent();
        if (frameFence != nullptr) glDeleteSync(frameFence);
        ui.Free();
        resources.FreeAll();
        programs.Free();
        if (counting.mesh.Id != 0) counting.Free();
        FreeTarget(countTarget);
        FreeTarget(main);
    }
};

GlRenderer::GlRenderer(std::unique_ptr<State> state) : _state(std::move(state)) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(std::unique_ptr<GlContext> context, int width,
                                               int height, std::string& error) {
    if (!context) return nullptr;
    auto state = std::make_unique<State>();
    state->context = std::move(context);
    state->context->MakeCurrent();
    if (!state->programs.Build(error)) return nullptr;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    state->software = renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                              std::strstr(renderer, "softpipe") != nullptr);
    MakeTarget(state->main, std::max(1, width), std::max(1, height));
    if (!state->ui.Setup(state->main.width, state->main.height, error)) return nullptr;
    if (glGetError() != GL_NO_ERROR) {
        error = "OpenGL ES set-up failed";
        return nullptr;
    }
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state)));
}

std::unique_ptr<GlRenderer> GlRenderer::CreateHeadless(int width, int height, std::string& error) {
    return Create(CreateEglHeadlessContext(error), width, height, error);
}

std::unique_ptr<GlRenderer> GlRenderer::CreateForNativeWindow(void* nativeWindow, int width,
                                                              int height, std::string& error) {
    return Create(CreateEglNativeWindowContext(nativeWindow, error), width, height, error);
}

bool GlRenderer::Present(bool onlyNewPictures) {
    State& s = *_state;
    const bool skip = onlyNewPictures && s.windowCurrent;
    const bool open = skip || s.context->Present(s.main.fbo, s.main.width, s.main.height);
    if (!skip) s.windowCurrent = open;
    if (!s.ui.ScriptedPointer) {
        if (const auto pointer = s.context->Pointer(s.main.width, s.main.height)) {
            s.ui.Pointer = pointer->first;
            s.ui.PointerDown = pointer->second;
        }
    }
    // A resized window gets a main view of its new size from the next frame on.
    if (const auto size = s.context->DrawableSize()) {
        const auto [w, h] = *size;
        if (w > 0 && h > 0 && (w != s.main.width || h != s.main.height)) Resize(w, h);
    }
    return open;
}

void GlRenderer::Finish() {
    _state->context->MakeCurrent();
    glFinish();
}

void GlRenderer::FeedInput(Input& input) const {
    const State& s = *_state;
    s.context->FeedInput(input, s.ui.Pointer, s.ui.PointerDown, s.main.width, s.main.height);
}

int GlRenderer::Width() const { return _state->main.width; }
int GlRenderer::Height() const { return _state->main.height; }
int GlRenderer::DrawCalls() const { return _state->stats.drawCalls; }
long long GlRenderer::Triangles() const { return _state->stats.triangles; }
int GlRenderer::TerrainChunks() const { return _state->stats.terrainChunks; }

int GlRenderer::PaintTargets() const { return _state->resources.TargetCount(); }
int GlRenderer::MainViewDraws() const { return _state->mainViewDraws; }

void GlRenderer::SetPointer(const Vector2& position, bool down) {
    _state->ui.Pointer = position;
    _state->ui.PointerDown = down;
    _state->ui.ScriptedPointer = true;
}

void GlRenderer::ReleasePointer() { _state->ui.ScriptedPointer = false; }

void GlRenderer::Resize(int width, int height) {
    State& s = *_state;
    s.context->MakeCurrent();
    const int w = std::max(1, width), h = std::max(1, height);
    if (w != s.main.width || h != s.main.height) s.mainDrawn = false;
    // Also at the same size: a host whose window lost its picture says so this way.
    s.windowCurrent = false;
    MakeTarget(s.main, w, h);
}

void GlRenderer::CaptureWindowOnPresent() { _state->context->CaptureOnPresent(); }

void GlRenderer::ResizeWindow(int width, int height) {
    _state->context->RequestWindowSize(std::max(1, width), std::max(1, height));
}

const std::vector<std::uint8_t>& GlRenderer::WindowPixels(int& width, int& height) const {
    return _state->context->CapturedPixels(width, height);
}

void GlRenderer::DrawUi(Engine& engine) {
    State& s = *_state;
    s.sameKeyFrames = 0;
    s.windowCurrent = false;
    s.context->MakeCurrent();
    s.ui.Draw(engine, s.main.fbo, s.main.width, s.main.height);
}

void GlRenderer::RenderCameras(Engine& engine) {
    State& s = *_state;
    // A host that draws faster than frames complete would pile up frames, and their latency. A
    // GPU draws one frame while the next is recorded. A software rasterizer keeps a frame's bins
    // (tens of megabytes at a load) until it has drawn them, so there the last frame is complete
    // before the next is recorded.
    if (s.software) WaitForLastFrame();
    std::vector<Camera*> cameras;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) root->GetComponentsInChildren(cameras);
    }
    auto live = [](const Camera& camera) {
        return camera.Enabled() && !camera.IsDestroyed() && camera.Owner().ActiveInHierarchy();
    };
    // A held view presents the last frame's picture as it stands, its overlay included.
    const bool held = engine.MainViewHeld() && s.mainDrawn;
    // So does a settled view: one whose cameras, scene and overlay have not changed since it was
    // drawn. A host calls at the display's rate, and a phone should not spend a frame's work on
    // the picture it already shows. It settles after a few frames drawn from the same key: the
    // overlay lays a changed element out from the frame before.
    ViewKey key;
    if (!held) {
        key.Add(&engine);
        key.Add(s.main.width);
        key.Add(s.main.height);
        for (const Camera* camera : cameras) {
            if (!camera->TargetTexture && live(*camera))
                passes::AddViewKey(key, engine, *camera, LightDirection);
        }
        s.ui.AddViewKey(key, engine);
    }
    const bool same = s.mainDrawn && key == s.mainKey;
    const int sameBefore = s.sameKeyFrames;
    const bool settled = same && sameBefore >= kSettleFrames;
    bool main = false;
    for (Camera* camera : cameras) {
        if (!live(*camera) || (!camera->TargetTexture && (held || settled))) continue;
        RenderCamera(engine, *camera);
        main = main || !camera->TargetTexture;
    }
    if (main) {
        ++s.mainViewDraws;
        DrawUi(engine);
        s.sameKeyFrames = same ? sameBefore + 1 : 1;
        if (!same) s.mainKey = std::move(key);
    }
    s.mainDrawn = s.mainDrawn || main;
    s.context->MakeCurrent();
    s.resources.Sweep();
    if (!s.software) WaitForLastFrame();
    // Fenced here rather than when presented: a host that reads the view and never presents is
    // held back as well. The flush hands the frame over while the host goes on.
    s.frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

void GlRenderer::WaitForLastFrame() {
    State& s = *_state;
    if (s.frameFence == nullptr) return;
    s.context->MakeCurrent();
    glClientWaitSync(s.frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, 2'000'000'000);
    glDeleteSync(s.frameFence);
    s.frameFence = nullptr;
}

void GlRenderer::RenderCamera(Engine& engine, Camera& camera) {
    State& s = *_state;
    if (!camera.TargetTexture) {
        s.sameKeyFrames = 0;
        s.windowCurrent = false;
    }
    s.context->MakeCurrent();
    const GlTarget& target =
        camera.TargetTexture ? s.resources.TargetFor(camera.TargetTexture) : s.main;
    Draw(engine, camera, s.programs, target, false);
    if (camera.TargetTexture) {
        RenderTexture& texture = *camera.TargetTexture;
        texture.Width = target.width;
        texture.Height = target.height;
        texture.Pixels.resize(static_cast<std::size_t>(target.width) * target.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture.Pixels.data());
    }
}

double GlRenderer::CountFragments(Engine& engine, Camera& camera) {
    State& s = *_state;
    s.context->MakeCurrent();
    std::string error;
    if (s.counting.mesh.Id == 0 && !s.counting.Build(error, true)) return -1.0;
    MakeTarget(s.countTarget, s.main.width, s.main.height);
    Draw(engine, camera, s.counting, s.countTarget, true);
    const int w = s.countTarget.width;
    const int h = s.countTarget.height;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    double sum = 0.0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i];
    s.stats.fragmentsPerPixel = sum / (static_cast<double>(w) * h);
    return s.stats.fragmentsPerPixel;
}

void GlRenderer::Draw(Engine& engine, Camera& camera, const GlPrograms& programs,
                      const GlTarget& target, bool counting) {
    State& s = *_state;
    s.stats = {};
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.width, target.height);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    if (counting) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glClearColor(camera.ClearColor.r, camera.ClearColor.g, camera.ClearColor.b, 1.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const passes::PassContext context{programs, s.resources, s.stats, counting, s.software};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    const float aspect = static_cast<float>(target.width) / static_cast<float>(target.height);
    const Matrix4 viewProjection = passes::ViewProjection(camera, aspect);
    const passes::SceneView view = passes::Collect(engine, camera);
    const Vector3 light =
        glm::normalize(view.sun ? view.sun->Owner().GetTransform().Forward() : LightDirection);

    // Shadows for views into the main picture only.
    const bool shadows =
        view.sun != nullptr && view.sun->Shadows && !camera.TargetTexture && !counting;
    Matrix4 lightViewProjection(1.0f);
    std::optional<passes::ShadowCover> cover;
    if (shadows) {
        lightViewProjection = passes::LightViewProjection(camera, *view.sun, light);
        cover.emplace(lightViewProjection);
        passes::ShadowCasters casters = passes::CollectShadowCasters(view.renderers, *cover);
        // A settled view keeps its map: a software rasterizer spends about a tenth of a hole
        // frame clearing and drawing it.
        if (!s.shadowDrawn || !(casters == s.shadowCasters)) {
            passes::DrawShadowCasters(context, casters);
            s.shadowCasters = std::move(casters);
            s.shadowDrawn = true;
            glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
            glViewport(0, 0, target.width, target.height);
        }
    }
    passes::BindShadows(context, shadows, lightViewProjection);
    passes::DrawTerrains(context, view.terrains,
                         passes::LodViewOf(engine, camera, viewProjection, target.height), light,
                         cover ? &*cover : nullptr);
    const passes::Batches batches = passes::MakeBatches(view.renderers);
    passes::DrawMeshes(context, batches, viewProjection, light);
    if (camera.ClearToSky) passes::DrawSky(context);
    passes::DrawTexts(context, batches, viewProjection);
    glBindVertexArray(0);
    if (counting) glDisable(GL_BLEND);
}

std::vector<std::uint8_t> GlRenderer::ReadMainView() const {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Width()) * Height() * 4);
    ReadMainView(pixels.data());
    return pixels;
}

void GlRenderer::ReadMainView(std::uint8_t* rgba) const {
    const State& s = *_state;
    s.context->MakeCurrent();
    const int w = s.main.width;
    const int h = s.main.height;
    glBindFramebuffer(GL_FRAMEBUFFER, s.main.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Flipped in place: a copy of the picture would be 3.7 MB more at 1280 x 720.
    FlipRows(rgba, w, h);
}

bool GlRenderer::WritePng(const std::string& path, std::string& error) const {
    if (!WriteRgbaPng(path, Width(), Height(), ReadMainView(), false, error)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool GlRenderer::WritePng(const std::string& path, int width, int height,
                          const std::vector<std::uint8_t>& rgba, std::string& error) {
    return WriteRgbaPng(path, width, height, rgba, false, error);
}

bool GlRenderer::WritePng(const RenderTexture& texture, const std::string& path,
                          std::string& error) {
    if (texture.Width <= 0 || texture.Height <= 0 ||
        texture.Pixels.size() < static_cast<std::size_t>(texture.Width) * 4 * texture.Height) {
        error = "the render texture holds no picture";
        return false;
    }
    return WriteRgbaPng(path, texture.Width, texture.Height, texture.Pixels, true, error);
}

}  // namespace golfview::platform
