#include "demo/CourseGenerator.h"
#include "demo/CourseTerrainLoader1.h"
#include "demo/DemoApp.h"
#include "demo/DemoControllers.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/Terrain.h"
#include "platform/Ui.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace golfview {
namespace {

using platform::Vector2;
using platform::Vector3;

// The standalone viewer's scenes in a viewer without a window, over make-course courses.
class CourseViewerTest : public ::testing::Test {
protected:
    CourseViewerTest() : viewer({}, &host), scope(viewer.GetEngine()) {}
    void TearDown() override { std::filesystem::remove_all(root); }

    void WriteCourse(const std::string& name, int holes) {
        demo::CourseOptions options;
        options.Holes = holes;
        options.ElevationPoints = 3000;
        options.Seed = 5;
        options.PointLayer = true;
        demo::WriteCourse((std::filesystem::path(root) / name).string(), options);
    }
    void Open(const std::string& course = "") {
        demo::DemoAppConfig config;
        config.DataPath = root;
        config.AssetsPath = root;
        config.Course = course.empty() ? "" : (std::filesystem::path(root) / course).string();
        demo::InstallDemoScenes(viewer, config);
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) viewer.Tick(1.0 / 60.0);
    }
    // Runs frames until the course viewer has built a hole, up to ten seconds of them.
    bool WaitBuilt() {
        CourseTerrainLoader1* v = CourseTerrainLoader1::Instance();
        for (int i = 0; i < 600 && (v == nullptr || !v->CourseTerrainCreated()); ++i) {
            Frames(1);
            v = CourseTerrainLoader1::Instance();
        }
        return v != nullptr && v->CourseTerrainCreated();
    }
    CourseTerrainLoader1& View() { return *CourseTerrainLoader1::Instance(); }
    std::string TextOf(const platform::ObjectRef& ref) {
        platform::SceneObject* o = ref.Get();
        if (auto* t = o ? o->GetComponent<platform::UiText>() : nullptr) return t->Text;
        if (auto* b = o ? o->GetComponent<platform::UiButton>() : nullptr) return b->Label;
        return "";
    }

    std::string root = (std::filesystem::path(::testing::TempDir()) /
                        ("golfview-viewer-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                           .string();
    golfview::testing::RecordingHost host;
    Viewer viewer;
    platform::Engine::Scope scope;
};

TEST_F(CourseViewerTest, BuildsHoleOneWithItsLabelsAndStandsTheCameraOverTheTerrain) {
    WriteCourse("parkland", 2);
    Open("parkland");
    ASSERT_TRUE(WaitBuilt());
    EXPECT_EQ(View().HoleNumber(), 1);
    EXPECT_EQ(TextOf(View().HoleNoLabel), "1");
    EXPECT_EQ(TextOf(View().ElevationIntervalLabel), "10 m");
    EXPECT_EQ(TextOf(View().MessageLabel).rfind("Path : " + root + "/parkland Count : ", 0), 0u);
    // Front and back of the green, then a label per bunker part, all in metres.
    const auto labels = View().LabelTexts();
    ASSERT_GE(labels.size(), 3u);
    for (const std::string& text : labels) EXPECT_EQ(text.back(), 'm') << text;
    EXPECT_LT(std::stoi(labels[0]), std::stoi(labels[1]));
    // The fly path runs from the tee to the green, over the hole terrain.
    const auto& path = View().FlyPath();
    ASSERT_GT(path.size(), 10u);
    EXPECT_LT(glm::distance(Vector2(path.front().x, path.front().z), Vector2(path[1].x, path[1].z)),
              20.5f);
    platform::Terrain* hole = View().HoleTerrain.Get()->GetComponent<platform::Terrain>();
    const Vector3 corner = hole->Owner().GetTransform().Position();
    const Vector3 mid = path[path.size() / 2];
    EXPECT_GT(mid.x, corner.x);
    EXPECT_LT(mid.x, corner.x + hole->Data->Size.x);
    EXPECT_GT(mid.z, corner.z);
    EXPECT_LT(mid.z, corner.z + hole->Data->Size.z);
    // The layer parents are gone once painted.
    Frames(1);
    EXPECT_EQ(viewer.GetEngine().Find("RT1Parent"), nullptr);
    EXPECT_EQ(viewer.GetEngine().Find("RT2Parent"), nullptr);
}

}  // namespace
}  // namespace golfview
