/*
 * These tests check what the golfer's view shows once the camera has settled, by projecting the
 * green and the player marker to screen pixels. Each run sets the screen size, loads a hole,
 * places the player where GPS is on, and ticks three simulated seconds before measuring. The size
 * comes before the load so that the first framing is made for that screen; the turning test then
 * changes it afterwards, without a reload.
 */
#include "camera/MovementController.h"
#include "holeview/ScreenBoxes.h"
#include "host/Hole3DViewController.h"
#include "platform/engine/Camera.h"
#include "support/HoleViewFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace golfview {
namespace {

using platform::Vector3;

// The golfer's view with GPS and auto zoom: the view refits from the player to the green.
class GolferGpsTest : public testing::GpsTest {
protected:
    GolferGpsTest() : GpsTest(Config()) {}
    // Static because it supplies the argument for the base constructor, before any part of this
    // object exists.
    static ViewerConfig Config() {
        ViewerConfig config;
        config.GolferView = true;
        return config;
    }
    // The point half the way from the tee along the fairway path to the green centre.
    Vector3 Halfway() {
        // Needs a loaded hole, since the tee, the path and the green are all read from the loader.
        const HoleSceneInfo& hole = Loader().CourseSceneData()->HoleItems.at(Loader().HoleNumber());
        std::vector<Vector3> way{hole.TeeCenterPoint};
        // A hole may have no fairway path, and then the way is the straight line from tee to
        // green.
        if (hole.FairwayPathPoints) {
            way.insert(way.end(), hole.FairwayPathPoints->begin(), hole.FairwayPathPoints->end());
        }
        way.push_back(Green());
        float total = 0.0f;
        for (std::size_t i = 1; i < way.size(); ++i) total += FlatDistance(way[i - 1], way[i]);
        // The distance still to walk, reduced by each leg passed. With legs of 100 and 200 it
        // starts at 150, is 50 after the first leg, and the point lies 50/200, a quarter, along
        // the second.
        float left = 0.5f * total;
        for (std::size_t i = 1; i < way.size(); ++i) {
            const float step = FlatDistance(way[i - 1], way[i]);
            // The check for a positive step avoids dividing by zero where two points coincide. If
            // all of them do, the loop finds nothing and the green is returned.
            if (step >= left && step > 0.0f)
                return way[i - 1] + (way[i] - way[i - 1]) * (left / step);
            left -= step;
        }
        return way.back();
    }
};

TEST_F(GolferGpsTest, HalfwayDownAHoleThePlayerAndTheGreenAreInFrame) {
    WriteCourse(4);
    const struct { int width, height; } screens[] = {{1280, 720}, {720, 1280}};
    for (const auto& screen : screens) {
        for (int hole = 1; hole <= 4; ++hole) {
            SCOPED_TRACE(::testing::Message()
                         << "hole " << hole << " " << screen.width << "x" << screen.height);
            viewer.GetEngine().GetInput().SetScreenSize(screen.width, screen.height);
            host.Calls.clear();
            viewer.Controller().Load3DView(
                CourseJson(hole, R"(, "GPSEnabled": true, "AutoZoomEnabled": true)"));
            ASSERT_TRUE(WaitForLoads(1));
            const Vector3 player = Halfway();
            Place(player);
            // 180 ticks of a sixtieth of a second give the camera three seconds to reach its final
            // place.
            for (int i = 0; i < 180; ++i) viewer.Tick(1.0 / 60.0);

            // The rig stands behind the player, looking on to the green.
            const MovementController* rig = MovementController::Instance();
            ASSERT_NE(rig, nullptr);
            const Vector3 at = rig->Owner().GetTransform().Position();
            const Vector3 ahead = Green() - player;
            // Both vectors are flattened to the ground, so camera height has no say. A positive
            // dot product means that rig to player and player to green point less than 90 degrees
            // apart, which puts the rig on the side away from the green.
            EXPECT_GT(glm::dot(Vector3(player.x - at.x, 0, player.z - at.z),
                               Vector3(ahead.x, 0, ahead.z)),
                      0.0f);

            const ScreenBoxes boxes = MeasureScreenBoxes(Loader(), screen.width, screen.height);
            ASSERT_TRUE(boxes.Green);
            EXPECT_TRUE(boxes.GreenWhole);
            // Being in frame isn't enough: the green must also cover at least 40 by 10 pixels to
            // be readable.
            EXPECT_GE(boxes.Green->X1 - boxes.Green->X0, 40.0f);
            EXPECT_GE(boxes.Green->Y1 - boxes.Green->Y0, 10.0f);
            ASSERT_NE(Loader().PlayerPositionMarker(), nullptr);
            const platform::Camera* lens = platform::Camera::Main(viewer.GetEngine());
            ASSERT_NE(lens, nullptr);
            const auto marker =
                lens->WorldToScreenPoint(Loader().PlayerPositionMarker()->GetTransform().Position(),
                                         screen.width, screen.height);
            // The projection may give no point, so this is asserted before the coordinates are
            // read.
            ASSERT_TRUE(marker);
            EXPECT_GE(marker->x, 0.0f);
            EXPECT_LE(marker->x, static_cast<float>(screen.width));
            EXPECT_GE(marker->y, 0.0f);
            EXPECT_LE(marker->y, static_cast<float>(screen.height));
        }
    }
}

// A phone turned from landscape to portrait, at the tee and with the player halfway: the view is
// framed again for the new screen, as a view started on it would be.
TEST_F(GolferGpsTest, TurningThePhoneFramesTheViewAgain) {
    WriteCourse(2);
    for (const bool gps : {false, true}) {
        SCOPED_TRACE(gps ? "from the player" : "from the tee");
        // Must return nothing, because a failing ASSERT_TRUE leaves the lambda with a bare return.
        auto start = [&](int width, int height) {
            viewer.GetEngine().GetInput().SetScreenSize(width, height);
            host.Calls.clear();
            viewer.Controller().Load3DView(
                CourseJson(2, gps ? R"(, "GPSEnabled": true, "AutoZoomEnabled": true)" : ""));
            ASSERT_TRUE(WaitForLoads(1));
            if (gps) Place(Halfway());
            for (int i = 0; i < 180; ++i) viewer.Tick(1.0 / 60.0);
        };
        // The reference: a view that was portrait from the start.
        start(720, 1280);
        const ScreenBoxes fresh = MeasureScreenBoxes(Loader(), 720, 1280);
        start(1280, 720);
        // Measured at the portrait size although the camera was framed for landscape. This is the
        // control: its green must differ in width from the reference by more than the 2 pixel
        // tolerance, or the comparison after turning would also pass with a camera that never
        // moved.
        const ScreenBoxes landscape = MeasureScreenBoxes(Loader(), 720, 1280);
        // Only the screen size changes here, so any new framing has to come from the ticks that
        // follow.
        viewer.GetEngine().GetInput().SetScreenSize(720, 1280);
        for (int i = 0; i < 180; ++i) viewer.Tick(1.0 / 60.0);
        const ScreenBoxes turned = MeasureScreenBoxes(Loader(), 720, 1280);
        // All three boxes are optional and are read below, so each must be present.
        ASSERT_TRUE(fresh.Green && turned.Green && landscape.Green);
        EXPECT_TRUE(turned.GreenWhole);
        EXPECT_GE(turned.Green->X1 - turned.Green->X0, 40.0f);
        EXPECT_GE(turned.Green->Y1 - turned.Green->Y0, 10.0f);
        EXPECT_NEAR(turned.Green->X0, fresh.Green->X0, 2.0f);
        EXPECT_NEAR(turned.Green->Y0, fresh.Green->Y0, 2.0f);
        EXPECT_NEAR(turned.Green->X1, fresh.Green->X1, 2.0f);
        EXPECT_NEAR(turned.Green->Y1, fresh.Green->Y1, 2.0f);
        // The landscape camera seen on the portrait screen is not that view.
        EXPECT_GT(std::abs(landscape.Green->X1 - landscape.Green->X0 -
                           (fresh.Green->X1 - fresh.Green->X0)),
                  2.0f);
    }
}

}  // namespace
}  // namespace golfview
