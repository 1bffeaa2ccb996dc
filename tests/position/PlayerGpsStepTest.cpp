/*
 * Drives GPS fixes through a loaded hole view and checks what they do to the player marker, the
 * distance label and the camera rig. In each test the course is written, a hole is loaded with its
 * settings, a baseline is read and then a player is placed. The baseline has to be read before the
 * placement, as the checks compare the state before and after it.
 */
#include "camera/MovementController.h"
#include "host/Hole3DViewController.h"
#include "platform/engine/Terrain.h"
#include "position/PlayerPositionController.h"
#include "position/SceneLabel.h"
#include "support/HoleViewFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace golfview {
namespace {

using platform::Vector3;
using testing::GpsTest;

TEST_F(GpsTest, APlayerUpTo999YardsFromTheGreenIsUsedInEitherUnit) {
    WriteCourse(2);
    // The same 998 and 1000.5 are used under both units, so a cut-off that changed with
    // DistanceUnit would fail one of the passes.
    for (int unit : {1, 2}) {
        SCOPED_TRACE(unit);
        // Each pass waits for one load again, so the calls recorded by the pass before must be
        // gone first.
        host.Calls.clear();
        viewer.Controller().Load3DView(
            CourseJson(1, R"(, "GPSEnabled": true, "DistanceUnit": )" + std::to_string(unit)));
        ASSERT_TRUE(WaitForLoads(1));
        const std::string fromTee = Loader().GreenBackLabel()->Text();

        const Vector3 near = SouthOfGreen(998.0f);
        Place(near);
        ASSERT_NE(Loader().PlayerPositionMarker(), nullptr);
        EXPECT_LT(FlatDistance(Loader().PlayerPositionMarker()->GetTransform().Position(), near),
                  1.0f);
        EXPECT_NE(Loader().GreenBackLabel()->Text(), fromTee);

        Place(SouthOfGreen(1000.5f));  // ignored: the marker and labels stay
        EXPECT_LT(FlatDistance(Loader().PlayerPositionMarker()->GetTransform().Position(), near),
                  1.0f);

        Place(Green() - Vector3(0, 0, 60.0f));
        // The marker is still about 998 from the green if this fix is dropped; 61 is the 60 placed
        // plus 1 of tolerance.
        EXPECT_LT(FlatDistance(Loader().PlayerPositionMarker()->GetTransform().Position(), Green()),
                  61.0f);
    }
}

TEST_F(GpsTest, AutoZoomFollowsAPlayerUpTo30MetresOutsideTheHoleTerrain) {
    WriteCourse(2);
    viewer.Controller().Load3DView(
        CourseJson(1, R"(, "GPSEnabled": true, "AutoZoomEnabled": true)"));
    ASSERT_TRUE(WaitForLoads(1));
    auto* terrain =
        platform::Engine::Current()->Find("HoleTerrain")->GetComponent<platform::Terrain>();
    const Vector3 corner = terrain->Owner().GetTransform().Position();
    const Vector3 size = terrain->Data->Size;
    platform::SceneObject& rig = MovementController::Instance()->Owner();
    for (const auto& [outside, moves] : {std::pair{29.5f, true}, std::pair{31.5f, false}}) {
        SCOPED_TRACE(outside);
        // The player stands beyond the low-x edge, halfway along z, so the margin on x alone
        // decides: 29.5 is inside the 30, 31.5 is not.
        const Vector3 player = corner + Vector3(-outside, 0.0f, size.z * 0.5f);
        EXPECT_EQ(Loader().CheckInHoleArea(player), moves);
        const Vector3 before = rig.GetTransform().Position();
        Place(player);
        const Vector3 after = rig.GetTransform().Position();
        // The rig stands 30 behind the player on the line to the green.
        EXPECT_EQ(FlatDistance(before, after) > 0.5f, moves);
        if (moves) {
            EXPECT_NEAR(FlatDistance(after, player), 30.0f, 0.5f);
        }
    }
}

TEST_F(GpsTest, WithGpsOffAFixChangesNothing) {
    WriteCourse(2);
    viewer.Controller().Load3DView(CourseJson(1));
    ASSERT_TRUE(WaitForLoads(1));
    const Vector3 tee = Loader().PlayerPositionMarker()->GetTransform().Position();
    const std::string text = Loader().GreenBackLabel()->Text();
    Place(Green() - Vector3(0, 0, 50.0f));
    // An exact comparison, since an unused fix must not shift the marker even slightly.
    EXPECT_EQ(Loader().PlayerPositionMarker()->GetTransform().Position(), tee);
    EXPECT_EQ(Loader().GreenBackLabel()->Text(), text);
    EXPECT_TRUE(
        PlayerPositionController::Instance()->Latitude().has_value());  // polled all the same
}

}  // namespace
}  // namespace golfview
