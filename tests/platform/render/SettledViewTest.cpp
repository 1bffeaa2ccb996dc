// A settled main view is not drawn again, and every kind of change to what it is drawn from shows
// in the very next frame, as a renderer that draws the changed scene first shows it.
#include "platform/engine/Engine.h"
#include "platform/engine/Light.h"
#include "platform/engine/MeshShapes.h"
#include "platform/engine/Terrain.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace golfview::platform {
namespace {

constexpr int kWidth = 240, kHeight = 180;

class SettledViewTest : public ::testing::Test {
public:  // the changes below reach into the scene
    void SetUp() override {
        std::string error;
        gl = GlRenderer::CreateHeadless(kWidth, kHeight, error);
        ASSERT_TRUE(gl) << "OpenGL ES: " << error;
        engine.RegisterScene(0, "Settled", [this](Scene& scene) {
            terrain = &scene.CreateRoot("Ground").AddComponent<Terrain>();
            terrain->Data = std::make_shared<TerrainData>(33, 32, 4);
            terrain->Data->Size = {80.0f, 10.0f, 80.0f};
            terrain->Data->SetHeights(std::vector<float>(33 * 33, 0.1f));
            terrain->Owner().GetTransform().SetPosition({-40.0f, 0.0f, -40.0f});
            paint = std::make_shared<Material>();
            paint->Color = {0.8f, 0.2f, 0.2f};
            box = &scene.CreateRoot("Box").AddComponent<Renderer>();
            box->SharedMesh = std::make_shared<Mesh>(Frustum(6.0f, 6.0f, 6.0f, 8));
            box->SharedMaterial = paint;
            box->Owner().GetTransform().SetPosition({-8.0f, 1.0f, 0.0f});
            sun = &scene.CreateRoot("Sun").AddComponent<DirectionalLight>();
            sun->Owner().GetTransform().SetEulerAngles({50.0f, 30.0f, 0.0f});
            text = &scene.CreateRoot("Caption").AddComponent<UiText>();
            text->Text = "Hole 1";
            camera = &scene.CreateRoot("Camera").AddComponent<Camera>();
            camera->FieldOfView = 70.0f;
            camera->Owner().GetTransform().SetPosition({0.0f, 30.0f, -30.0f});
            camera->Owner().GetTransform().SetEulerAngles({40.0f, 0.0f, 0.0f});
        });
        engine.LoadEntryScene(0);
    }

    // Frames until the view settles; fails when it never does.
    void Settle() {
        for (int frame = 0; frame < 10; ++frame) {
            const int before = gl->MainViewDraws();
            gl->RenderCameras(engine);
            if (gl->MainViewDraws() == before) return;
        }
        FAIL() << "the view never settled";
    }

    // What a renderer that has drawn nothing before shows of the scene as it is now (a few frames,
    // for the overlay to lay its elements out).
    std::vector<std::uint8_t> FreshPicture() {
        std::string error;
        auto fresh = GlRenderer::CreateHeadless(kWidth, kHeight, error);
        EXPECT_TRUE(fresh) << "OpenGL ES: " << error;
        if (!fresh) return {};
        for (int frame = 0; frame < 3; ++frame) fresh->RenderCameras(engine);
        return fresh->ReadMainView();
    }

    Engine engine;
    Engine::Scope scope{engine};
    std::unique_ptr<GlRenderer> gl;
    Terrain* terrain = nullptr;
    Renderer* box = nullptr;
    std::shared_ptr<Material> paint;
    DirectionalLight* sun = nullptr;
    UiText* text = nullptr;
    Camera* camera = nullptr;
};

TEST_F(SettledViewTest, ASettledViewIsNotDrawnAndKeepsItsPicture) {
    Settle();
    const std::vector<std::uint8_t> settled = gl->ReadMainView();
    const int draws = gl->MainViewDraws();
    for (int frame = 0; frame < 5; ++frame) gl->RenderCameras(engine);
    EXPECT_EQ(gl->MainViewDraws(), draws);
    EXPECT_EQ(gl->ReadMainView(), settled);
    EXPECT_EQ(settled, FreshPicture());
}

struct Change {
    const char* name;
    std::function<void(SettledViewTest&)> apply;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class SettledViewChangeTest : public SettledViewTest,
                              public ::testing::WithParamInterface<Change> {};

TEST_P(SettledViewChangeTest, ShowsInTheNextFrame) {
    Settle();
    const std::vector<std::uint8_t> before = gl->ReadMainView();
    GetParam().apply(*this);
    const int draws = gl->MainViewDraws();
    gl->RenderCameras(engine);
    EXPECT_EQ(gl->MainViewDraws(), draws + 1) << "the frame after the change is drawn";
    gl->RenderCameras(engine);
    gl->RenderCameras(engine);
    const std::vector<std::uint8_t> after = gl->ReadMainView();
    EXPECT_NE(after, before) << "the change shows";
    EXPECT_EQ(after, FreshPicture()) << "as a fresh renderer shows it";
}

// The box stands left of the middle of the view, on the terrain; the caption is at the top.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, SettledViewChangeTest,
    ::testing::Values(
        Change{"RendererMoved",
               [](SettledViewTest& test) {
                   test.box->Owner().GetTransform().SetPosition({8.0f, 1.0f, 0.0f});
               }},
        Change{"MaterialReplaced",
               [](SettledViewTest& test) {
                   auto blue = std::make_shared<Material>();
                   blue->Color = {0.1f, 0.2f, 0.9f};
                   test.box->SharedMaterial = blue;
               }},
        Change{"MaterialChangedInPlace",
               [](SettledViewTest& test) {
                   test.paint->Color = {0.1f, 0.8f, 0.1f};
               }},
        Change{"MeshReplaced",
               [](SettledViewTest& test) {
                   test.box->SharedMesh = std::make_shared<Mesh>(Frustum(3.0f, 3.0f, 14.0f, 8));
               }},
        Change{"RendererDisabled", [](SettledViewTest& test) { test.box->SetEnabled(false); }},
        Change{"ObjectDeactivated",
               [](SettledViewTest& test) { test.box->Owner().SetActive(false); }},
        Change{"RendererAdded",
               [](SettledViewTest& test) {
                   auto& more = test.engine.LoadedScenes().front()->CreateRoot("More");
                   auto& renderer = more.AddComponent<Renderer>();
                   renderer.SharedMesh = test.box->SharedMesh;
                   renderer.SharedMaterial = test.paint;
                   more.GetTransform().SetPosition({10.0f, 1.0f, 5.0f});
               }},
        Change{"CameraMoved",
               [](SettledViewTest& test) {
                   test.camera->Owner().GetTransform().SetPosition({5.0f, 30.0f, -30.0f});
               }},
        Change{"CameraZoomed", [](SettledViewTest& test) { test.camera->FieldOfView = 40.0f; }},
        Change{"SunTurned",
               [](SettledViewTest& test) {
                   test.sun->Owner().GetTransform().SetEulerAngles({30.0f, -60.0f, 0.0f});
               }},
        Change{"TerrainHeights",
               [](SettledViewTest& test) {
                   std::vector<float> heights(33 * 33, 0.1f);
                   for (int row = 0; row < 33; ++row)
                       for (int column = 20; column < 33; ++column)
                           heights[static_cast<std::size_t>(row * 33 + column)] = 0.9f;
                   test.terrain->Data->SetHeights(std::move(heights));
               }},
        Change{"TerrainMoved",
               [](SettledViewTest& test) {
                   test.terrain->Owner().GetTransform().SetPosition({-40.0f, -4.0f, -40.0f});
               }},
        Change{"TerrainDataReplaced",
               [](SettledViewTest& test) {
                   auto data = std::make_shared<TerrainData>(33, 32, 4);
                   data->Size = {80.0f, 10.0f, 80.0f};
                   data->SetHeights(std::vector<float>(33 * 33, 0.5f));
                   test.terrain->Data = data;
               }},
        Change{"OverlayText", [](SettledViewTest& test) { test.text->Text = "Hole 18, par 5"; }},
        Change{"OverlayTextHidden", [](SettledViewTest& test) { test.text->SetEnabled(false); }}),
    [](const ::testing::TestParamInfo<Change>& change) { return std::string(change.param.name); });

TEST_F(SettledViewTest, APointerMoveOrAResizeDrawsAgain) {
    Settle();
    int draws = gl->MainViewDraws();
    gl->SetPointer({20.0f, 20.0f}, false);
    gl->RenderCameras(engine);
    EXPECT_EQ(gl->MainViewDraws(), ++draws) << "pointer moved";
    Settle();
    draws = gl->MainViewDraws();
    gl->Resize(200, 150);
    gl->RenderCameras(engine);
    EXPECT_EQ(gl->MainViewDraws(), ++draws) << "resized";
}

// A camera drawn directly into the main view leaves a picture the settled key knows nothing of:
// the next frame draws again.
TEST_F(SettledViewTest, ADirectDrawUnsettlesTheView) {
    Settle();
    const int draws = gl->MainViewDraws();
    gl->RenderCamera(engine, *camera);
    gl->RenderCameras(engine);
    EXPECT_EQ(gl->MainViewDraws(), draws + 1);
}

// A window that counts what it is shown and may refuse it; a headless context does the drawing.
class CountingWindow : public GlContext {
public:
    CountingWindow(std::unique_ptr<GlContext> drawing, int& presents, const bool& takes)
        : _drawing(std::move(drawing)), _presents(presents), _takes(takes) {}
    void MakeCurrent() const override { _drawing->MakeCurrent(); }
    bool Present(unsigned, int, int) override {
        ++_presents;
        return _takes;
    }

private:
    std::unique_ptr<GlContext> _drawing;
    int& _presents;
    const bool& _takes;
};

// Asked to present new pictures only, a window is shown a frame exactly when its picture is not
// the one the window holds: drawn anew, resized, or refused the last time.
TEST_F(SettledViewTest, AWindowIsShownOnlyNewPicturesWhenAsked) {
    int presents = 0;
    bool takes = true;
    std::string error;
    std::unique_ptr<GlContext> drawing = CreateEglHeadlessContext(error);
    ASSERT_TRUE(drawing) << error;
    auto window =
        GlRenderer::Create(std::make_unique<CountingWindow>(std::move(drawing), presents, takes),
                           kWidth, kHeight, error);
    ASSERT_TRUE(window) << error;
    struct Shown {
        bool drawn, presented;
    };
    auto frame = [&](bool onlyNew) {
        const int draws = window->MainViewDraws(), before = presents;
        window->RenderCameras(engine);
        window->Present(onlyNew);
        return Shown{window->MainViewDraws() != draws, presents != before};
    };
    auto settle = [&] {
        for (int i = 0; i < 10; ++i) {
            const Shown shown = frame(true);
            EXPECT_EQ(shown.presented, shown.drawn) << "frame " << i;
            if (!shown.drawn) return;
        }
        ADD_FAILURE() << "the view never settled";
    };
    settle();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(frame(true).presented) << "settled";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(frame(false).presented) << "by default, every frame";

    camera->Owner().GetTransform().SetPosition({5.0f, 30.0f, -30.0f});
    const Shown moved = frame(true);
    EXPECT_TRUE(moved.drawn && moved.presented) << "a new picture";
    settle();

    window->Resize(kWidth, kHeight);
    EXPECT_TRUE(frame(true).presented) << "a resize at the same size: the window lost its picture";
    EXPECT_FALSE(frame(true).presented);

    takes = false;
    window->Resize(kWidth, kHeight);
    EXPECT_TRUE(frame(true).presented);
    EXPECT_TRUE(frame(true).presented) << "the window refused the last one";
    takes = true;
    EXPECT_TRUE(frame(true).presented);
    EXPECT_FALSE(frame(true).presented);
}

}  // namespace
}  // namespace golfview::platform
