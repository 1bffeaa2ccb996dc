/*
 * Checks the life of the location service across a view: refused permission, permission granted
 * while the view runs, and unloading. The controller looks at the permission again as frames tick,
 * so no reload is needed after the grant.
 */
#include "position/PlayerPositionController.h"

#include "host/Hole3DViewController.h"
#include "support/HoleViewFixture.h"

#include <gtest/gtest.h>

namespace golfview {
namespace {

using testing::GpsTest;

TEST_F(GpsTest, LocationGrantedLaterStartsTheServiceOnTheNextFrame) {
    WriteCourse(2);
    viewer.Controller().Load3DView(CourseJson(1, R"(, "GPSEnabled": true)"));
    ASSERT_TRUE(WaitForLoads(1));
    PlayerPositionController* player = PlayerPositionController::Instance();
    ASSERT_NE(player, nullptr);
    auto& location = platform::Engine::Current()->GetPushedLocation();
    // The fix is pushed before permission exists; it must stay hidden now and be readable right
    // after the grant, without a second push.
    location.Push(47.3f, 8.5f);
    viewer.Tick(1.0 / 60.0);
    EXPECT_FALSE(player->LocationServiceStarted());
    EXPECT_FALSE(player->Latitude().has_value());
    location.SetPermission(true);
    viewer.Tick(1.0 / 60.0);
    EXPECT_TRUE(player->LocationServiceStarted());
    EXPECT_TRUE(location.Started());
    ASSERT_TRUE(player->Latitude().has_value());
    EXPECT_FLOAT_EQ(*player->Latitude(), 47.3f);
    // Unloading the view stops the service.
    viewer.Controller().Unload3DView();
    for (int i = 0; i < 5; ++i) viewer.Tick(1.0 / 60.0);
    EXPECT_FALSE(location.Started());
}

}  // namespace
}  // namespace golfview
