// The desktop window: run under a virtual X server (xvfb-run) by CTest.
#include "platform/desktop/DesktopWindow.h"
#include "platform/engine/Engine.h"
#include "platform/render/GlRenderer.h"

#include <gtest/gtest.h>

namespace golfview::platform {
namespace {

TEST(WindowTest, ShowsTheMainViewInAWindow) {
    std::string error;
    auto gl = CreateDesktopWindowRenderer(320, 240, "golfview test", error);
    ASSERT_TRUE(gl) << error;
    Engine engine;
    Engine::Scope scope(engine);
    engine.RegisterScene(0, "Window",
                         [](Scene& scene) { scene.CreateRoot("Camera").AddComponent<Camera>(); });
    engine.LoadEntryScene(0);
    engine.SetRenderHook([&] { gl->RenderCameras(engine); });
    for (int i = 0; i < 3; ++i) {
        engine.Tick(1.0 / 60.0);
        EXPECT_TRUE(gl->Present());
    }
    gl->FeedInput(engine.GetInput());
    engine.Tick(1.0 / 60.0);
    EXPECT_EQ(engine.GetInput().ScreenWidth(), 320);
    EXPECT_FALSE(engine.GetInput().GetMouseButton(0));
    const auto pixels = gl->ReadMainView();
    ASSERT_EQ(pixels.size(), 320u * 240u * 4u);
    EXPECT_GT(pixels[2], pixels[0]);  // the sky at the top left
}

TEST(WindowTest, NoDisplayIsOneClearError) {
    // Without an X display the window cannot be made; the call says why instead of crashing.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    std::string error;
    EXPECT_FALSE(CreateDesktopWindowRenderer(64, 64, "none", error));
    EXPECT_FALSE(error.empty());
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace golfview::platform
