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
#include <cmath>
#include <cstring>
#include <optional>

namespace golfview::platform {

namespace {
// Frames drawn from the same key before a view counts as settled.
constexpr int kSettleFrames = 3;
}  // namespace

struct GlRenderer::State {
    std::unique_ptr<GlContext> Context;
    GlPrograms Programs;
    GlPrograms Counting{true};  // built on the first count
    GlTarget CountTarget;
    GlResources Resources;
    UiOverlay Ui;
    GlTarget Main;
    passes::FrameStats Stats;
    // Signalled when the last frame recorded is complete.
    GLsync FrameFence = nullptr;
    // What the sun's map was last drawn from, and over which ground.
    passes::ShadowCasters ShadowCasters;
    passes::ShadowSquare ShadowSquare;
    bool ShadowDrawn = false;
    bool ShadowRefitLast = false;  // the last frame's map was fitted afresh
    int ShadowDraws = 0;
    // The main view holds a whole frame's picture (none yet, or remade at a new size).
    bool MainDrawn = false;
    // What the main view was last drawn from, and how many frames in a row it was drawn from it.
    ViewKey MainKey;
    int SameKeyFrames = 0;
    int MainViewDraws = 0;
    // The window shows the main view as it stands: presented since it was last drawn into, and
    // the window took it.
    bool WindowCurrent = false;
    // Mesa's software rasterizers, which gain from frames handed over in parts.
    bool Software = false;
    // A program set failed to compile (logged once).
    bool ProgramsFailed = false;

    ~State() {
        if (!Context) return;
        Context->MakeCurrent();
        if (FrameFence != nullptr) glDeleteSync(FrameFence);
        Ui.Free();
        Resources.FreeAll();
        Programs.Free();
        Counting.Free();
        FreeTarget(CountTarget);
        FreeTarget(Main);
    }
};

GlRenderer::GlRenderer(std::unique_ptr<State> state) : _state(std::move(state)) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(std::unique_ptr<GlContext> context, int width,
                                               int height, std::string& error) {
    if (!context) return nullptr;
    auto state = std::make_unique<State>();
    state->Context = std::move(context);
    state->Context->MakeCurrent();
    // The sky's program now, so that a context that cannot compile ours fails here; the others
    // on the first frame that draws with them.
    if (!state->Programs.Require(GlPrograms::kSky, error)) return nullptr;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    state->Software = renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                              std::strstr(renderer, "softpipe") != nullptr);
    MakeTarget(state->Main, std::max(1, width), std::max(1, height));
    if (!state->Ui.Setup(state->Main.Width, state->Main.Height, error)) return nullptr;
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
    const bool skip = onlyNewPictures && s.WindowCurrent;
    const bool open = skip || s.Context->Present(s.Main.Fbo, s.Main.Width, s.Main.Height);
    if (!skip) s.WindowCurrent = open;
    if (!s.Ui.ScriptedPointer) {
        if (const auto pointer = s.Context->Pointer(s.Main.Width, s.Main.Height)) {
            s.Ui.Pointer = pointer->first;
            s.Ui.PointerDown = pointer->second;
        }
    }
    // A resized window gets a main view of its new size from the next frame on.
    if (const auto size = s.Context->DrawableSize()) {
        const auto [w, h] = *size;
        if (w > 0 && h > 0 && (w != s.Main.Width || h != s.Main.Height)) Resize(w, h);
    }
    return open;
}

void GlRenderer::Finish() {
    _state->Context->MakeCurrent();
    glFinish();
}

void GlRenderer::FeedInput(Input& input) const {
    const State& s = *_state;
    s.Context->FeedInput(input, s.Ui.Pointer, s.Ui.PointerDown, s.Main.Width, s.Main.Height);
}

int GlRenderer::Width() const { return _state->Main.Width; }
int GlRenderer::Height() const { return _state->Main.Height; }
int GlRenderer::DrawCalls() const { return _state->Stats.DrawCalls; }
long long GlRenderer::Triangles() const { return _state->Stats.Triangles; }
int GlRenderer::TerrainChunks() const { return _state->Stats.TerrainChunks; }

int GlRenderer::PaintTargets() const { return _state->Resources.TargetCount(); }
int GlRenderer::ShadowMapDraws() const { return _state->ShadowDraws; }
int GlRenderer::MainViewDraws() const { return _state->MainViewDraws; }

GpuMemory GlRenderer::Memory() const {
    const State& s = *_state;
    s.Context->MakeCurrent();
    GpuMemory memory;
    s.Resources.AddMemory(memory);
    memory.MainView = TargetBytes(s.Main);
    memory.CountTarget = TargetBytes(s.CountTarget);
    memory.ShadowMap = s.Programs.ShadowMapBytes();
    memory.Programs = s.Programs.Count() + s.Counting.Count();
    return memory;
}

void GlRenderer::SetPointer(const Vector2& position, bool down) {
    _state->Ui.Pointer = position;
    _state->Ui.PointerDown = down;
    _state->Ui.ScriptedPointer = true;
}

void GlRenderer::ReleasePointer() { _state->Ui.ScriptedPointer = false; }

void GlRenderer::Resize(int width, int height) {
    State& s = *_state;
    s.Context->MakeCurrent();
    const int w = std::max(1, width), h = std::max(1, height);
    if (w != s.Main.Width || h != s.Main.Height) s.MainDrawn = false;
    // Also at the same size: a host whose window lost its picture says so this way.
    s.WindowCurrent = false;
    MakeTarget(s.Main, w, h);
}

void GlRenderer::CaptureWindowOnPresent() { _state->Context->CaptureOnPresent(); }

void GlRenderer::ResizeWindow(int width, int height) {
    _state->Context->RequestWindowSize(std::max(1, width), std::max(1, height));
}

const std::vector<std::uint8_t>& GlRenderer::WindowPixels(int& width, int& height) const {
    return _state->Context->CapturedPixels(width, height);
}

void GlRenderer::DrawUi(Engine& engine) {
    State& s = *_state;
    s.SameKeyFrames = 0;
    s.WindowCurrent = false;
    s.Context->MakeCurrent();
    s.Ui.Draw(engine, s.Main.Fbo, s.Main.Width, s.Main.Height);
}

void GlRenderer::RenderCameras(Engine& engine) {
    State& s = *_state;
    // A host that draws faster than frames complete would pile up frames, and their latency. A
    // GPU draws one frame while the next is recorded. A software rasterizer keeps a frame's bins
    // (tens of megabytes at a load) until it has drawn them, so there the last frame is complete
    // before the next is recorded.
    if (s.Software) WaitForLastFrame();
    std::vector<Camera*> cameras;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) root->GetComponentsInChildren(cameras);
    }
    auto live = [](const Camera& camera) {
        return camera.Enabled() && !camera.IsDestroyed() && camera.Owner().ActiveInHierarchy();
    };
    // The last frame is complete (or drawn in order before anything that follows): the
    // framebuffers no camera paints into this frame can go before it draws.
    std::vector<const RenderTexture*> painting;
    for (const Camera* camera : cameras) {
        if (camera->TargetTexture && live(*camera)) painting.push_back(camera->TargetTexture.get());
    }
    s.Context->MakeCurrent();
    s.Resources.FreeTargetsBut(painting);
    // A held view presents the last frame's picture as it stands, its overlay included.
    const bool held = engine.MainViewHeld() && s.MainDrawn;
    // So does a settled view: one whose cameras, scene and overlay have not changed since it was
    // drawn. A host calls at the display's rate, and a phone should not spend a frame's work on
    // the picture it already shows. It settles after a few frames drawn from the same key: the
    // overlay lays a changed element out from the frame before.
    ViewKey key;
    if (!held) {
        key.Add(&engine);
        key.Add(s.Main.Width);
        key.Add(s.Main.Height);
        for (const Camera* camera : cameras) {
            if (!camera->TargetTexture && live(*camera))
                passes::AddViewKey(key, engine, *camera, LightDirection);
        }
        s.Ui.AddViewKey(key, engine);
    }
    const bool same = s.MainDrawn && key == s.MainKey;
    const int sameBefore = s.SameKeyFrames;
    const bool settled = same && sameBefore >= kSettleFrames;
    bool main = false;
    for (Camera* camera : cameras) {
        if (!live(*camera) || (!camera->TargetTexture && (held || settled))) continue;
        RenderCamera(engine, *camera);
        main = main || !camera->TargetTexture;
    }
    if (main) {
        ++s.MainViewDraws;
        DrawUi(engine);
        s.SameKeyFrames = same ? sameBefore + 1 : 1;
        if (!same) s.MainKey = std::move(key);
    }
    s.MainDrawn = s.MainDrawn || main;
    s.Context->MakeCurrent();
    s.Resources.Sweep();
    if (!s.Software) WaitForLastFrame();
    // Fenced here rather than when presented: a host that reads the view and never presents is
    // held back as well. The flush hands the frame over while the host goes on.
    s.FrameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

void GlRenderer::WaitForLastFrame() {
    State& s = *_state;
    if (s.FrameFence == nullptr) return;
    s.Context->MakeCurrent();
    glClientWaitSync(s.FrameFence, GL_SYNC_FLUSH_COMMANDS_BIT, 2'000'000'000);
    glDeleteSync(s.FrameFence);
    s.FrameFence = nullptr;
}

void GlRenderer::RenderCamera(Engine& engine, Camera& camera) {
    State& s = *_state;
    if (!camera.TargetTexture) {
        s.SameKeyFrames = 0;
        s.WindowCurrent = false;
    }
    s.Context->MakeCurrent();
    const GlTarget& target =
        camera.TargetTexture ? s.Resources.TargetFor(camera.TargetTexture) : s.Main;
    Draw(engine, camera, s.Programs, target, false);
    if (camera.TargetTexture) {
        RenderTexture& texture = *camera.TargetTexture;
        texture.Width = target.Width;
        texture.Height = target.Height;
        texture.Pixels.resize(static_cast<std::size_t>(target.Width) * target.Height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, target.Width, target.Height, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture.Pixels.data());
    }
}

double GlRenderer::CountFragments(Engine& engine, Camera& camera) {
    State& s = *_state;
    s.Context->MakeCurrent();
    std::string error;
    if (!s.Counting.Require(GlPrograms::kSky, error)) return -1.0;
    MakeTarget(s.CountTarget, s.Main.Width, s.Main.Height);
    Draw(engine, camera, s.Counting, s.CountTarget, true);
    const int w = s.CountTarget.Width;
    const int h = s.CountTarget.Height;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    double sum = 0.0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i];
    s.Stats.FragmentsPerPixel = sum / (static_cast<double>(w) * h);
    return s.Stats.FragmentsPerPixel;
}

void GlRenderer::Draw(Engine& engine, Camera& camera, GlPrograms& programs, const GlTarget& target,
                      bool counting) {
    State& s = *_state;
    s.Stats = {};
    glBindFramebuffer(GL_FRAMEBUFFER, target.Fbo);
    glViewport(0, 0, target.Width, target.Height);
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
    const passes::PassContext context{programs, s.Resources, s.Stats, counting, s.Software};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    const float aspect = static_cast<float>(target.Width) / static_cast<float>(target.Height);
    const Matrix4 viewProjection = passes::ViewProjection(camera, aspect);
    const passes::SceneView view = passes::Collect(engine, camera);
    const Vector3 light =
        glm::normalize(view.Sun ? view.Sun->Owner().GetTransform().Forward() : LightDirection);

    // Shadows for views into the main picture only.
    const bool shadows =
        view.Sun != nullptr && view.Sun->Shadows && !camera.TargetTexture && !counting;
    // The programs this view draws with, compiled on its first frame. A set that cannot be
    // compiled leaves its passes drawing nothing, said once in the log.
    std::string error;
    if (!programs.Require(
            (camera.ClearToSky ? GlPrograms::kSky : 0u) |
                (view.Terrains.empty() ? 0u : GlPrograms::kTerrains) |
                (view.Renderers.empty() ? 0u : GlPrograms::kMeshes | GlPrograms::kText) |
                (shadows ? GlPrograms::kShadows : 0u),
            error) &&
        !error.empty() && !s.ProgramsFailed) {
        s.ProgramsFailed = true;
        engine.GetLog().Write("OpenGL ES programs: " + error);
    }
    passes::ShadowSquare square;
    std::optional<passes::ShadowCover> cover;
    if (shadows) {
        // The lowest ground: a terrain's base, or far under the casters without one; and the
        // highest point that takes a shadow.
        float floor = INFINITY, top = -INFINITY;
        for (const Terrain* terrain : view.Terrains) {
            const float base = terrain->Owner().GetTransform().Position().y;
            floor = std::min(floor, base);
            top = std::max(top, base + terrain->Data->Size.y);
        }
        for (const Renderer* renderer : view.Renderers) {
            if (!renderer->CastShadows) floor = std::min(floor, renderer->WorldBounds().Min().y);
            if (renderer->ReceiveShadows) top = std::max(top, renderer->WorldBounds().Max().y);
        }
        if (!std::isfinite(floor)) floor = -1000.0f;
        if (!std::isfinite(top)) top = floor;
        square = passes::FitShadowSquare(camera, viewProjection, *view.Sun, light, floor, top,
                                         s.ShadowDrawn ? &s.ShadowSquare : nullptr);
        cover.emplace(square);
        // A light that turns frame after frame (the view turned by a swipe) refits the map each
        // frame: a margin for later views would serve none, so it holds the seen ground's casters.
        const bool refit = !s.ShadowDrawn || !(square.Matrix == s.ShadowSquare.Matrix);
        const bool seenOnly = refit && s.ShadowRefitLast;
        s.ShadowRefitLast = refit;
        passes::ShadowCasters casters = passes::CollectShadowCasters(
            view.Renderers, *cover, {viewProjection, light, floor}, seenOnly);
        // A map serves every view whose ground lies in it: a software rasterizer spends about a
        // tenth of a frame clearing and drawing it.
        if (!s.ShadowDrawn || !(casters == s.ShadowCasters)) {
            // Casters that move with the view (a flag kept the same size on screen) change a
            // small part of the map: only that part is drawn again.
            const std::optional<glm::ivec4> changed =
                s.ShadowDrawn ? passes::ChangedTexels(s.ShadowCasters, casters) : std::nullopt;
            passes::DrawShadowCasters(context, casters, changed ? &*changed : nullptr);
            s.ShadowCasters = std::move(casters);
            s.ShadowDrawn = true;
            if (!changed) ++s.ShadowDraws;
            glBindFramebuffer(GL_FRAMEBUFFER, target.Fbo);
            glViewport(0, 0, target.Width, target.Height);
        }
        s.ShadowSquare = square;
    }
    passes::BindShadows(context, shadows, square);
    passes::DrawTerrains(context, view.Terrains,
                         passes::LodViewOf(engine, camera, viewProjection, target.Height), light,
                         cover ? &*cover : nullptr);
    const passes::Batches batches = passes::MakeBatches(view.Renderers);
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
    s.Context->MakeCurrent();
    const int w = s.Main.Width;
    const int h = s.Main.Height;
    glBindFramebuffer(GL_FRAMEBUFFER, s.Main.Fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Flipped in place: a copy of the picture would be 3.7 MB more at 1280 x 720.
    FlipRows(rgba, w, h);
}

bool GlRenderer::WritePng(const std::string& path, bool replace, std::string& error) const {
    return WriteRgbaPng(path, Width(), Height(), ReadMainView(), false, replace, error);
}

bool GlRenderer::WritePng(const std::string& path, int width, int height,
                          const std::vector<std::uint8_t>& rgba, bool replace, std::string& error) {
    return WriteRgbaPng(path, width, height, rgba, false, replace, error);
}

bool GlRenderer::WritePng(const RenderTexture& texture, const std::string& path, bool replace,
                          std::string& error) {
    if (texture.Width <= 0 || texture.Height <= 0 ||
        texture.Pixels.size() < static_cast<std::size_t>(texture.Width) * 4 * texture.Height) {
        error = "the render texture holds no picture";
        return false;
    }
    return WriteRgbaPng(path, texture.Width, texture.Height, texture.Pixels, true, replace, error);
}

}  // namespace golfview::platform
