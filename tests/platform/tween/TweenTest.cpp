/*
 * These tests drive path moves and rotations frame by frame on a real engine and check where the
 * object ends up. The fixture builds a one-object scene, and each fixture test starts a tween on
 * that object and then advances time through Frames, so the results depend on ticks and not on the
 * wall clock. The path maths is tested apart, with no engine at all.
 */
#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

namespace golfview::platform {
namespace {

class TweenTest : public ::testing::Test {
protected:
    // The scene must be registered before it is loaded, and loaded before Find can return the root
    // object that its builder creates.
    TweenTest() : scope(engine) {
        engine.RegisterScene(0, "Tween", [](Scene& scene) { scene.CreateRoot("rig"); });
        engine.LoadEntryScene(0);
        rig = engine.Find("rig");
    }
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) engine.Tick(dt);
    }
    // Declared before scope, because members are built in this order and scope's constructor takes
    // the engine. Destruction runs in reverse, so scope goes first.
    Engine engine;
    Engine::Scope scope;
    SceneObject* rig = nullptr;
};

TEST(CatmullRomPathTest, ThroughItsPointsByArcLength) {
    const CatmullRomPath line({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}});
    EXPECT_NEAR(line.Length(), 30.0f, 1e-3f);
    EXPECT_NEAR(line.At(10.0f).z, 10.0f, 1e-2f);
    EXPECT_NEAR(line.At(25.0f).z, 25.0f, 0.05f);  // evenly by length, whatever the spacing
    // A distance past the end is held at the last point, so 100 on a path of length 30 gives the
    // end.
    EXPECT_EQ(line.At(100.0f), line.At(30.0f));
    const CatmullRomPath bend({{0, 0, 0}, {10, 0, 10}, {20, 0, 0}});
    EXPECT_NEAR(glm::distance(bend.At(0.0f), Vector3(0, 0, 0)), 0.0f, 1e-4f);
    EXPECT_GT(bend.Length(), 2.0f * std::sqrt(200.0f) - 0.1f);  // at least the chords
    const CatmullRomPath single({{1, 2, 3}});
    EXPECT_EQ(single.At(5.0f), Vector3(1, 2, 3));
}

TEST_F(TweenTest, MovesAtConstantSpeedThenCompletesOnce) {
    int completed = 0;
    PathMove move;
    move.Name = "flyover";
    move.Path = {{0, 0, 0}, {0, 0, 10}, {0, 0, 40}};
    move.Speed = 10.0f;
    move.OrientToPath = true;
    move.AxisY = true;
    move.OnComplete = [&] { ++completed; };
    rig->GetTransform().SetEulerAngles({20, 0, 0});
    MoveAlongPath(*rig, move);
    // The path is 40 long at speed 10, so it takes four seconds. Ten frames of 0.1 reach z = 10,
    // and the 40 frames further down run past the end, where a second completion would show up.
    Frames(10);  // one second
    EXPECT_NEAR(rig->GetTransform().Position().z, 10.0f, 0.05f);
    EXPECT_NEAR(rig->GetTransform().EulerAngles().x, 20.0f, 1e-3f);  // only the yaw follows
    EXPECT_TRUE(IsTweening(*rig));
    Frames(40);
    EXPECT_NEAR(rig->GetTransform().Position().z, 40.0f, 1e-3f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(IsTweening(*rig));
}

TEST_F(TweenTest, OrientsAlongThePathAhead) {
    PathMove move;
    move.Path = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}};
    move.Speed = 10.0f;
    move.OrientToPath = true;
    MoveAlongPath(*rig, move);
    // Three frames cover 3 of the 100 units, so the heading is read while the move is still under
    // way.
    Frames(3);
    EXPECT_NEAR(rig->GetTransform().EulerAngles().y, 90.0f, 0.5f);  // heading east
}

TEST_F(TweenTest, TurnsTheShortestWayAndStops) {
    rig->GetTransform().SetEulerAngles({0, 350, 0});
    bool done = false;
    RotateTo(*rig, {0, 10, 0}, 1.0f, [&] { done = true; });
    Frames(5);
    const float yaw = rig->GetTransform().EulerAngles().y;
    // The turn from 350 to 10 is 20 degrees through zero, so its middle may read as just above 0
    // or just below 360.
    EXPECT_TRUE(yaw < 0.5f || yaw > 359.5f) << yaw;  // half way is north, not 180
    Frames(5);
    EXPECT_NEAR(rig->GetTransform().EulerAngles().y, 10.0f, 1e-2f);
    EXPECT_TRUE(done);

    bool called = false;
    RotateTo(*rig, {0, 90, 0}, 1.0f, [&] { called = true; });
    Frames(2);
    StopAllTweens(*rig);
    const float stoppedAt = rig->GetTransform().EulerAngles().y;
    // Two seconds is longer than the whole turn, so a tween that was still alive would have moved
    // the object and called back by now.
    Frames(20);
    EXPECT_FLOAT_EQ(rig->GetTransform().EulerAngles().y, stoppedAt);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace golfview::platform
