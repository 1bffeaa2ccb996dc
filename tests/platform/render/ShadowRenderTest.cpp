// The sun's shadows on the machine's OpenGL ES. The renderer keeps the sun's map while nothing
// that casts or the light changes: a settled frame is the same frame, and each change of a
// caster (moved, its mesh replaced, hidden) or of the view shows in the next one.
#include "platform/engine/Engine.h"
#include "platform/engine/Light.h"
#include "platform/engine/MeshShapes.h"
#include "platform/render/GlRenderer.h"

#include <gtest/gtest.h>

#include <memory>

namespace golfview::platform {
namespace {

constexpr int kWidth = 320, kHeight = 320;

class ShadowRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        gl = GlRenderer::CreateHeadless(kWidth, kHeight, error);
        ASSERT_TRUE(gl) << "OpenGL ES: " << error;
        engine.RegisterScene(0, "Shadows", [this](Scene& scene) {
            auto grey = std::make_shared<Material>();
            grey->Color = {0.6f, 0.6f, 0.6f};
            auto red = std::make_shared<Material>();
            red->Color = {1.0f, 0.0f, 0.0f};
            auto& ground = scene.CreateRoot("Ground").AddComponent<Renderer>();
            ground.SharedMesh = std::make_shared<Mesh>(Frustum(150.0f, 150.0f, 0.1f, 32));
            ground.SharedMaterial = grey;
            ground.CastShadows = false;
            caster = &scene.CreateRoot("Column").AddComponent<Renderer>();
            caster->SharedMesh = std::make_shared<Mesh>(Frustum(3.0f, 3.0f, 12.0f, 16));
            caster->SharedMaterial = red;
            SceneObject& sun = scene.CreateRoot("Sun");
            light = &sun.AddComponent<DirectionalLight>();
            sun.GetTransform().SetEulerAngles({60.0f, 0.0f, 0.0f});
            camera = &scene.CreateRoot("Camera").AddComponent<Camera>();
            camera->ClearToSky = false;
            camera->FieldOfView = 90.0f;
            camera->Owner().GetTransform().SetPosition({0.0f, 40.0f, 10.0f});
            camera->Owner().GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});
        });
        engine.LoadEntryScene(0);
        caster->Owner().GetTransform().SetPosition({-15.0f, 0.0f, 10.0f});
    }

    std::vector<std::uint8_t> Frame() {
        gl->RenderCamera(engine, *camera);
        return gl->ReadMainView();
    }

    // Ground in shadow (grey, darker than the lit ground) on the picture's left and right halves.
    static std::pair<int, int> Shade(const std::vector<std::uint8_t>& rgba) {
        int left = 0, right = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                const bool grey = std::abs(p[0] - p[1]) < 4 && std::abs(p[1] - p[2]) < 4;
                if (grey && p[0] > 40 && p[0] < 110) (x < kWidth / 2 ? left : right) += 1;
            }
        }
        return {left, right};
    }

    Engine engine;
    Engine::Scope scope{engine};
    std::unique_ptr<GlRenderer> gl;
    Renderer* caster = nullptr;
    DirectionalLight* light = nullptr;
    Camera* camera = nullptr;
};

TEST_F(ShadowRenderTest, ASettledFrameIsTheSameAndEveryChangeOfACasterShows) {
    const auto first = Frame();
    const auto [left, right] = Shade(first);
    ASSERT_GT(left, 200) << "the column's shadow on the left";
    EXPECT_EQ(right, 0);
    EXPECT_EQ(Frame(), first) << "a frame with nothing changed";

    caster->Owner().GetTransform().SetPosition({15.0f, 0.0f, 10.0f});
    const auto moved = Shade(Frame());
    EXPECT_EQ(moved.first, 0) << "moved: no shadow left behind";
    EXPECT_NEAR(moved.second, left, left / 10) << "moved: the same shadow on the right";

    // Another mesh in the same place: a column twice as wide casts a shadow about twice as wide.
    caster->SharedMesh = std::make_shared<Mesh>(Frustum(6.0f, 6.0f, 12.0f, 16));
    const auto wider = Shade(Frame());
    EXPECT_GT(wider.second, moved.second * 3 / 2) << "the new mesh's shadow";

    caster->SetEnabled(false);
    const auto hidden = Shade(Frame());
    EXPECT_EQ(hidden.first + hidden.second, 0) << "a hidden caster casts nothing";
}

// The sun's map follows the view: a view moved after settled frames shows what a renderer that
// draws it first shows.
TEST_F(ShadowRenderTest, AMovedViewShowsWhatAFreshRendererShows) {
    Frame();
    Frame();
    camera->Owner().GetTransform().SetPosition({6.0f, 40.0f, 14.0f});
    const auto moved = Frame();
    const auto [left, right] = Shade(moved);
    ASSERT_GT(left + right, 200) << "the column's shadow in view";
    std::string error;
    auto fresh = GlRenderer::CreateHeadless(kWidth, kHeight, error);
    ASSERT_TRUE(fresh) << "OpenGL ES: " << error;
    fresh->RenderCamera(engine, *camera);
    EXPECT_EQ(moved, fresh->ReadMainView());
}

// Only casters whose shadow can fall in the view are drawn into the sun's map: one just outside
// the picture still darkens the ground in it, and one whose shadow falls wholly outside costs
// the frame nothing.
TEST_F(ShadowRenderTest, ACasterOutOfViewCastsIntoItOnlyWhereItsShadowFalls) {
    // Looking straight down over 80 m of ground; the sun, 60 degrees up, throws a 12 m column's
    // shadow 7 m north. Just south of the picture only the shadow is in view.
    caster->Owner().GetTransform().SetPosition({-15.0f, 0.0f, -34.0f});
    const auto near = Frame();
    EXPECT_GT(Shade(near).first, 100) << "the shadow of a caster out of view";
    std::string error;
    auto fresh = GlRenderer::CreateHeadless(kWidth, kHeight, error);
    ASSERT_TRUE(fresh) << "OpenGL ES: " << error;
    fresh->RenderCamera(engine, *camera);
    EXPECT_EQ(near, fresh->ReadMainView());

    // What the view draws without a shadow pass, then with one that has nothing to draw.
    caster->Owner().GetTransform().SetPosition({-15.0f, 0.0f, -70.0f});
    light->Shadows = false;
    Frame();
    const long long unshadowed = gl->Triangles();
    light->Shadows = true;
    const auto far = Frame();
    EXPECT_EQ(gl->Triangles(), unshadowed) << "a shadow wholly out of view is not drawn";
    EXPECT_EQ(Shade(far), std::make_pair(0, 0));
}

}  // namespace
}  // namespace golfview::platform
