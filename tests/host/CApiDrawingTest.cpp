// The C API drawing off screen: the frame handed to the host. Among the GL tests, where Mesa's
// own allocations at teardown are not counted as leaks.
#include "golfview/golfview.h"
#include "holeview/CourseTerrainLoader.h"
#include "host/CApiInternal.h"
#include "host/Viewer.h"
#include "platform/engine/Camera.h"
#include "platform/ui/Ui.h"
#include "position/SceneLabel.h"
#include "support/StressCourses.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace golfview {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Pixels of an RGBA frame (rows from the top) near white in the rectangle [x0, x1) x [y0, y1).
int WhitePixels(const std::vector<unsigned char>& rgba, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) {
            const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            n += std::min({p[0], p[1], p[2]}) > 220;
        }
    }
    return n;
}

// How many pixels of an RGBA frame are near white in the rectangle, and their mean row.
std::pair<int, double> InkRow(const std::vector<unsigned char>& rgba, int x0, int y0, int x1,
                              int y1) {
    int n = 0;
    double rows = 0.0;
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) {
            const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            if (std::min({p[0], p[1], p[2]}) > 200) ++n, rows += y;
        }
    }
    return {n, n > 0 ? rows / n : 0.0};
}

// Where the shown distance labels' texts stand in the frame: pixels from the top left.
std::vector<platform::Vector2> LabelTextsOnScreen(gv_viewer* handle) {
    platform::Engine& engine = ViewerOf(handle)->GetEngine();
    const platform::Camera* camera = platform::Camera::Main(engine);
    std::vector<SceneLabel*> labels;
    for (platform::Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) root->GetComponentsInChildren(labels);
    }
    std::vector<platform::Vector2> at;
    for (const SceneLabel* label : labels) {
        const platform::SceneObject* text = label->DistanceLabel.Get();
        if (camera == nullptr || text == nullptr || !text->ActiveInHierarchy() ||
            label->Text().empty())
            continue;
        const auto point =
            camera->WorldToScreenPoint(text->GetTransform().Position(), kWidth, kHeight);
        if (point && point->x > 0 && point->x < kWidth && point->y > 0 && point->y < kHeight)
            at.push_back({point->x, kHeight - point->y});
    }
    return at;
}

// The frame of hole 1, 30 frames after it loaded, drawn off screen with that font (null: the
// built-in one), and where its labels' texts stand.
struct HolePicture {
    std::vector<unsigned char> rgba;
    std::vector<platform::Vector2> labels;
};
HolePicture DrawHoleOne(const std::string& course, const char* fontPath) {
    int loaded = 0;
    gv_config config{};
    config.struct_size = sizeof config;
    config.draw_offscreen = 1;
    config.font_path = fontPath;
    config.callbacks.user_data = &loaded;
    config.callbacks.hole_loaded = [](void* u) { ++*static_cast<int*>(u); };
    gv_viewer* viewer = nullptr;
    HolePicture picture;
    if (gv_create(&config, &viewer) != GV_OK) {
        ADD_FAILURE() << "no viewer with the font " << (fontPath ? fontPath : "built in");
        return picture;
    }
    const std::string load =
        "{\"FilesPath\": " + nlohmann::json(course).dump() + ", \"HoleNumber\": 1}";
    EXPECT_EQ(gv_load_3d_view(viewer, load.c_str()), GV_OK);
    for (int i = 0; i < 900 && loaded == 0; ++i) gv_tick(viewer, 1.0 / 60.0);
    EXPECT_EQ(loaded, 1);
    for (int i = 0; i < 30; ++i) gv_tick(viewer, 1.0 / 60.0);
    picture.rgba.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
    int width = 0, height = 0;
    EXPECT_EQ(gv_read_pixels(viewer, picture.rgba.data(), picture.rgba.size(), &width, &height),
              GV_OK);
    picture.labels = LabelTextsOnScreen(viewer);
    gv_destroy(viewer);
    return picture;
}

bool SameRectangle(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int x0,
                   int y0, int x1, int y1) {
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * kWidth;
        const std::size_t from = (row + static_cast<std::size_t>(std::max(x0, 0))) * 4;
        const std::size_t to = (row + static_cast<std::size_t>(std::min(x1, kWidth))) * 4;
        if (!std::equal(a.begin() + static_cast<long>(from), a.begin() + static_cast<long>(to),
                        b.begin() + static_cast<long>(from)))
            return false;
    }
    return true;
}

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

// Every text is drawn from the font compiled into the library: the hole's number on the screen
// and the distance labels' letters. tests/host/hidden_fonts.sh runs this again with the
// system's fonts hidden (GOLFVIEW_FONTS_HIDDEN), where a font file read would find nothing.
TEST_F(CApiDrawingTest, TextsNeedNoFontFile) {
    if (std::getenv("GOLFVIEW_FONTS_HIDDEN") != nullptr) {
        ASSERT_FALSE(std::filesystem::exists("/usr/share/fonts/truetype/dejavu"));
    }
    for (int i = 0; i < 30; ++i) ASSERT_EQ(gv_tick(viewer, 1.0 / 60.0), GV_OK);
    const std::vector<unsigned char> rgba = Frame();
    EXPECT_GT(WhitePixels(rgba, 0, 0, 200, 80), 100) << "the hole's number";
    const std::vector<platform::Vector2> labels = LabelTextsOnScreen(viewer);
    ASSERT_GE(labels.size(), 2u);
    for (const platform::Vector2& at : labels) {
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        EXPECT_GT(WhitePixels(rgba, x - 30, y - 12, x + 30, y + 12), 40)
            << "no letters on the label at " << x << ", " << y;
    }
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

// The host's font draws every text: the screen's (the hole's number) and the labels'. The
// built-in font read from its file draws the very same picture.
TEST(CApiFontTest, TheHostsFontDrawsEveryText) {
    const std::string root = (std::filesystem::path(::testing::TempDir()) /
                              ("golfview-capi-font-" + std::to_string(::getpid())))
                                 .string();
    const demo::StressCourses courses = testing::MakeStressCourses(root);
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const HolePicture builtIn = DrawHoleOne(courses.Plain, nullptr);
    const HolePicture sameFont =
        DrawHoleOne(courses.Plain, (dejavu + "DejaVuSans-Bold.ttf").c_str());
    const HolePicture serif = DrawHoleOne(courses.Plain, (dejavu + "DejaVuSerif.ttf").c_str());
    std::filesystem::remove_all(root);
    ASSERT_FALSE(builtIn.rgba.empty());
    EXPECT_TRUE(sameFont.rgba == builtIn.rgba);
    EXPECT_FALSE(SameRectangle(serif.rgba, builtIn.rgba, 0, 0, 200, 80)) << "the hole's number";
    ASSERT_GE(builtIn.labels.size(), 2u);
    for (const platform::Vector2& at : builtIn.labels) {
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        EXPECT_FALSE(SameRectangle(serif.rgba, builtIn.rgba, x - 30, y - 12, x + 30, y + 12))
            << "the label at " << x << ", " << y;
    }
}

// The plays-like marks are drawn, pointing up or down, in the labels and in the screen's target
// text: with the built-in font, which has them, and with one that lacks them (Computer Modern),
// for which the atlases make their own. Each label and the target text shows the up triangle,
// then the down one: ink each time, the up one's lower than the down one's.
TEST(CApiFontTest, ThePlaysLikeTrianglesAreDrawn) {
    const std::string root = (std::filesystem::path(::testing::TempDir()) /
                              ("golfview-capi-marks-" + std::to_string(::getpid())))
                                 .string();
    const demo::StressCourses courses = testing::MakeStressCourses(root);
    std::vector<const char*> fonts = {nullptr};
    const char* lacking = "/usr/share/fonts/truetype/lyx/cmr10.ttf";
    if (std::filesystem::exists(lacking)) fonts.push_back(lacking);
    for (const char* font : fonts) {
        SCOPED_TRACE(font ? font : "the built-in font");
        int loaded = 0;
        gv_config config{};
        config.struct_size = sizeof config;
        config.draw_offscreen = 1;
        config.font_path = font;
        config.callbacks.user_data = &loaded;
        config.callbacks.hole_loaded = [](void* u) { ++*static_cast<int*>(u); };
        gv_viewer* viewer = nullptr;
        ASSERT_EQ(gv_create(&config, &viewer), GV_OK);
        const std::string load =
            "{\"FilesPath\": " + nlohmann::json(courses.Plain).dump() + ", \"HoleNumber\": 1}";
        ASSERT_EQ(gv_load_3d_view(viewer, load.c_str()), GV_OK);
        for (int i = 0; i < 900 && loaded == 0; ++i) gv_tick(viewer, 1.0 / 60.0);
        for (int i = 0; i < 30; ++i) gv_tick(viewer, 1.0 / 60.0);
        // Every label and the target text reads `mark`; the frame after into `frame`.
        std::vector<unsigned char> frame;
        auto drawn = [&](const char* mark) {
            {
                platform::Engine::Scope scope(ViewerOf(viewer)->GetEngine());
                const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
                ASSERT_NE(loader, nullptr);
                for (SceneLabel* label : loader->BunkerLabels()) label->SetText(mark);
                for (SceneLabel* label : {loader->GreenFrontLabel(), loader->GreenBackLabel()}) {
                    if (label != nullptr) label->SetText(mark);
                }
                loader->TargetDistanceLabel.Get()->GetComponent<platform::UiText>()->Text = mark;
            }
            gv_tick(viewer, 1.0 / 60.0);
            int width = 0, height = 0;
            EXPECT_EQ(gv_read_pixels(viewer, frame.data(), frame.size(), &width, &height), GV_OK);
        };
        std::vector<unsigned char> up, down;
        frame.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
        drawn("\u25B2");
        up = frame;
        drawn("\u25BC");
        down = frame;
        const std::vector<platform::Vector2> labels = LabelTextsOnScreen(viewer);
        platform::Vector2 drawnMin{0.0f}, drawnMax{0.0f};
        {
            platform::Engine::Scope scope(ViewerOf(viewer)->GetEngine());
            const auto* target = CourseTerrainLoader::Instance()
                                     ->TargetDistanceLabel.Get()
                                     ->GetComponent<platform::UiText>();
            drawnMin = target->DrawnMin;
            drawnMax = target->DrawnMax;
        }
        const int tx0 = static_cast<int>(drawnMin.x), ty0 = static_cast<int>(drawnMin.y);
        const int tx1 = static_cast<int>(drawnMax.x), ty1 = static_cast<int>(drawnMax.y);
        gv_destroy(viewer);
        ASSERT_GE(labels.size(), 2u);
        ASSERT_GT(tx1 - tx0, 4);
        ASSERT_GT(ty1 - ty0, 4);
        // The up triangle's ink sits lower than the down one's: its wide foot is at the bottom.
        auto expectShapes = [&](const char* what, int x0, int y0, int x1, int y1) {
            const auto [upInk, upRow] = InkRow(up, x0, y0, x1, y1);
            const auto [downInk, downRow] = InkRow(down, x0, y0, x1, y1);
            EXPECT_GE(std::min(upInk, downInk), 6)
                << what << " has no mark at " << x0 << ", " << y0;
            EXPECT_GT(upRow, downRow + 0.5) << what << " at " << x0 << ", " << y0;
        };
        expectShapes("the target text", tx0, ty0, tx1, ty1);
        for (const platform::Vector2& at : labels) {
            const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
            expectShapes("a label", x - 30, y - 12, x + 30, y + 12);
        }
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace golfview
