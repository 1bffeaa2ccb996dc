/*
 * Pins down the Euler angle convention by turning vectors and comparing where they land.
 * Quaternions are not compared directly, because q and -q are the same rotation.
 */
#include "platform/base/Math.h"

#include <gtest/gtest.h>

namespace golfview::platform {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(EulerTest, AxesFollowTheLeftHandedConvention) {
    // Yaw turns north (+z) towards east (+x); pitch tilts forward down; roll turns up towards west.
    ExpectNear(QuaternionFromEuler({0, 90, 0}) * kForward, {1, 0, 0});
    ExpectNear(QuaternionFromEuler({90, 0, 0}) * kForward, {0, -1, 0});
    ExpectNear(QuaternionFromEuler({0, 0, 90}) * kUp, {-1, 0, 0});
}

TEST(EulerTest, RollIsAppliedFirstThenPitchThenYaw) {
    const Vector3 angles{30, 60, 45};
    // In a quaternion product the rightmost factor acts first, so this rolls 45 about forward,
    // pitches 30 about right, then yaws 60 about up. The angles vector holds the same three as x
    // pitch, y yaw, z roll.
    const Quaternion composed = glm::angleAxis(glm::radians(60.0f), kUp) *
                                glm::angleAxis(glm::radians(30.0f), kRight) *
                                glm::angleAxis(glm::radians(45.0f), kForward);
    const Vector3 probe{0.3f, -0.5f, 0.8f};
    ExpectNear(QuaternionFromEuler(angles) * probe, composed * probe);
}

TEST(EulerTest, AnglesRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 200, 5}, {45, 359, 270}, {89, 0, 0}};
    for (const Vector3& angles : cases) {
        const Vector3 back = EulerFromQuaternion(QuaternionFromEuler(angles));
        const Vector3 probe{0.3f, -0.5f, 0.8f};
        // The angles that come back may differ from the case yet mean the same rotation, so a
        // probe lying on no axis is turned by both.
        ExpectNear(QuaternionFromEuler(back) * probe, QuaternionFromEuler(angles) * probe);
        EXPECT_GE(back.x, 0.0f);
        EXPECT_LT(back.y, 360.0f);
    }
    ExpectNear(EulerFromQuaternion(QuaternionFromEuler({10, 20, 30})), {10, 20, 30});
    // Straight down: yaw and roll fold together, the pointing direction survives.
    const Vector3 down = EulerFromQuaternion(QuaternionFromEuler({90, 40, 0}));
    ExpectNear(QuaternionFromEuler(down) * kForward, {0, -1, 0});
    ExpectNear(QuaternionFromEuler(down) * kUp, QuaternionFromEuler({90, 40, 0}) * kUp);
}

}  // namespace
}  // namespace golfview::platform
