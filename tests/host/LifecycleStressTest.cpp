#include "demo/LifecycleStress.h"
#include "support/StressCourses.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace golfview {
namespace {

class LifecycleStressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = (std::filesystem::path(::testing::TempDir()) /
                ("golfview-stress-" + std::to_string(::getpid())))
                   .string();
        courses = new demo::StressCourses(testing::MakeStressCourses(root));
    }
    static void TearDownTestSuite() {
        delete courses;
        std::filesystem::remove_all(root);
    }
    static inline std::string root;
    static inline demo::StressCourses* courses = nullptr;
};

// Seeded runs small enough for every test run; the benchmark runs the long ones. Each seed is a
// reproducible sequence: a failure names the seed and step to replay.
TEST_F(LifecycleStressTest, RandomHostSessionsKeepTheirInvariants) {
    for (const std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const demo::StressResult result = demo::RunLifecycleStress(*courses, seed, 160);
        for (const std::string& failure : result.Failures) ADD_FAILURE() << failure;
        EXPECT_LE(result.MostBuildsAtOnce, 1);
        EXPECT_LE(result.HoleLoadedCallbacks, result.HoleBuildsStarted);
        EXPECT_EQ(result.HoleUnloadedCallbacks, result.AcceptedUnloads);
        // The run did what it is for: courses loaded, holes built, unloads taken.
        EXPECT_GT(result.Loads, 5);
        EXPECT_GT(result.HoleBuildsStarted, 0);
        EXPECT_GT(result.AcceptedUnloads, 0);
    }
}

// Found by the long run: seed 23757, step 573.
TEST_F(LifecycleStressTest, ReplayedFindings) {
    const demo::StressResult result = demo::RunLifecycleStress(*courses, 23757, 580);
    for (const std::string& failure : result.Failures) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace golfview
