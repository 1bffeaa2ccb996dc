/*
 * Sends JSON messages to the controller inside a real Viewer and checks both ends: the calls that
 * reach a recording host, and the CourseTerrainLoader that lives in the hole view scene. Loading
 * and unloading start at the call but finish in routines that run with the frames, so what holds
 * before `Frames` and what holds after it are separate checks. The controller and the loader
 * normally share one preferences record, which lets a later message reach the loaded view without
 * being passed on. Several tests therefore compare the pointers as well as the values.
 */
#include "host/Hole3DViewController.h"

#include "holeview/CourseTerrainLoader.h"
#include "host/Viewer.h"
#include "platform/io/Json.h"
#include "support/RecordingHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace golfview {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The starting point that later tests compare with: course "/courses/a", key "k", hole 3. No hole
// finishes loading from it in these tests, so `orbelHoleLoaded` appears only where a test calls
// the handler itself.
constexpr const char* kCourse =
    R"({"FilesPath": "/courses/a", "EncryptedKey": "k", "EncryptedIV": "iv",
    "HoleNumber": 3, "DistanceUnit": 1, "GPSEnabled": true, "PinLatitude": 1.5, "PinLongitude": 2.5})";

class ControllerTest : public ::testing::Test {
protected:
    ControllerTest()
        : viewer({}, &host), scope(viewer.GetEngine()), log(viewer.GetEngine().GetLog()) {}

    Hole3DViewController& Controller() { return viewer.Controller(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) viewer.Tick(1.0 / 60.0);
    }
    // Counts the loaded scenes that have the hole view's build index; each comparison adds 0 or 1.
    // More than one would mean that a load stacked a second copy on the first. The cast only lets
    // this const method reach the engine, and nothing is changed through it.
    std::size_t HoleViewCopies() const {
        std::size_t n = 0;
        for (auto* scene : const_cast<Viewer&>(viewer).GetEngine().LoadedScenes()) {
            n += scene->BuildIndex() == Hole3DViewController::kHoleViewSceneIndex;
        }
        return n;
    }

    // The order of these members matters. The viewer is given the host's address, and the scope
    // and the log capture are taken from the viewer's engine, so each must be built after what it
    // uses and is destroyed before it.
    testing::RecordingHost host;
    Viewer viewer;
    platform::Engine::Scope scope;
    platform::LogCapture log;
};

// `SceneLoaded` turns true at the call, while the loader exists only after the next frame. By then
// it must hold the controller's own record, not an equal copy, and have both handlers attached.
TEST_F(ControllerTest, LoadBringsUpTheHoleViewWithTheSharedRecord) {
    Controller().Load3DView(kCourse);
    EXPECT_TRUE(Controller().SceneLoaded());  // from the moment the load starts
    EXPECT_EQ(CourseTerrainLoader::Instance(), nullptr);
    Frames(1);
    CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->Preferences, Controller().Preferences());
    EXPECT_EQ(loader->HoleNumber(), 3);
    EXPECT_EQ(loader->HoleNoLabelText(), "3");
    ASSERT_TRUE(loader->HoleLoadCompleted);
    ASSERT_TRUE(loader->HoleSettingsChangeCompleted);

    // Calling the handlers by hand tests the way from the loader through the controller to the
    // host without building a hole.
    loader->HoleLoadCompleted();
    loader->HoleSettingsChangeCompleted();
    EXPECT_THAT(host.Calls, ElementsAre("orbelHoleLoaded()", "orbelSettingsChanged()"));
    EXPECT_EQ(host.LastClass, "com.corvasta.golf.orbelcallback.OrbelPlayerCallback");
}

// Each message copies only its own fields. `UpdateSettings` takes the unit but neither hole nor
// path, and `ShowHole` takes the hole and the GPS flag but not the key. Neither brings up a scene,
// however many frames pass.
TEST_F(ControllerTest, MessagesBeforeAnyLoadOnlyFillAFreshRecord) {
    Controller().UpdateSettings(R"({"HoleNumber": 8, "DistanceUnit": 2, "FilesPath": "/x"})");
    ASSERT_TRUE(Controller().Preferences());
    EXPECT_EQ(Controller().Preferences()->HoleNumber, 0);  // a settings update leaves the hole
    EXPECT_EQ(Controller().Preferences()->DistanceUnit, DistanceUnitType::Meter);
    EXPECT_FALSE(Controller().Preferences()->FilesPath.has_value());

    Controller().ShowHole(R"({"HoleNumber": 8, "GPSEnabled": true, "EncryptedKey": "x"})");
    EXPECT_EQ(Controller().Preferences()->HoleNumber, 8);
    EXPECT_TRUE(Controller().Preferences()->GPSEnabled);
    EXPECT_FALSE(Controller().Preferences()->EncryptedKey.has_value());
    Frames(3);
    EXPECT_FALSE(Controller().SceneLoaded());
    EXPECT_EQ(HoleViewCopies(), 0u);
    EXPECT_THAT(host.Calls, IsEmpty());
}

// The text "null" is valid JSON for no record at all. The two updating messages then leave the
// current record alone, whereas a load replaces it with null and starts nothing.
TEST_F(ControllerTest, NullTexts) {
    Controller().ShowHole(R"({"HoleNumber": 4})");
    // A second owner of the record, so the check below can tell the same record from a new one
    // with equal values.
    auto before = Controller().Preferences();
    Controller().ShowHole("null");
    Controller().UpdateSettings("null");
    EXPECT_EQ(Controller().Preferences(), before);
    EXPECT_EQ(before->HoleNumber, 4);

    Controller().Load3DView("null");
    EXPECT_EQ(Controller().Preferences(), nullptr);
    EXPECT_FALSE(Controller().SceneLoaded());
    Frames(2);
    EXPECT_EQ(HoleViewCopies(), 0u);
}

// The message offers a value for every field, but the path and the key belong to the loaded course
// and must stay "/courses/a" and "k". Hole, unit, flags and pin position are taken over.
TEST_F(ControllerTest, ShowHoleKeepsTheLoadedCourse) {
    Controller().Load3DView(kCourse);
    Frames(1);
    auto shared = Controller().Preferences();
    Controller().ShowHole(R"({"FilesPath": "/courses/b", "HoleNumber": 5, "DistanceUnit": 2,
        "AutoZoomEnabled": true, "LayupPlanningEnabled": true, "GPSEnabled": false,
        "PinLatitude": 9.0, "PinLongitude": 8.0, "EncryptedKey": "other"})");
    EXPECT_EQ(Controller().Preferences(), shared);  // changed in place
    EXPECT_EQ(shared->FilesPath, "/courses/a");
    EXPECT_EQ(shared->EncryptedKey, "k");
    EXPECT_EQ(shared->HoleNumber, 5);
    EXPECT_EQ(shared->DistanceUnit, DistanceUnitType::Meter);
    EXPECT_TRUE(shared->AutoZoomEnabled);
    EXPECT_TRUE(shared->LayupPlanningEnabled);
    EXPECT_FALSE(shared->GPSEnabled);
    EXPECT_DOUBLE_EQ(shared->PinLatitude, 9.0);
    EXPECT_DOUBLE_EQ(shared->PinLongitude, 8.0);
    // The loader sees the new hole because it still points to this same record.
    EXPECT_EQ(CourseTerrainLoader::Instance()->Preferences, shared);
}

TEST_F(ControllerTest, InvalidJsonLeavesThePreferencesAsTheyWere) {
    Controller().Load3DView(kCourse);
    Frames(1);
    auto shared = Controller().Preferences();
    // Copied by value: `shared` points to the very record under test, so comparing it with itself
    // would hide a half-applied message.
    const ViewPreferences copy = *shared;
    EXPECT_THROW(Controller().ShowHole(R"({"HoleNumber": )"), platform::JsonError);
    EXPECT_THROW(Controller().UpdateSettings(R"({"GPSEnabled": "yes"})"), platform::JsonError);
    EXPECT_THROW(Controller().Load3DView("not json"), platform::JsonError);
    EXPECT_EQ(Controller().Preferences(), shared);
    EXPECT_EQ(*shared, copy);
    // A load with unreadable text throws before it touches the view, so the one already loaded
    // stays.
    EXPECT_EQ(HoleViewCopies(), 1u);
}

// A load while the view is up reuses it: the scene count stays at 1 and the loader is the same
// object, now holding the new course's record.
TEST_F(ControllerTest, SecondLoadWhileLoadedReattachesAndReloads) {
    Controller().Load3DView(kCourse);
    Frames(1);
    CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    // Cleared so that finding it set again at the end proves that the second load attached it.
    loader->HoleLoadCompleted = nullptr;
    Controller().Load3DView(R"({"FilesPath": "/courses/b", "HoleNumber": 11})");
    Frames(2);
    EXPECT_EQ(HoleViewCopies(), 1u);
    EXPECT_EQ(CourseTerrainLoader::Instance(), loader);
    EXPECT_EQ(loader->Preferences->FilesPath, "/courses/b");
    EXPECT_EQ(loader->HoleNumber(), 11);
    ASSERT_TRUE(loader->HoleLoadCompleted);
}

// No frame runs between the two calls, so the second comes while the first scene load is still
// under way. The controller's record is replaced at the call itself, before any routine goes on.
TEST_F(ControllerTest, SecondLoadWhileLoadingStartsNoSecondSceneLoad) {
    Controller().Load3DView(kCourse);
    Controller().Load3DView(R"({"FilesPath": "/courses/b", "HoleNumber": 2})");
    EXPECT_EQ(Controller().Preferences()->FilesPath, "/courses/b");
    Frames(3);
    EXPECT_EQ(HoleViewCopies(), 1u);
    // Only the first routine found the controller; the second went on at once and did nothing.
    EXPECT_EQ(CourseTerrainLoader::Instance()->Preferences->FilesPath, "/courses/a");
}

// `SceneLoaded` turns false at the call, but the loader stays until the next frame. The host hears
// of the unload only then, so when its callback comes the scene is really gone.
TEST_F(ControllerTest, UnloadIsAnsweredOnceTheSceneIsGone) {
    Controller().Load3DView(kCourse);
    Frames(2);
    Controller().Unload3DView();
    EXPECT_FALSE(Controller().SceneLoaded());
    EXPECT_NE(CourseTerrainLoader::Instance(), nullptr);
    EXPECT_THAT(host.Calls, IsEmpty());
    Frames(1);
    EXPECT_EQ(CourseTerrainLoader::Instance(), nullptr);
    EXPECT_THAT(host.Calls, ElementsAre("orbelHoleUnloaded()"));
    // The preferences survive the unload; later messages only update them.
    ASSERT_TRUE(Controller().Preferences());
    // With the view gone this changes the record only; the host's list stays at the one unload
    // answer.
    Controller().ShowHole(R"({"HoleNumber": 6})");
    EXPECT_EQ(Controller().Preferences()->HoleNumber, 6);
    Frames(2);
    EXPECT_THAT(host.Calls, ElementsAre("orbelHoleUnloaded()"));
}

// The unload clears `SceneLoaded` at once, so the load that follows in the same frame starts a new
// scene load instead of reusing the view on its way out. Two frames later the old scene has been
// answered for and one new copy holds "/courses/c".
TEST_F(ControllerTest, UnloadFollowedAtOnceByLoadLoadsAgain) {
    Controller().Load3DView(kCourse);
    Frames(1);
    Controller().Unload3DView();
    Controller().Load3DView(R"({"FilesPath": "/courses/c", "HoleNumber": 1})");
    EXPECT_TRUE(Controller().SceneLoaded());
    Frames(2);
    EXPECT_THAT(host.Calls, ElementsAre("orbelHoleUnloaded()"));
    EXPECT_EQ(HoleViewCopies(), 1u);
    ASSERT_NE(CourseTerrainLoader::Instance(), nullptr);
    EXPECT_EQ(CourseTerrainLoader::Instance()->Preferences->FilesPath, "/courses/c");
}

// The unload comes before the load has had a single frame. It still has to win and be answered
// once, and the routine count of 0 shows that neither side is left waiting for the other.
TEST_F(ControllerTest, UnloadDuringTheLoadEndsUnloaded) {
    Controller().Load3DView(kCourse);
    Controller().Unload3DView();
    Frames(4);
    EXPECT_EQ(HoleViewCopies(), 0u);
    EXPECT_EQ(CourseTerrainLoader::Instance(), nullptr);
    EXPECT_THAT(host.Calls, ElementsAre("orbelHoleUnloaded()"));
    EXPECT_EQ(viewer.GetEngine().RoutineCount(), 0u);
}

// The call does not throw; the error is only logged, and the host gets no unload answer.
TEST_F(ControllerTest, UnloadWithoutALoadedSceneIsLogged) {
    Controller().Unload3DView();
    Frames(2);
    EXPECT_THAT(log.Lines(), ElementsAre("Error on Unload3DView : Scene to unload is invalid"));
    EXPECT_THAT(host.Calls, IsEmpty());
    EXPECT_FALSE(Controller().SceneLoaded());
}

// The handler takes longitude first and the host is told latitude first. With -122.25 and 37.5 a
// missed swap shows at once, as no latitude goes below -90.
TEST_F(ControllerTest, MarkerPlacedReportsLatitudeThenLongitude) {
    Controller().OnMarkerPlaced(-122.25, 37.5);
    EXPECT_THAT(host.Calls, ElementsAre("orbelLayupPlanned(37.500000, -122.250000)"));
}

// Three host calls fail here: the hole loaded, the marker, and the unload's answer. The load
// itself makes none, hence 3 lines. The unload's call is made from a routine, so its exception
// must be caught there as well.
TEST_F(ControllerTest, FailingHostCallsAreLoggedAndSurvived) {
    host.FailWith = "java.lang.ClassNotFoundException: OrbelPlayerCallback";
    Controller().OnHoleLoadComplete();
    Controller().OnMarkerPlaced(1.0, 2.0);
    Controller().Load3DView(kCourse);
    Frames(1);
    Controller().Unload3DView();
    Frames(1);
    ASSERT_EQ(log.Lines().size(), 3u);
    for (const auto& line : log.Lines()) {
        // A logged exception reads as its type name, a colon and its message.
        EXPECT_EQ(line,
                  "std::runtime_error: java.lang.ClassNotFoundException: OrbelPlayerCallback");
    }
    // Once the host answers again, calls get through, so the earlier failures have left the
    // controller working.
    host.FailWith.reset();
    Controller().OnHoleSettingsChangeComplete();
    EXPECT_THAT(host.Calls, ElementsAre("orbelSettingsChanged()"));
}

// Five frames bring up the view but no hole. The new unit still reaches the loader through the
// shared record, and `orbelSettingsChanged` is not sent.
TEST_F(ControllerTest, SettingsBeforeTheFirstHoleAreStoredWithoutACallback) {
    Controller().Load3DView(kCourse);
    Frames(5);
    Controller().UpdateSettings(R"({"DistanceUnit": 2})");
    Frames(2);
    EXPECT_EQ(CourseTerrainLoader::Instance()->Preferences->DistanceUnit, DistanceUnitType::Meter);
    EXPECT_THAT(host.Calls, IsEmpty());
}

TEST_F(ControllerTest, TestUIAndCloseButton) {
    platform::SceneObject& entry = *viewer.GetEngine().Find("Hole3DViewController");
    platform::SceneObject& button = entry.CreateChild("LoadButton");
    Controller().SetTestUIItems({&button});
    // Hidden first, so that the active button further down can only be the work of the close
    // click.
    Controller().ShowTestUI(false);
    EXPECT_FALSE(button.ActiveSelf());

    Controller().Load3DView(kCourse);
    Frames(1);
    // One click does two things: the test items show again at once, and an unload starts that is
    // answered a frame later.
    CourseTerrainLoader::Instance()->CloseButtonClick(1);
    EXPECT_TRUE(button.ActiveSelf());
    Frames(1);
    EXPECT_THAT(host.Calls, ElementsAre("orbelHoleUnloaded()"));

    // The controller still lists the button after this, and the frame lets the destruction take
    // effect before the list is used again.
    viewer.GetEngine().Destroy(button);
    Frames(1);
    Controller().ShowTestUI(true);  // a destroyed item is passed over
}

TEST_F(ControllerTest, LoadingViewIsShownWhileACourseLoads) {
    Controller().Load3DView(kCourse);
    Frames(1);
    platform::SceneObject* view = CourseTerrainLoader::Instance()->LoadingView.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->ActiveSelf());
}

// An unknown object and an unknown method give different results. "Nobody" is paired with a method
// that does exist, so the object's name alone decides.
TEST_F(ControllerTest, MessagesArriveByObjectAndMethodName) {
    EXPECT_EQ(viewer.SendMessage("Hole3DViewController", "ShowHole", R"({"HoleNumber": 2})"),
              Viewer::MessageResult::Delivered);
    EXPECT_EQ(Controller().Preferences()->HoleNumber, 2);
    EXPECT_EQ(viewer.SendMessage("Hole3DViewController", "Explode", ""),
              Viewer::MessageResult::NoSuchMethod);
    EXPECT_EQ(viewer.SendMessage("Nobody", "ShowHole", "{}"), Viewer::MessageResult::NoSuchObject);
}

// The full-detail choice is made when a viewer is made: the environment then, or the config.
TEST(ViewerTest, TerrainDetailIsChosenWhenTheViewerIsMade) {
    // Full detail is expected if the config asks for it or the variable is "off". Unset, empty and
    // "on" leave the choice to the config, so "on" with a true config still gives full detail.
    struct Case {
        const char* environment;  // null: unset
        bool config;
        bool full;
    };
    for (const Case c :
         {Case{nullptr, false, false}, Case{"off", false, true}, Case{"on", false, false},
          Case{"", false, false}, Case{nullptr, true, true}, Case{"on", true, true}}) {
        if (c.environment) {
            ::setenv("GOLFVIEW_TERRAIN_LOD", c.environment, 1);
        } else {
            ::unsetenv("GOLFVIEW_TERRAIN_LOD");
        }
        ViewerConfig config;
        config.TerrainFullDetail = c.config;
        Viewer viewer(std::move(config), nullptr);
        // Changing the environment later changes nothing.
        ::setenv("GOLFVIEW_TERRAIN_LOD", c.full ? "on" : "off", 1);
        viewer.Tick(1.0 / 60.0);
        EXPECT_EQ(viewer.GetEngine().TerrainFullDetail, c.full)
            << (c.environment ? c.environment : "unset") << " " << c.config;
        // The config read back holds the outcome, not what was passed in: in the row with "off" it
        // goes in false and comes back true.
        EXPECT_EQ(viewer.Config().TerrainFullDetail, c.full);
    }
    ::unsetenv("GOLFVIEW_TERRAIN_LOD");
}

}  // namespace
}  // namespace golfview
