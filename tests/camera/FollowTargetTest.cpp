/*
 * Checks the follow camera's pose after placing, swiping, following and flying, and the separate
 * glide of CameraController. The fixture gives the follower a rig, a light and known offsets, so
 * the expected positions are simple sums. Placing and swiping are checked straight after the call,
 * with no tick in between, whereas following, flying and gliding need engine ticks to progress.
 */
#include "camera/FollowTarget.h"

#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace golfview {
namespace {

using platform::Vector2;
using platform::Vector3;

// The offsets are fixed here, 12 up and 30 back, and many expected numbers below derive from them.
// Target and light are linked only after the scene has loaded, because they are looked up by name.
class FollowTargetTest : public ::testing::Test {
protected:
    FollowTargetTest() : scope(engine) {
        engine.RegisterScene(0, "Camera", [](platform::Scene& scene) {
            scene.CreateRoot("Rig");
            scene.CreateRoot("Sun");
            auto& follower = scene.CreateRoot("MainCamera").AddComponent<FollowTarget>();
            follower.OffsetFromTarget = {0, 12, -30};
            follower.FlyOffsetFromTarget = {0, 25, -40};
        });
        engine.LoadEntryScene(0);
        rig = engine.Find("Rig");
        camera = engine.Find("MainCamera");
        follow = camera->GetComponent<FollowTarget>();
        follow->Target = rig;
        follow->LightSource = engine.Find("Sun");
        engine.Tick(0.02);
    }
    Vector3 Euler() const { return camera->GetTransform().EulerAngles(); }
    // Gives each swipe step a frame of 0.02 seconds of its own. In these tests 100 units of swipe
    // then come to 2 degrees and 500 to 10.
    void Swipe(Vector2 delta, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine.Tick(0.02);
            follow->UpdateCameraDirection(delta);
        }
    }

    platform::Engine engine;
    platform::Engine::Scope scope;
    platform::SceneObject *rig, *camera;
    FollowTarget* follow;
};

TEST_F(FollowTargetTest, PlaceAtStandsBehindTheStartLookingAlong) {
    // With the height dropped the direction is due north, so the camera stands at the start plus
    // the offset: height 5 + 12 = 17 and z 200 - 30 = 170.
    follow->PlaceAt({100, 5, 200}, {0, 3, 1});  // the direction's height is dropped
    EXPECT_NEAR(camera->GetTransform().Position().x, 100.0f, 1e-4f);
    EXPECT_NEAR(camera->GetTransform().Position().y, 17.0f, 1e-4f);
    EXPECT_NEAR(camera->GetTransform().Position().z, 170.0f, 1e-4f);
    EXPECT_NEAR(Euler().x, 35.0f, 1e-3f);
    EXPECT_NEAR(Euler().y, 0.0f, 1e-3f);
    EXPECT_NEAR(engine.Find("Sun")->GetTransform().EulerAngles().x, 36.0f, 1e-3f);
    EXPECT_NEAR(engine.Find("Sun")->GetTransform().EulerAngles().y, 330.0f, 1e-3f);
    EXPECT_FALSE(follow->Following() || follow->Animating());
}

TEST_F(FollowTargetTest, SwipesTiltAndTurnWithinTheirLimits) {
    follow->PlaceAt({0, 0, 0}, {1, 0, 0});  // looking east
    // Ten steps of 1000 would tilt by 200 degrees, so the result shows the clamp. From the
    // starting pitch of 35 the view may go 11 degrees further down, to 46, and 29 up, to 6.
    Swipe({0, 1000}, 10);
    EXPECT_NEAR(Euler().x, 46.0f, 1e-3f);
    Swipe({0, -1000}, 10);
    EXPECT_NEAR(Euler().x, 6.0f, 1e-3f);
    Swipe({1000, 0}, 10);  // a swipe to the right turns left: the offset goes negative
    EXPECT_NEAR(Euler().y, 90.0f - 15.0f, 1e-3f);
    Swipe({-1000, 0}, 10);
    EXPECT_NEAR(Euler().y, 90.0f + 15.0f, 1e-3f);
    // Equal parts turn and do not tilt.
    const float pitch = Euler().x;
    // The yaw offset stands at its +15 limit and a swipe to the right lowers it by 2, which leaves
    // 90 + 13 = 103 degrees.
    Swipe({100, 100});
    EXPECT_NEAR(Euler().x, pitch, 1e-4f);
    EXPECT_NEAR(Euler().y, 90.0f + 15.0f - 2.0f, 1e-3f);
    // Turning the view cancels the swipe's yaw and keeps its pitch.
    follow->LookAtDirection({0, 0, -1});
    EXPECT_NEAR(Euler().y, 180.0f, 1e-3f);
    EXPECT_NEAR(Euler().x, pitch, 1e-4f);
    EXPECT_EQ(follow->CurrentYAngleOffset(), 0.0f);
}

TEST_F(FollowTargetTest, TheOffsetFollowsThePitchOnACircle) {
    follow->PlaceAt({0, 0, 0}, {0, 0, 1});
    // The swipe is there to have the offset worked out from the pitch; at an unchanged 35 degrees
    // the formula must give back the configured 12 and -30.
    Swipe({0, 0.0001f});  // a tiny vertical swipe leaves the pitch at 35
    EXPECT_NEAR(follow->CurrentOffset().y, 12.0f, 1e-3f);
    EXPECT_NEAR(follow->CurrentOffset().z, -30.0f, 1e-3f);
    Swipe({0, 500});  // +10 degrees
    // The radius is chosen so that 35 degrees gives the height 12: r = 12 / sin 35, about 20.92.
    // At 45 degrees the height becomes about 14.79 and z about -32.34. The factor 0.017453292
    // converts degrees to radians.
    const float r = 12.0f / std::sin(35.0f * 0.017453292f);
    EXPECT_NEAR(follow->CurrentOffset().y, r * std::sin(45.0f * 0.017453292f), 1e-3f);
    EXPECT_NEAR(follow->CurrentOffset().z,
                -30.0f + r * std::cos(45.0f * 0.017453292f) - r * std::cos(35.0f * 0.017453292f),
                1e-3f);
    // The camera stands at the offset in the rig's frame at once.
    EXPECT_NEAR(camera->GetTransform().Position().y, follow->CurrentOffset().y, 1e-4f);
}

TEST_F(FollowTargetTest, FollowEasesAndFlyInArmsAfterTwoFrameEnds) {
    follow->PlaceAt({0, 0, 0}, {0, 0, 1});
    // Moving the rig alone is not enough, so Follow is called and 200 ticks, 4 seconds, let the
    // easing settle at 100 - 30 = 70.
    rig->GetTransform().SetPosition({0, 0, 100});
    follow->Follow();
    for (int i = 0; i < 200; ++i) engine.Tick(0.02);
    EXPECT_NEAR(camera->GetTransform().Position().z, 70.0f, 1e-2f);
    EXPECT_NEAR(camera->GetTransform().Position().y, 12.0f, 1e-2f);

    // StartFly first clears both states. The first tick must still show no animation and the
    // second must show it, with the pitch already at 18, so code that polls Animating has to allow
    // for that gap.
    follow->StartFly({0, 0, 100}, {0, 0, 1});
    EXPECT_FALSE(follow->Following() || follow->Animating());
    engine.Tick(0.02);
    EXPECT_FALSE(follow->Animating());
    engine.Tick(0.02);
    EXPECT_TRUE(follow->Animating());
    EXPECT_NEAR(Euler().x, 18.0f, 1e-3f);
    follow->StopFly();
    EXPECT_FALSE(follow->Animating() || follow->Following());
    // A velocity left over from the flight would carry into the next easing, so stopping must zero
    // it.
    EXPECT_EQ(follow->Velocity(), Vector3(0.0f));
}

// Repeated calls act as a switch here: after the second call a tick leaves the camera at
// BeginTarget, and the third sets it gliding. The 100 ticks give it 5 seconds, after which it has
// stopped within 5 units of EndTarget, not necessarily on it.
TEST(CameraControllerTest, StartAnimTwiceStaysAtTheBeginning) {
    platform::Engine engine;
    platform::Engine::Scope scope(engine);
    engine.RegisterScene(0, "C", [](platform::Scene& scene) {
        scene.CreateRoot("Cam").AddComponent<CameraController>();
    });
    engine.LoadEntryScene(0);
    auto* glide = engine.Find("Cam")->GetComponent<CameraController>();
    glide->BeginTarget = {0, 50, 0};
    glide->EndTarget = {0, 10, 100};
    glide->StartAnim();
    glide->StartAnim();
    engine.Tick(0.1);
    EXPECT_EQ(engine.Find("Cam")->GetTransform().Position(), Vector3(0, 50, 0));
    glide->StartAnim();
    for (int i = 0; i < 100; ++i) engine.Tick(0.05);
    EXPECT_FALSE(glide->Animating());
    EXPECT_LT(glm::distance(engine.Find("Cam")->GetTransform().Position(), glide->EndTarget), 5.0f);
}

}  // namespace
}  // namespace golfview
