// The C API drawing off screen: the frame handed to the host. Among the GL tests, where Mesa's
// own allocations at teardown are not counted as leaks.
#include "golfview/golfview.h"
#include "support/StressCourses.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace golfview {
namespace {

// A viewer drawing off screen, with a course of the stress set loaded on hole 1.
class CApiDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = (std::filesystem::path(::testing::TempDir()) /
                ("golfview-capi-draw-" + std::to_string(::getpid())))
                   .string();
        courses = testing::MakeStressCourses(root);
        gv_config config{};
        config.struct_size = sizeof config;
        config.draw_offscreen = 1;
        config.callbacks.user_data = &loaded;
        config.callbacks.hole_loaded = [](void* u) { ++*static_cast<int*>(u); };
        ASSERT_EQ(gv_create(&config, &viewer), GV_OK);
        ASSERT_EQ(gv_load_3d_view(viewer, Load(1).c_str()), GV_OK);
        for (int i = 0; i < 900 && loaded == 0; ++i) ASSERT_EQ(gv_tick(viewer, 1.0 / 60.0), GV_OK);
        ASSERT_EQ(loaded, 1);
    }
    void TearDown() override {
        gv_destroy(viewer);
        std::filesystem::remove_all(root);
    }

    std::string Load(int hole) const {
        return "{\"FilesPath\": " + nlohmann::json(courses.Plain).dump() +
               ", \"HoleNumber\": " + std::to_string(hole) + "}";
    }
    std::vector<unsigned char> Frame() const {
        int width = 0, height = 0;
        std::vector<unsigned char> rgba(static_cast<std::size_t>(1280) * 720 * 4);
        EXPECT_EQ(gv_read_pixels(viewer, rgba.data(), rgba.size(), &width, &height), GV_OK);
        return rgba;
    }

    std::string root;
    demo::StressCourses courses;
    int loaded = 0;
    gv_viewer* viewer = nullptr;
};

TEST_F(CApiDrawingTest, ReadPixelsOfAnOffScreenView) {
    for (int i = 0; i < 30; ++i) ASSERT_EQ(gv_tick(viewer, 1.0 / 60.0), GV_OK);
    int width = 0, height = 0;
    EXPECT_EQ(gv_read_pixels(viewer, nullptr, 0, &width, &height), GV_ERROR_INVALID_ARGUMENT);
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 720);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    ASSERT_EQ(gv_read_pixels(viewer, rgba.data(), rgba.size(), &width, &height), GV_OK);
    auto pixel = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; };
    // Rows come top first: the hole's number is written in the top-left corner, white on its
    // plate; the bottom-left corner is ground.
    auto white = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 200; ++x)
                n += std::min({pixel(x, y)[0], pixel(x, y)[1], pixel(x, y)[2]}) > 220;
        return n;
    };
    EXPECT_GT(white(0, 80), 100);
    EXPECT_EQ(white(640, 720), 0);
    const unsigned char* ground = pixel(640, 650);
    EXPECT_GT(ground[1], ground[2]);
    EXPECT_GT(ground[1], ground[0]);
}

// While a course loads or a hole builds, the host is handed the last whole picture (for a load,
// the loading view's first frame) and never a half-built scene; the first frame after the
// callback shows the new hole.
TEST_F(CApiDrawingTest, BuildsShowTheLastWholePictureUntilTheHoleIsReady) {
    for (int i = 0; i < 5; ++i) ASSERT_EQ(gv_tick(viewer, 1.0 / 60.0), GV_OK);
    // Ticks until the next callback; the frames before it must all be `held`.
    auto heldUntilLoaded = [&](const std::vector<unsigned char>& held) {
        const int before = loaded;
        int frames = 0;
        for (; frames < 900 && loaded == before; ++frames) {
            ASSERT_EQ(gv_tick(viewer, 1.0 / 60.0), GV_OK);
            ASSERT_TRUE(Frame() == held) << "frame " << frames;
        }
        ASSERT_GT(loaded, before);
        EXPECT_GE(frames, 1);
        ASSERT_EQ(gv_tick(viewer, 1.0 / 60.0), GV_OK);
        EXPECT_FALSE(Frame() == held);
    };
    ASSERT_EQ(gv_show_hole(viewer, "{\"HoleNumber\": 2}"), GV_OK);
    heldUntilLoaded(Frame());

    ASSERT_EQ(gv_load_3d_view(viewer, Load(3).c_str()), GV_OK);
    const std::vector<unsigned char> shown = Frame();
    ASSERT_EQ(gv_tick(viewer, 1.0 / 60.0), GV_OK);
    const std::vector<unsigned char> loading = Frame();
    EXPECT_FALSE(loading == shown);  // the loading view
    heldUntilLoaded(loading);
}

}  // namespace
}  // namespace golfview
