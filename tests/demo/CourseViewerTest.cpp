/*
 * Runs the demo scenes frame by frame against generated course folders and reads back what the
 * viewer shows. A test writes a course under its own temporary root, installs the scenes, ticks
 * until the loader singleton reports a built hole, then calls the button handlers directly and
 * checks labels, terrain and hole number. Folder contents must be in place before the scenes are
 * installed, and a test has to wait for one build to finish before it clicks again, because clicks
 * made during a build are dropped. The harness tests at the end follow the host callbacks instead,
 * through the recording host.
 */
#include "demo/CourseGenerator.h"
#include "demo/CourseTerrainLoader1.h"
#include "demo/DemoApp.h"
#include "demo/DemoControllers.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/engine/Terrain.h"
#include "platform/ui/Ui.h"
#include "support/RecordingHost.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace golfview {
namespace {

using platform::Vector2;
using platform::Vector3;

// The standalone viewer's scenes in a viewer without a window, over make-course courses.
class CourseViewerTest : public ::testing::Test {
protected:
    // The initialisers follow the declaration order of the members: the viewer takes the address
    // of host, and the scope takes the viewer's engine. Moving either above what it depends on
    // would use an object before it is constructed.
    CourseViewerTest() : viewer({}, &host), scope(viewer.GetEngine()) {}
    // Runs before the members are destroyed, so the viewer still exists while its folder is
    // removed. A root that was never created is no error for remove_all.
    void TearDown() override { std::filesystem::remove_all(root); }

    void WriteCourse(const std::string& name, int holes) {
        demo::CourseOptions options;
        options.Holes = holes;
        options.ElevationPoints = 3000;
        options.Seed = 5;
        options.PointLayer = true;
        demo::WriteCourse((std::filesystem::path(root) / name).string(), options);
    }
    // With no course the config's Course stays empty and the menu scene comes up; with one, its
    // full path under root is used and the viewer opens straight on it. The two frames let the
    // scene load before a test looks at it.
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
        // The instance is looked up again after each frame, since it may not exist yet when the
        // wait starts. If the built flag is already up, this returns without running a frame, so
        // waiting after a click only means something if the click itself lowered the flag. 600
        // frames of 1/60 s make the ten seconds, in simulated time.
        CourseTerrainLoader1* v = CourseTerrainLoader1::Instance();
        for (int i = 0; i < 600 && (v == nullptr || !v->CourseTerrainCreated()); ++i) {
            Frames(1);
            v = CourseTerrainLoader1::Instance();
        }
        return v != nullptr && v->CourseTerrainCreated();
    }
    // Needs a loaded course scene: Instance() is null once the viewer has been closed, as the menu
    // test checks.
    CourseTerrainLoader1& View() { return *CourseTerrainLoader1::Instance(); }
    std::string TextOf(const platform::ObjectRef& ref) {
        // Accepts an empty reference. A text component wins over a button's label, and an object
        // with neither gives an empty string, which fails a comparison instead of crashing the
        // test.
        platform::SceneObject* o = ref.Get();
        if (auto* t = o ? o->GetComponent<platform::UiText>() : nullptr) return t->Text;
        if (auto* b = o ? o->GetComponent<platform::UiButton>() : nullptr) return b->Label;
        return "";
    }

    // The process id and the test name keep tests that run in parallel out of each other's
    // folders.
    std::string root = (std::filesystem::path(::testing::TempDir()) /
                        ("golfview-viewer-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                           .string();
    // Keep this order: members are destroyed in reverse, so the scope ends first, then the viewer,
    // and the host that the viewer points to goes last.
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
    // rfind with position 0 can match only at the start, so this is a prefix check. The file count
    // that follows is left open.
    EXPECT_EQ(TextOf(View().MessageLabel).rfind("Path : " + root + "/parkland Count : ", 0), 0u);
    // Front and back of the green, then a label per bunker part, all in metres.
    const auto labels = View().LabelTexts();
    ASSERT_GE(labels.size(), 3u);
    for (const std::string& text : labels) EXPECT_EQ(text.back(), 'm') << text;
    // stoi stops at the unit, so "120 m" would read as 120. The front of the green has to be
    // nearer than its back.
    EXPECT_LT(std::stoi(labels[0]), std::stoi(labels[1]));
    // The fly path runs from the tee to the green, over the hole terrain.
    const auto& path = View().FlyPath();
    ASSERT_GT(path.size(), 10u);
    // Compares x and z only, so a steep first step does not count as a longer one. The half metre
    // above 20 leaves room for rounding.
    EXPECT_LT(glm::distance(Vector2(path.front().x, path.front().z), Vector2(path[1].x, path[1].z)),
              20.5f);
    platform::Terrain* hole = View().HoleTerrain.Get()->GetComponent<platform::Terrain>();
    const Vector3 corner = hole->Owner().GetTransform().Position();
    const Vector3 mid = path[path.size() / 2];
    // The terrain's position is its low corner and Size its extent, so the middle of the path has
    // to fall strictly between corner and corner + Size on both ground axes.
    EXPECT_GT(mid.x, corner.x);
    EXPECT_LT(mid.x, corner.x + hole->Data->Size.x);
    EXPECT_GT(mid.z, corner.z);
    EXPECT_LT(mid.z, corner.z + hole->Data->Size.z);
    // The layer parents are gone once painted.
    Frames(1);
    EXPECT_EQ(viewer.GetEngine().Find("RT1Parent"), nullptr);
    EXPECT_EQ(viewer.GetEngine().Find("RT2Parent"), nullptr);
}

TEST_F(CourseViewerTest, ControlsKeepToTheirRangesAndIgnoreClicksWhileBuilding) {
    WriteCourse("parkland", 2);
    Open("parkland");
    ASSERT_TRUE(WaitBuilt());
    View().PrevHoleButtonClick();  // on hole 1: nothing
    EXPECT_TRUE(View().CourseTerrainCreated());
    EXPECT_EQ(View().HoleNumber(), 1);

    View().ElevationMinusButtonClick();  // on the first step: nothing
    EXPECT_EQ(TextOf(View().ElevationIntervalLabel), "10 m");
    View().ElevationPlusButtonClick();
    EXPECT_EQ(TextOf(View().ElevationIntervalLabel), "20 m");
    EXPECT_EQ(View().SmoothingStepFactor, 2);
    // The step change starts a rebuild. Without this wait the next click would be ignored for
    // being made during a build, and the last-step check would prove nothing.
    ASSERT_TRUE(WaitBuilt());
    View().ElevationPlusButtonClick();  // on the last step: nothing
    EXPECT_TRUE(View().CourseTerrainCreated());
    EXPECT_EQ(View().SmoothingValIndex(), 1);

    // A second click during the build is ignored.
    View().NextHoleButtonClick();
    // No frame runs between the two clicks, so the first must block the second at once. If both
    // counted, the course's two holes would still stop at 2, but the build state would differ.
    View().NextHoleButtonClick();
    EXPECT_EQ(View().HoleNumber(), 2);
    ASSERT_TRUE(WaitBuilt());
    EXPECT_EQ(TextOf(View().HoleNoLabel), "2");
    View().PrevHoleButtonClick();
    EXPECT_EQ(View().HoleNumber(), 1);
}

TEST_F(CourseViewerTest, AHoleThatCannotBeBuiltCanStillBeLeftAndNextOnTheEighteenthDoesNothing) {
    WriteCourse("parkland", 18);
    Open("parkland");
    ASSERT_TRUE(WaitBuilt());
    // Every third hole is a par 3 without a fairway: it is not built, the other controls stay
    // off, and the hole buttons move on.
    for (int hole = 2; hole <= 18; ++hole) {
        // Holes 3, 6, 9, 12, 15 and 18 take the unbuilt branch. Leaving each of them with the next
        // click shows that the hole buttons work without a built hole.
        View().NextHoleButtonClick();
        ASSERT_EQ(View().HoleNumber(), hole);
        if (hole % 3 == 0) {
            // A fixed number of frames, because WaitBuilt would spend all its 600 on a hole that
            // never gets built.
            Frames(10);
            EXPECT_FALSE(View().CourseTerrainCreated());
            EXPECT_EQ(TextOf(View().MessageLabel),
                      fmt::format("Hole {} cannot be built: it has no fairway", hole));
            View().ElevationPlusButtonClick();
            // The index is still 0 because the elevation control ignores clicks while no hole is
            // built.
            EXPECT_EQ(View().SmoothingValIndex(), 0);
        } else {
            ASSERT_TRUE(WaitBuilt()) << hole;
        }
    }
    EXPECT_EQ(TextOf(View().HoleNoLabel), "18");
    View().NextHoleButtonClick();  // on 18: nothing
    EXPECT_EQ(View().HoleNumber(), 18);
    // Hole 18 is itself one of the unbuilt holes, so this also checks stepping back from one. Hole
    // 17 has a fairway and builds.
    View().PrevHoleButtonClick();
    EXPECT_EQ(View().HoleNumber(), 17);
    EXPECT_TRUE(WaitBuilt());
}

TEST_F(CourseViewerTest, HeightSourceAndElevationTogglesShowTheirState) {
    WriteCourse("parkland", 2);
    Open("parkland");
    ASSERT_TRUE(WaitBuilt());
    // Both pointers are kept across the rebuild below: switching the source shows and hides these
    // same objects.
    platform::SceneObject* course = View().CourseTerrain.Get();
    platform::SceneObject* plane = View().OuterPlane.Get();
    EXPECT_TRUE(course->ActiveSelf());
    EXPECT_FALSE(plane->ActiveSelf());
    EXPECT_EQ(TextOf(View().SourceToggleText), "COURSE");

    // The label changes with the click itself, while the two objects are checked only after the
    // rebuild.
    View().HeightSourceToggleClick();
    EXPECT_EQ(TextOf(View().SourceToggleText), "HOLE");
    ASSERT_TRUE(WaitBuilt());
    EXPECT_FALSE(course->ActiveSelf());
    EXPECT_TRUE(plane->ActiveSelf());

    EXPECT_EQ(TextOf(View().ElevationToggleText), "WITH ELEVATION");
    View().HandleElevationToggleClick();
    EXPECT_EQ(TextOf(View().ElevationToggleText), "WITHOUT ELEVATION");
    ASSERT_TRUE(WaitBuilt());
    // Without elevation the hole terrain is a flat slab.
    const auto& heights =
        View().HoleTerrain.Get()->GetComponent<platform::Terrain>()->Data->Heights();
    // Lowest equal to highest means every sample is the same. The level itself is not checked.
    EXPECT_EQ(*std::min_element(heights.begin(), heights.end()),
              *std::max_element(heights.begin(), heights.end()));
}

TEST_F(CourseViewerTest, MarshVegetationIsTheSandLayer) {
    WriteCourse("parkland", 2);
    const std::filesystem::path folder = std::filesystem::path(root) / "parkland";
    // A shapefile layer is three files with one base name, so the copy needs all of them.
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        std::filesystem::copy_file(folder / (std::string("bunker") + ext),
                                   folder / (std::string("marshvegetation") + ext));
    }
    Open("parkland");
    ASSERT_TRUE(WaitBuilt());
    std::vector<std::string> names;
    for (const auto& file : View().ShapeFiles()) names.push_back(file->Name);
    // Both checks are needed: the layer must appear under the new name and must not also remain
    // under its file name.
    EXPECT_NE(std::find(names.begin(), names.end(), "sand"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "marshvegetation"), names.end());
}

TEST_F(CourseViewerTest, AFolderWithoutShapefilesBuildsNothingAndKeepsTheControlsOff) {
    std::filesystem::create_directories(std::filesystem::path(root) / "links");
    std::ofstream(std::filesystem::path(root) / "links" / "readme.txt") << "no shapes";
    Open("links");
    Frames(30);
    // The count is 1 for readme.txt, so it covers files that are not shapefiles.
    EXPECT_EQ(TextOf(View().MessageLabel), "Path : " + root + "/links Count : 1");
    EXPECT_FALSE(View().CourseTerrainCreated());
    // Unlike a hole that cannot be built, a folder without shapes leaves even the hole buttons
    // off.
    View().NextHoleButtonClick();
    EXPECT_EQ(View().HoleNumber(), 1);
}

TEST_F(CourseViewerTest, AHoleWithoutAGreenIsNotBuilt) {
    WriteCourse("parkland", 2);
    const std::filesystem::path folder = std::filesystem::path(root) / "parkland";
    for (const char* ext : {".shp", ".shx", ".dbf"})
        std::filesystem::remove(folder / (std::string("green") + ext));
    Open("parkland");
    // One simulated second, after which the message has to name the missing layer.
    Frames(60);
    EXPECT_FALSE(View().CourseTerrainCreated());
    EXPECT_EQ(TextOf(View().MessageLabel), "Hole 1 cannot be built: it has no green");
}

TEST_F(CourseViewerTest, TheMenuOpensDemoCoursesByNameAndTheCloseButtonComesBack) {
    WriteCourse("links", 2);
    Open();
    platform::Engine& engine = viewer.GetEngine();
    ASSERT_NE(engine.GetScene(demo::kMenuScene), nullptr);
    auto* menu = engine.Find("MenuSceneController")->GetComponent<MenuSceneController>();
    // An unknown name must leave the menu loaded. The frames after it give a wrong scene change
    // time to show.
    menu->LoadCourseButtonClick("bogus");
    Frames(2);
    EXPECT_NE(engine.GetScene(demo::kMenuScene), nullptr);
    // The folder on disk is "links": the name is matched whatever its case.
    menu->LoadCourseButtonClick("LINKS");
    Frames(2);
    EXPECT_EQ(engine.GetScene(demo::kMenuScene), nullptr);
    ASSERT_NE(engine.GetScene(demo::kFirstCourseScene + 1), nullptr);
    EXPECT_EQ(engine.GetScene(demo::kFirstCourseScene + 1)->Name(), "Links");
    ASSERT_TRUE(WaitBuilt());
    View().CloseButtonClick();
    Frames(2);
    EXPECT_NE(engine.GetScene(demo::kMenuScene), nullptr);
    // Closing must also clear the singleton, or a later WaitBuilt could see the old view.
    EXPECT_EQ(CourseTerrainLoader1::Instance(), nullptr);
}

TEST(HarnessTest, TheSceneIndexTableOfItsFourCourses) {
    // Names match exactly here: "Parkland" with a capital falls back to 1, as the empty name does,
    // and "desert" shares that index.
    const std::pair<const char*, int> cases[] = {{"parkland", 2}, {"links", 3},  {"heathland", 4},
                                                 {"lakeside", 5}, {"desert", 1}, {"Parkland", 1},
                                                 {"", 1}};
    for (const auto& [folder, index] : cases) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(Hole3DViewControllerTester::SceneIndexFor(folder), index);
    }
}

TEST_F(CourseViewerTest, TheHarnessLoadsThroughTheEntryObjectAndItsPreferencesOnlyGrow) {
    demo::CourseOptions options;
    options.Holes = 3;
    options.ElevationPoints = 2000;
    demo::WriteCourse((std::filesystem::path(root) / "links").string(), options);
    Open();
    platform::Engine& engine = viewer.GetEngine();
    engine.LoadSceneSingle("Harness");
    Frames(2);
    auto* tester =
        engine.Find("Hole3DViewControllerTester")->GetComponent<Hole3DViewControllerTester>();
    platform::SceneObject* loadButton = engine.Find("Load");
    ASSERT_NE(loadButton, nullptr);
    tester->LoadCourse("links");
    EXPECT_FALSE(loadButton->ActiveSelf());  // the test controls hide
    EXPECT_EQ(*tester->Preferences.FilesPath, root + "/links");
    EXPECT_TRUE(tester->Preferences.LayupPlanningEnabled);
    // The loop ends at the first callback or after 600 frames. The assertion below it tells the
    // two apart before front() is read.
    for (int i = 0; i < 600 && host.Calls.empty(); ++i) Frames(1);
    ASSERT_FALSE(host.Calls.empty());
    EXPECT_EQ(host.Calls.front(), "orbelHoleLoaded()");
    // Scene 3 is the index the table above gives for "links".
    EXPECT_TRUE(engine.IsSceneLoaded(3));
    tester->ShowHole();
    EXPECT_EQ(tester->Preferences.HoleNumber, 2);
    for (int i = 0; i < 600 && host.Calls.size() < 2; ++i) Frames(1);
    // Showing another hole must add exactly one callback to the one from loading.
    ASSERT_EQ(host.Calls.size(), 2u);
    tester->Unload(tester->LoadedSceneIndex());
    Frames(3);
    EXPECT_EQ(host.Calls.back(), "orbelHoleUnloaded()");
}

}  // namespace
}  // namespace golfview
