/*
 * Checks how the rig moves along a hole: placing, swiping by hand, stopping at walls, flying over
 * the hole and switching the input mode. The fixture places the rig on a straight hole to the
 * north with a following camera. Tests feed touches or call the controller, then advance frames,
 * since touches and flights are processed during engine ticks. Several tests also send a player
 * position at a moment when a swipe or a flight is in control, and it must then have no effect.
 */
#include "camera/MovementController.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>

namespace golfview {
namespace {

using platform::Vector3;

// The hole runs along +z, so progress shows up in z alone. The screen is 1000 by 500 pixels, which
// the swipe test relies on for its bottom edge. One frame runs before PlaceAt is called.
class MovementTest : public ::testing::Test {
protected:
    MovementTest() : scope(engine) {
        engine.RegisterScene(0, "Movement", [](platform::Scene& scene) {
            platform::SceneObject& rigRoot = scene.CreateRoot("Rig");
            rigRoot.AddComponent<platform::CharacterController>().Radius = 0.5f;
            rigRoot.AddComponent<MovementController>();
            platform::SceneObject& camera = scene.CreateRoot("MainCamera");
            camera.AddComponent<platform::Camera>().IsMain = true;
            auto& follower = camera.AddComponent<FollowTarget>();
            follower.Target = &rigRoot;
        });
        engine.LoadEntryScene(0);
        rig = engine.Find("Rig");
        move = rig->GetComponent<MovementController>();
        follow = engine.Find("MainCamera")->GetComponent<FollowTarget>();
        input = &engine.GetInput();
        input->SetScreenSize(1000, 500);
        Frame();
        // A straight hole north: the fly path ends 10 above the green centre at (0, 0, 300).
        path = {{0, 0, 20}, {0, 0, 100}, {0, 5, 200}, {0, 10, 290}};
        move->PlaceAt(path, {0, 0, 300}, {0, 0, 50});
    }
    void Frame(double dt = 1.0 / 60.0) { engine.Tick(dt); }
    Vector3 RigPos() const { return rig->GetTransform().Position(); }

    platform::Engine engine;
    platform::Engine::Scope scope;
    platform::SceneObject* rig;
    MovementController* move;
    FollowTarget* follow;
    platform::Input* input;
    std::vector<Vector3> path;
};

TEST_F(MovementTest, PlaceAtStandsThirtyBehindTheFairwayStartFacingTheGreen) {
    EXPECT_NEAR(RigPos().z, 20.0f, 1e-4f);
    EXPECT_NEAR(rig->GetTransform().EulerAngles().y, 0.0f, 1e-3f);
    // At rest the stop distance is the root of 30 squared plus 10 squared, about 31.62; during a
    // flight the test further down expects the plain sum, 40.
    EXPECT_NEAR(move->StopFlightDistance(), std::sqrt(30.0f * 30.0f + 10.0f * 10.0f), 1e-4f);
    // The fly start lies another 30 behind the rig: 20 - 30 = -10.
    EXPECT_NEAR(move->FlyStartPoint().z, -10.0f, 1e-4f);
    // The camera stands behind the rig at its offset.
    EXPECT_NEAR(follow->Owner().GetTransform().Position().z, 20.0f + follow->OffsetFromTarget.z,
                1e-3f);
}

// Each touch position is followed by a frame, so the controller sees one step at a time. The steps
// measure from the previous touch: 50 pixels to arm, then 1.5, then 50 again, which is the first
// one to move the rig.
TEST_F(MovementTest, SwipesArmOnTheirFirstFrameAndIgnoreSmallStepsAndTheBottomEdge) {
    input->SetTouchSupported(true);
    input->TouchDown(0, {500, 250});
    Frame();
    const Vector3 start = RigPos();
    input->TouchMove(0, {500, 300});  // first moved frame: arms only
    Frame();
    EXPECT_TRUE(move->Swiping());
    EXPECT_EQ(RigPos(), start);
    input->TouchMove(0, {500, 301.5f});  // 1.5 pixels: dropped
    Frame();
    EXPECT_EQ(RigPos(), start);
    input->TouchMove(0, {500, 351.5f});  // dragging up moves the rig back (south)
    Frame();
    EXPECT_LT(RigPos().z, start.z);
    EXPECT_TRUE(follow->Following());
    // A player update during the swipe is ignored.
    const Vector3 during = RigPos();
    // The position is far from the rig, so obeying it would show at once; the finger keeps control
    // until the swipe ends.
    move->UpdateToPlayerPosition({50, 0, 100});
    EXPECT_EQ(RigPos(), during);
    // In the bottom 12 % nothing moves and the swipe ends.
    input->TouchMove(0, {500, 40});
    Frame();
    input->TouchMove(0, {500, 20});
    Frame();
    EXPECT_EQ(RigPos(), during);
    EXPECT_FALSE(move->Swiping());
}

TEST_F(MovementTest, WallsStopAHandMove) {
    platform::SceneObject& wall = engine.GetScene(0)->CreateRoot("Wall");
    wall.GetTransform().SetPosition({0, 0, 10});
    // A depth of 1 around z 10 puts the near face at 10.5, and the width of 200 keeps the rig from
    // sliding past the ends. Starting from z 20, the repeated moves keep pressing after contact,
    // so a rig that creeps through would be noticed.
    wall.AddComponent<platform::BoxCollider>().Size = {200, 50, 1};
    for (int i = 0; i < 50; ++i) move->MoveCharacter({0, 300, 0});  // back towards the wall at z 10
    EXPECT_NEAR(RigPos().z, 11.0f, 0.02f);  // the face at 10.5 plus the radius
}

TEST_F(MovementTest, AFlyOverStopsWithinTheStopDistanceOfTheGreen) {
    move->Fly();
    // The flight state is read only after a frame has run.
    Frame();
    EXPECT_TRUE(move->Flying());
    EXPECT_NEAR(move->StopFlightDistance(), 40.0f, 1e-4f);  // the plain sum during flight
    Frame();
    const Vector3 flying = RigPos();
    move->UpdateToPlayerPosition({80, 0, 150});  // ignored while flying
    EXPECT_EQ(RigPos(), flying);
    int frames = 0;
    // The cap of 2000 frames, about 33 seconds, keeps a flight that does not end from hanging the
    // test; the assertion after the loop reports it instead.
    while (move->Flying() && frames < 2000) {
        Frame();
        ++frames;
    }
    ASSERT_LT(frames, 2000);
    const float dx = RigPos().x;
    const float dz = RigPos().z - 300.0f;
    // Distance is taken on the ground plane, without height. At 30 units a second a frame covers
    // 0.5, so the rig may be up to 40.5 away; the lower bound of 35 catches a flight that runs on
    // too far.
    EXPECT_LE(std::sqrt(dx * dx + dz * dz), 40.0f + 30.0f / 60.0f);  // within one frame's travel
    EXPECT_GT(std::sqrt(dx * dx + dz * dz), 35.0f);
    // Player updates during the flight were ignored; after the end animation the camera stands
    // still.
    for (int i = 0; i < 200; ++i) Frame();
    // The 200 frames, about 3.3 seconds, give the end animation time to finish and bring the
    // camera's pitch to LookDownAngle.
    EXPECT_FALSE(follow->Animating());
    EXPECT_NEAR(follow->Owner().GetTransform().EulerAngles().x, follow->LookDownAngle, 1e-2f);
}

TEST_F(MovementTest, FlyDuringAFlightStopsItAndTiltsTheCamera) {
    move->Fly();
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(move->Flying());
    // Read before the second call and compared 30 frames later, so a rig that drifts on after the
    // stop would fail. The camera meanwhile keeps following, which is how its pitch reaches
    // LookDownAngle.
    const Vector3 stoppedAt = RigPos();
    move->Fly();
    EXPECT_FALSE(move->Flying());
    EXPECT_TRUE(follow->Following());
    for (int i = 0; i < 30; ++i) Frame(1.0 / 60.0);  // 0.5 s
    EXPECT_NEAR(glm::distance(RigPos(), stoppedAt), 0.0f, 1e-3f);
    EXPECT_NEAR(follow->Owner().GetTransform().EulerAngles().x, follow->LookDownAngle, 1e-2f);
}

// The first toggle selects rotation, so the controller starts in move mode. After each toggle just
// the icon of the selected mode is active.
TEST_F(MovementTest, InputModeToggleSwitchesIcons) {
    platform::SceneObject& moveIcon = engine.GetScene(0)->CreateRoot("MoveIcon");
    platform::SceneObject& turnIcon = engine.GetScene(0)->CreateRoot("RotateIcon");
    move->InputModeMoveIcon = &moveIcon;
    move->InputModeRotationIcon = &turnIcon;
    move->HandleInputModeToggle();
    EXPECT_TRUE(move->RotationModeSelected());
    EXPECT_FALSE(moveIcon.ActiveSelf());
    EXPECT_TRUE(turnIcon.ActiveSelf());
    move->HandleInputModeToggle();
    EXPECT_TRUE(moveIcon.ActiveSelf());
    EXPECT_FALSE(turnIcon.ActiveSelf());
}

}  // namespace
}  // namespace golfview
