#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

namespace golfview::platform {
namespace {

class InputTest : public ::testing::Test {
protected:
    Input& input = engine.GetInput();
    void Frame(double dt = 1.0 / 60.0) { engine.Tick(dt); }
    Engine engine;
};

TEST_F(InputTest, ATouchGoesThroughItsPhasesOneFrameEach) {
    input.TouchDown(3, {100, 50});
    EXPECT_EQ(input.TouchCount(), 0);  // nothing until the next frame
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).FingerId, 3);
    Frame();
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Stationary);
    input.TouchMove(3, {110, 40});
    input.TouchMove(3, {130, 20});
    Frame();
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).Position, Vector2(130, 20));
    EXPECT_EQ(input.GetTouch(0).DeltaPosition, Vector2(30, -30));  // since the last frame
    input.TouchUp(3, {130, 20});
    Frame();
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, TapCountsAndQuickTaps) {
    // Down and up between two frames: the frame sees the touch once, ended.
    input.TouchDown(0, {200, 200});
    input.TouchUp(0, {200, 200});
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).TapCount, 1);
    // A second tap close by and soon after counts 2; one far away or late starts again.
    Frame();
    input.TouchDown(0, {205, 195});
    Frame();
    EXPECT_EQ(input.GetTouch(0).TapCount, 2);
    input.TouchUp(0, {205, 195});
    Frame();
    input.TouchDown(0, {600, 195});
    Frame();
    EXPECT_EQ(input.GetTouch(0).TapCount, 1);
    input.TouchUp(0, {600, 195});
    Frame();
    Frame(1.0);  // too late for a second tap
    input.TouchDown(0, {600, 195});
    Frame();
    EXPECT_EQ(input.GetTouch(0).TapCount, 1);
    // A cancelled touch is seen as cancelled, then gone.
    input.TouchCancel(0);
    Frame();
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, TouchesAreBoundedPerFinger) {
    // 100,000 touch-downs of new fingers without an up, a frame after every thousand: the first
    // kMaxTouches are down, the rest ignored.
    for (int i = 0; i < 100000; ++i) {
        input.TouchDown(i, {10.0f + static_cast<float>(i % 100), 10});
        if (i % 1000 == 999) Frame();
    }
    Frame();
    ASSERT_EQ(input.TouchCount(), Input::kMaxTouches);
    for (int i = 0; i < Input::kMaxTouches; ++i) EXPECT_EQ(input.GetTouch(i).FingerId, i);
    // A flood between two frames still lets a finger move and lift: 100,000 downs, 100,000
    // moves of finger 1, then finger 4 lifts.
    for (int i = 0; i < 100000; ++i) input.TouchDown(200000 + i, {5, 5});
    for (int i = 0; i < 100000; ++i) input.TouchMove(1, {static_cast<float>(i % 640), 7});
    input.TouchUp(4, {14, 10});
    Frame();
    ASSERT_EQ(input.TouchCount(), Input::kMaxTouches);
    EXPECT_EQ(input.GetTouch(1).Position, Vector2(99999 % 640, 7));
    EXPECT_EQ(input.GetTouch(4).Phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input.TouchCount(), Input::kMaxTouches - 1);
    // Its place is free again; a down for a finger already down changes nothing.
    input.TouchDown(77, {300, 300});
    input.TouchDown(2, {400, 400});
    input.TouchDown(78, {300, 300});
    Frame();
    ASSERT_EQ(input.TouchCount(), Input::kMaxTouches);
    EXPECT_EQ(input.GetTouch(Input::kMaxTouches - 1).FingerId, 77);
    EXPECT_EQ(input.GetTouch(Input::kMaxTouches - 1).Phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(2).Position, Vector2(12, 10));
}

TEST_F(InputTest, MouseButtonsChangeOncePerFrame) {
    input.MouseMove({40, 30});
    input.MouseButton(1, true);
    Frame();
    EXPECT_TRUE(input.GetMouseButton(1));
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_FALSE(input.GetMouseButtonUp(1));
    Frame();
    EXPECT_TRUE(input.GetMouseButton(1));
    EXPECT_FALSE(input.GetMouseButtonDown(1));
    input.MouseButton(1, false);
    Frame();
    EXPECT_TRUE(input.GetMouseButtonUp(1));
    EXPECT_EQ(input.MousePosition(), Vector2(40, 30));
    EXPECT_FALSE(input.GetMouseButton(7));
}

TEST(LayerNamesTest, MasksFromNames) {
    Engine engine;
    engine.SetLayerName(11, "HoleTerrain");
    engine.SetLayerName(12, "CourseTerrain");
    EXPECT_EQ(engine.LayerFromName("HoleTerrain"), 11);
    EXPECT_EQ(engine.LayerFromName("Nothing"), -1);
    EXPECT_EQ(engine.LayerMask({"HoleTerrain", "CourseTerrain", "Nothing"}),
              (1u << 11) | (1u << 12));
}

}  // namespace
}  // namespace golfview::platform
