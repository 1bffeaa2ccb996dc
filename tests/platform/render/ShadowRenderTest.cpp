// The sun's shadows on the machine's OpenGL ES. The renderer keeps the sun's map while nothing
// that casts or the light changes: a settled frame is the same frame, and each change of a
// caster (moved, its mesh replaced, hidden) or of the view shows in the next one.
#include "platform/engine/Engine.h"
#include "platform/engine/Light.h"
#include "platform/engine/MeshShapes.h"
#include "platform/render/GlPrograms.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/SceneView.h"
#include "platform/render/ShadowPass.h"

#include <gtest/gtest.h>

#include <cmath>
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

    // What a renderer that draws the scene first shows.
    std::vector<std::uint8_t> Fresh() {
        std::string error;
        auto fresh = GlRenderer::CreateHeadless(kWidth, kHeight, error);
        EXPECT_TRUE(fresh) << "OpenGL ES: " << error;
        if (!fresh) return {};
        fresh->RenderCamera(engine, *camera);
        return fresh->ReadMainView();
    }

    // The sun's map for the camera as it stands, over ground between 0 and 12 m.
    passes::ShadowSquare Fit(const passes::ShadowSquare* kept) const {
        const Vector3 along = glm::normalize(light->Owner().GetTransform().Forward());
        return passes::FitShadowSquare(*camera, passes::ViewProjection(*camera, 1.0f), *light,
                                       along, 0.0f, 12.0f, kept);
    }
    // Where a world point falls in the map's texture, in texels.
    static Vector2 Texel(const passes::ShadowSquare& square, const Vector3& world) {
        const glm::vec4 p = square.Matrix * glm::vec4(world, 1.0f);
        return (Vector2(p) / p.w * 0.5f + 0.5f) * static_cast<float>(GlPrograms::kShadowSize);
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

// The map is fitted in whole texels of a grid fixed in the light's plane: a view moved a little
// keeps it, one moved far off gets another, and a point of the ground lies on the same texel
// grid in both, so the shadows read the same.
TEST_F(ShadowRenderTest, TheSunsMapIsKeptWhileTheSeenGroundStaysInIt) {
    Transform& eye = camera->Owner().GetTransform();
    const passes::ShadowSquare first = Fit(nullptr);
    ASSERT_GT(first.Extent.x, 0);
    ASSERT_LE(first.Extent.x, GlPrograms::kShadowSize);
    ASSERT_LE(first.Extent.y, GlPrograms::kShadowSize);
    // The ground in view, corner to corner, lies inside the drawn extent and the part read.
    for (const Vector3& ground :
         {Vector3(-38, 0, -28), Vector3(38, 0, 48), Vector3(38, 12, -28), Vector3(-38, 12, 48)}) {
        const Vector2 t = Texel(first, ground);
        EXPECT_GT(t.x, 0.0f);
        EXPECT_GT(t.y, 0.0f);
        EXPECT_LT(t.x, static_cast<float>(first.Extent.x));
        EXPECT_LT(t.y, static_cast<float>(first.Extent.y));
        const Vector2 u = t / static_cast<float>(GlPrograms::kShadowSize);
        EXPECT_TRUE(u.x > first.Clip.x && u.x < first.Clip.z && u.y > first.Clip.y &&
                    u.y < first.Clip.w)
            << ground.x << " " << ground.z;
    }

    const struct {
        Vector3 Moved;
        bool Kept;
    } cases[] = {
        {{2.0f, 40.0f, 12.0f}, true},
        {{-3.0f, 40.0f, 7.0f}, true},
        {{60.0f, 40.0f, 10.0f}, false},
        {{0.0f, 40.0f, -30.0f}, false},
    };
    for (const auto& c : cases) {
        eye.SetPosition(c.Moved);
        const passes::ShadowSquare next = Fit(&first);
        EXPECT_EQ(next.Matrix == first.Matrix, c.Kept) << c.Moved.x << " " << c.Moved.z;
        EXPECT_EQ(next.First == first.First, c.Kept) << c.Moved.x << " " << c.Moved.z;
        // The same texel grid and depths either way: a point's texel differs by whole texels.
        const Vector3 ground(c.Moved.x + 5.3f, 0.7f, c.Moved.z - 3.1f);
        const Vector2 a = Texel(first, ground), b = Texel(next, ground);
        EXPECT_NEAR(a.x - b.x, std::round(a.x - b.x), 2e-2f);
        EXPECT_NEAR(a.y - b.y, std::round(a.y - b.y), 2e-2f);
        EXPECT_NEAR((first.Matrix * glm::vec4(ground, 1.0f)).z,
                    (next.Matrix * glm::vec4(ground, 1.0f)).z, 1e-5f);
        // Refitted, the ground seen now is inside.
        const Vector2 t = Texel(next, ground);
        EXPECT_TRUE(t.x > 0.0f && t.y > 0.0f && t.x < static_cast<float>(next.Extent.x) &&
                    t.y < static_cast<float>(next.Extent.y));
    }

    eye.SetPosition({0.0f, 40.0f, 10.0f});
    light->Owner().GetTransform().SetEulerAngles({50.0f, 20.0f, 0.0f});
    EXPECT_NE(Fit(&first).Matrix, first.Matrix) << "another light, another map";
    light->Owner().GetTransform().SetEulerAngles({60.0f, 0.0f, 0.0f});
    ASSERT_EQ(Fit(&first).Matrix, first.Matrix);
    light->ShadowArea = 300.0f;
    EXPECT_NE(Fit(&first).Matrix, first.Matrix) << "another square, another map";
}

// Ground beyond the square of the sun's ShadowArea takes no shadow, however large the map drawn:
// the square moves with the camera, the map in whole texels.
TEST_F(ShadowRenderTest, GroundBeyondTheShadowSquareIsLit) {
    light->ShadowArea = 40.0f;
    // The camera looks straight down, the square's centre 16 m north of it.
    const passes::ShadowSquare square = Fit(nullptr);
    auto read = [&](const Vector3& world) {
        const Vector2 u = Texel(square, world) / static_cast<float>(GlPrograms::kShadowSize);
        return u.x > square.Clip.x && u.x < square.Clip.z && u.y > square.Clip.y &&
               u.y < square.Clip.w;
    };
    // The camera looks straight down from 40 m: the square's centre is 16 m north of it, up there,
    // whose line along the light meets the ground 23 m further north.
    const float north = 10.0f + 16.0f + 40.0f / std::tan(glm::radians(60.0f));
    EXPECT_TRUE(read({0.0f, 0.0f, north})) << "the square's centre";
    EXPECT_TRUE(read({17.0f, 0.0f, north}));
    EXPECT_FALSE(read({23.0f, 0.0f, north})) << "beyond the square's east edge";
    EXPECT_FALSE(read({-23.0f, 0.0f, north})) << "beyond its west edge";
}

// A view that moves over the ground its map holds draws no map, and shows what a renderer that
// draws it first shows; a caster that moves draws only its part of the map again, with the same
// picture as a whole map drawn.
TEST_F(ShadowRenderTest, AMovingViewKeepsTheMapAndAMovedCasterRedrawsItsPart) {
    Frame();
    const int drawn = gl->ShadowMapDraws();
    ASSERT_GE(drawn, 1);
    for (int step = 1; step <= 4; ++step) {
        camera->Owner().GetTransform().SetPosition({0.5f * step, 40.0f, 10.0f + step});
        const auto moved = Frame();
        ASSERT_GT(Shade(moved).first, 100) << "the column's shadow in view";
        EXPECT_EQ(moved, Fresh()) << "step " << step;
    }
    EXPECT_EQ(gl->ShadowMapDraws(), drawn) << "the map kept while the view moves over it";

    caster->Owner().GetTransform().SetPosition({-12.0f, 0.0f, 16.0f});
    const auto shifted = Frame();
    EXPECT_EQ(gl->ShadowMapDraws(), drawn) << "a moved caster draws only its part";
    EXPECT_EQ(shifted, Fresh());
    caster->Owner().GetTransform().SetLocalScale({1.5f, 1.5f, 1.5f});
    const auto grown = Frame();
    EXPECT_GT(Shade(grown).first, Shade(shifted).first) << "the grown column's longer shadow";
    EXPECT_EQ(grown, Fresh());

    camera->Owner().GetTransform().SetPosition({0.0f, 40.0f, 400.0f});
    Frame();
    EXPECT_EQ(gl->ShadowMapDraws(), drawn + 1) << "ground far off: another map";
}

// While the sun turns frame after frame, each map serves one view: casters away from the ground
// it sees are not drawn. Once the sun stands still the map takes them in again, and a view moved
// to them shows their shadows as a fresh renderer does.
TEST_F(ShadowRenderTest, ATurningSunDrawsOnlyTheShadowsInView) {
    // 15 m west of the picture: its shadow, thrown north, stays out of view, within the margin.
    caster->Owner().GetTransform().SetPosition({-55.0f, 0.0f, 10.0f});
    light->Shadows = false;
    Frame();
    const long long unshadowed = gl->Triangles();
    light->Shadows = true;
    Frame();
    const long long kept = gl->Triangles();
    ASSERT_GT(kept, unshadowed) << "a map that serves later views holds the caster";
    for (int turn = 1; turn <= 3; ++turn) {
        light->Owner().GetTransform().SetEulerAngles({60.0f, 0.5f * turn, 0.0f});
        Frame();
    }
    EXPECT_EQ(gl->Triangles(), unshadowed) << "a turning sun's map: the caster left out";
    Frame();
    EXPECT_EQ(gl->Triangles(), kept) << "the sun still: the map takes it in again";
    camera->Owner().GetTransform().SetPosition({-30.0f, 40.0f, 10.0f});
    const auto moved = Frame();
    EXPECT_GT(Shade(moved).first, 100) << "the caster's shadow, now in view";
    EXPECT_EQ(moved, Fresh());
}

}  // namespace
}  // namespace golfview::platform
