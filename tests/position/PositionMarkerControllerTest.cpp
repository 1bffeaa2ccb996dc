/*
 * Exercises layup planning from touch to host message: a tap is turned into a ray from the camera,
 * the ray's ground hit places a marker, the marker's label shows a distance, and the host is told
 * the coordinates. The tests feed touches into the engine's input and tick frames, then compare
 * the marker, its text and the recorded host calls. Taps meant to count separately need a pause
 * between them, or the later one is taken as part of a multi-tap.
 */
#include "position/PositionMarkerController.h"

#include "camera/FollowTarget.h"
#include "camera/MovementController.h"
#include "geo/ProjectionHelper.h"
#include "host/Hole3DViewController.h"
#include "platform/engine/Camera.h"
#include "platform/physics/Physics.h"
#include "position/SceneLabel.h"
#include "support/HoleViewFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace golfview {
namespace {

using platform::Vector3;
using ::testing::EndsWith;
using testing::HoleViewTest;

// Layup planning by touch on a 1280 x 720 view.
class LayupTest : public HoleViewTest {
protected:
    // Loads hole 1 with layup planning on; extra is appended inside the JSON object, so it must
    // start with a comma. Touch support is switched on here because the taps go through the
    // engine's touch input.
    void LoadWithLayup(const std::string& extra = "") {
        WriteCourse(2);
        viewer.Controller().Load3DView(CourseJson(1, R"(, "LayupPlanningEnabled": true)" + extra));
        ASSERT_TRUE(WaitForLoads(1));
        platform::Engine::Current()->GetInput().SetTouchSupported(true);
    }
    // Press and release fall in separate frames, so the code under test sees the finger down in
    // one frame and lifted in the next. Screen y counts upwards from the bottom edge.
    void Tap(float x, float y) {
        platform::Input& input = platform::Engine::Current()->GetInput();
        input.TouchDown(0, {x, y});
        viewer.Tick(1.0 / 60.0);
        input.TouchUp(0, {x, y});
        viewer.Tick(1.0 / 60.0);
    }
    // 30 frames at 1/60 s are half a second.
    void Pause() {
        for (int i = 0; i < 30; ++i) viewer.Tick(1.0 / 60.0);  // past the multi-tap time
    }
    // Keeps the host calls that begin with the layup message, in the order they were made; rfind
    // with position 0 matches at the start of the string and nowhere else.
    std::vector<std::string> Layups() const {
        std::vector<std::string> calls;
        for (const auto& c : host.Calls) {
            if (c.rfind("orbelLayupPlanned", 0) == 0) calls.push_back(c);
        }
        return calls;
    }
    PositionMarkerController& Layup() { return *PositionMarkerController::Instance(); }
    // Reads the first label found under the marker, or an empty string if there is none. The
    // marker must already exist, as the pointer is used unchecked.
    std::string MarkerText() {
        std::vector<SceneLabel*> labels;
        Layup().Marker()->GetComponentsInChildren(labels);
        return labels.empty() ? "" : labels.front()->Text();
    }
};

TEST_F(LayupTest, ATapPlacesTheMarkerWithItsDistanceAndTellsTheHostLatitudeFirst) {
    LoadWithLayup();
    Tap(640, 360);
    ASSERT_NE(Layup().Marker(), nullptr);
    EXPECT_TRUE(Layup().Marker()->ActiveSelf());
    const Vector3 at = Layup().Marker()->GetTransform().Position();
    const auto d = Loader().DistanceToPosition(at);
    ASSERT_TRUE(d);
    EXPECT_GT(*d, 10.0f);
    EXPECT_EQ(MarkerText(), CourseTerrainLoader::DistanceText(*d, DistanceUnitType::Yard));

    // The lookup yields longitude first while the host message carries latitude first, so swapped
    // arguments would show up in the string compared below.
    const auto [lon, lat] = *Loader().GetPositionLonLat(at);
    ASSERT_EQ(Layups().size(), 1u);
    EXPECT_EQ(Layups()[0],
              "orbelLayupPlanned(" + std::to_string(lat) + ", " + std::to_string(lon) + ")");

    // Switching units rewrites the text in metres on the next frame.
    viewer.Controller().UpdateSettings(R"({"DistanceUnit": 2, "LayupPlanningEnabled": true})");
    viewer.Tick(1.0 / 60.0);
    EXPECT_THAT(MarkerText(), EndsWith("m"));
    // The same stretch has a smaller number in metres, for example 100 yards are about 91 m.
    // std::stoi reads the leading digits and stops at the unit.
    EXPECT_LT(std::stoi(MarkerText()),
              std::stoi(CourseTerrainLoader::DistanceText(*d, DistanceUnitType::Yard)));
}

TEST_F(LayupTest, TheBottomStripTwoFingersAndDoubleTapsPlaceNothing) {
    LoadWithLayup();
    // 0.12 x 720 = 86.4 pixels from the bottom edge.
    const float strip = 0.12f * 720.0f;
    Tap(640, strip);  // on the line: still the strip
    EXPECT_EQ(Layup().Marker(), nullptr);
    Pause();

    platform::Input& input = platform::Engine::Current()->GetInput();
    // Both fingers go down before the same tick, so there is no frame with a single finger that
    // could pass for a tap.
    input.TouchDown(0, {600, 360});
    input.TouchDown(1, {700, 360});
    viewer.Tick(1.0 / 60.0);
    input.TouchUp(0, {600, 360});
    input.TouchUp(1, {700, 360});
    viewer.Tick(1.0 / 60.0);
    EXPECT_EQ(Layup().Marker(), nullptr);
    Pause();

    Tap(640, strip + 2.0f);  // just above the strip
    ASSERT_NE(Layup().Marker(), nullptr);
    const Vector3 first = Layup().Marker()->GetTransform().Position();
    // There is no pause here: the two taps span four frames, about 67 ms, well inside the
    // multi-tap time.
    Tap(640, strip + 2.0f);  // the second tap of a double tap
    EXPECT_EQ(Layup().Marker()->GetTransform().Position(), first);
    EXPECT_EQ(Layups().size(), 1u);
}

TEST_F(LayupTest, ARayLongerThan2000PlacesNothing) {
    LoadWithLayup();
    platform::Engine& engine = *platform::Engine::Current();
    platform::Camera* camera = platform::Camera::Main(engine);
    ASSERT_NE(camera, nullptr);
    // Hold the camera still: nothing that follows the hole may move it between frames.
    for (platform::SceneObject* o = &camera->Owner(); o != nullptr; o = o->Parent()) {
        // The walk goes up through the parents because a component on any ancestor would carry the
        // camera along with it.
        if (auto* follow = o->GetComponent<FollowTarget>()) follow->SetEnabled(false);
        if (auto* move = o->GetComponent<MovementController>()) move->SetEnabled(false);
    }
    const Vector3 green = Loader().CourseSceneData()->HoleItems.at(1).GreenCenterPoints.front();
    platform::RaycastHit ground;
    const std::uint32_t mask = engine.LayerMask({"CourseTerrain", "HoleTerrain"});
    // The start lies 5000 above the green and the ray is 10000 long, so it reaches the terrain;
    // the camera heights below are then counted from the real ground point.
    ASSERT_TRUE(platform::Raycast(engine, green + Vector3(0, 5000, 0), Vector3(0, -1, 0), 10000,
                                  mask, ground));
    struct Case {
        float height;
        bool placed;
    };
    // The height that places nothing comes first, because a marker placed by the other case would
    // still exist and hide the difference.
    for (const Case c : {Case{2010.0f, false}, Case{1990.0f, true}}) {
        SCOPED_TRACE(c.height);
        camera->Owner().GetTransform().SetPosition(ground.Point + Vector3(0, c.height, 0));
        // Turned 90 degrees about x the camera looks straight down, so the ray through the view
        // centre (640, 360) is as long as the camera is high.
        camera->Owner().GetTransform().SetRotation(platform::QuaternionFromEuler({90, 0, 0}));
        Pause();
        Tap(640, 360);
        EXPECT_EQ(Layup().Marker() != nullptr, c.placed);
        EXPECT_EQ(Layups().size(), c.placed ? 1u : 0u);
    }
}

TEST_F(LayupTest, TurningLayupOffHidesTheMarkerUntilTheNextTap) {
    LoadWithLayup();
    Tap(640, 360);
    ASSERT_NE(Layup().Marker(), nullptr);
    viewer.Controller().UpdateSettings(R"({"LayupPlanningEnabled": false})");
    viewer.Tick(1.0 / 60.0);
    EXPECT_FALSE(Layup().Marker()->ActiveSelf());
    Pause();
    Tap(640, 400);  // off: nothing placed
    EXPECT_FALSE(Layup().Marker()->ActiveSelf());
    viewer.Controller().UpdateSettings(R"({"LayupPlanningEnabled": true})");
    viewer.Tick(1.0 / 60.0);
    // Switching planning on again must not bring back the old marker; it takes a new tap.
    EXPECT_FALSE(Layup().Marker()->ActiveSelf());
    Pause();
    Tap(640, 400);
    EXPECT_TRUE(Layup().Marker()->ActiveSelf());
    // The first tap and the last one were reported; the tap made while planning was off was not.
    EXPECT_EQ(Layups().size(), 2u);
    // A new hole hides it again.
    viewer.Controller().ShowHole(R"({"HoleNumber": 2, "LayupPlanningEnabled": true})");
    ASSERT_TRUE(WaitForLoads(2));
    EXPECT_FALSE(Layup().Marker()->ActiveSelf());
}

TEST_F(LayupTest, WithGpsTheMarkerIsMeasuredFromThePlayer) {
    LoadWithLayup(R"(, "GPSEnabled": true)");
    Tap(640, 360);
    ASSERT_NE(Layup().Marker(), nullptr);
    const Vector3 marker = Layup().Marker()->GetTransform().Position();
    const std::string fromTee = MarkerText();
    // The player stands 20 m short of the marker, on the line from the tee.
    const Vector3 tee = Loader().CourseSceneData()->HoleItems.at(1).TeeCenterPoint;
    // The height is left out of the direction, so the 20 m are measured flat along the ground.
    const Vector3 player =
        marker - glm::normalize(Vector3(marker.x - tee.x, 0, marker.z - tee.z)) * 20.0f;
    const auto [lon, lat] =
        ProjectionHelper::ConvertBack(player, Loader().CourseShapeData()->BasePoint);
    auto& location = platform::Engine::Current()->GetPushedLocation();
    location.SetPermission(true);
    location.Push(static_cast<float>(lat), static_cast<float>(lon));
    viewer.Tick(1.0 / 60.0);
    viewer.Tick(1.0 / 60.0);
    EXPECT_NE(MarkerText(), fromTee);
    // 20 / 0.9144 = 21.9, shown as about 22; the tolerance of 1 leaves room for the fix being
    // rounded to float.
    EXPECT_NEAR(std::stoi(MarkerText()), 22, 1);  // 20 m in yards
}

}  // namespace
}  // namespace golfview
