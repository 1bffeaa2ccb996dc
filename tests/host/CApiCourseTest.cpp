// The C API on real courses: what a failed load tells the host, what gv_hole_info answers, where
// touches land, and what a host may do from inside a callback.
#include "golfview/golfview.h"
#include "support/Fixtures.h"
#include "support/StressCourses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace golfview {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What the host heard, in order, and what it does when it hears a callback.
struct Host {
    // Holds each callback as a short word, or "failed: " and the reason. A test that starts
    // another viewer assigns a fresh Host to the same variable, whose address every config hands
    // over as user_data; the old viewer must be gone by then.
    std::vector<std::string> calls;
    std::vector<std::string> log;
    double layupLatitude = 0.0;
    std::function<void(const std::string& call)> react;
    // Recording comes before reacting, so a reaction can count its own call in calls. Nothing
    // follows react, because react may destroy the viewer or send it another message from in here.
    void Heard(const std::string& call) {
        calls.push_back(call);
        if (react) react(call);
    }
};

// The config points into the caller's key text and at the caller's Host: the text must last at
// least until gv_create has returned, the Host as long as the viewer. Lambdas without captures
// turn into plain C function pointers, so the Host can only come back to them through user_data.
// An empty key goes over as a null pointer.
gv_config ConfigFor(Host& host, const std::string& privateKey = "") {
    gv_config config{};
    config.struct_size = sizeof config;
    config.private_key_xml = privateKey.empty() ? nullptr : privateKey.c_str();
    config.callbacks.user_data = &host;
    config.callbacks.hole_loaded = [](void* u) { static_cast<Host*>(u)->Heard("loaded"); };
    config.callbacks.hole_unloaded = [](void* u) { static_cast<Host*>(u)->Heard("unloaded"); };
    config.callbacks.settings_changed = [](void* u) { static_cast<Host*>(u)->Heard("settings"); };
    config.callbacks.layup_planned = [](void* u, double latitude, double) {
        static_cast<Host*>(u)->layupLatitude = latitude;
        static_cast<Host*>(u)->Heard("layup");
    };
    config.callbacks.load_failed = [](void* u, const char* reason) {
        static_cast<Host*>(u)->Heard(std::string("failed: ") + reason);
    };
    config.callbacks.log = [](void* u, const char* line) {
        static_cast<Host*>(u)->log.emplace_back(line);
    };
    return config;
}

// The JSON form, with its quotes and escapes, serves twice: as a text inside a message and as the
// double-quoted word for a path on a command line.
std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(); }

// Runs the golfview program with `arguments`: what it printed, or none when it failed.
std::optional<std::string> RunCli(const std::string& arguments) {
    // Only standard output is caught. Reading to the end comes before pclose, so the program is
    // not cut off while it still writes; pclose gives the exit status, and anything but 0 counts
    // as a failure whatever was printed.
    std::FILE* pipe = ::popen((std::string(GOLFVIEW_CLI) + " " + arguments).c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    return text;
}

class CApiCourseTest : public ::testing::Test {
protected:
    // The courses are made once and shared by the tests, so a test that damages files works on a
    // copy in a folder of its own under root. Those folder names must differ from test to test,
    // because a plain filesystem copy refuses to overwrite a file. The process number in root
    // keeps test programs that run side by side apart.
    static void SetUpTestSuite() {
        root = (std::filesystem::path(::testing::TempDir()) /
                ("golfview-capi-" + std::to_string(::getpid())))
                   .string();
        courses = new demo::StressCourses(testing::MakeStressCourses(root));
    }
    static void TearDownTestSuite() {
        delete courses;
        std::filesystem::remove_all(root);
    }

    // Leaves a running viewer in the member; the one before must have been destroyed, or its
    // pointer is lost. Loops that make several viewers therefore end each round with the viewer
    // destroyed and the pointer null, which also tells TearDown that there is nothing left to
    // destroy.
    void Create(const std::string& key = "", bool offscreen = false, bool elevationAids = false) {
        gv_config config = ConfigFor(host, key);
        config.draw_offscreen = offscreen ? 1 : 0;
        config.elevation_aids = elevationAids ? 1 : 0;
        ASSERT_EQ(gv_create(&config, &viewer), GV_OK);
    }
    void TearDown() override {
        if (viewer != nullptr) gv_destroy(viewer);
    }
    // Frames until the host has heard `count` calls, at most `limit`.
    void FramesUntil(std::size_t count, int limit = 900) {
        // The count is the total since the Host was fresh, not the number still to come. Running
        // out of frames (900 are 15 seconds of viewer time) is no failure here: the caller's look
        // at the calls finds it. The viewer is looked at before each frame because a callback in
        // the last one may have destroyed it.
        for (int i = 0; i < limit && viewer != nullptr && host.calls.size() < count; ++i)
            ASSERT_EQ(gv_tick(viewer, 1.0 / 60.0), GV_OK);
    }
    // Runs on whatever is heard, so tests use it after the expected calls to let an unwanted one
    // show itself.
    void Frames(int n) {
        for (int i = 0; i < n && viewer != nullptr; ++i)
            ASSERT_EQ(gv_tick(viewer, 1.0 / 60.0), GV_OK);
    }
    // Only writes the preferences' text; nothing is sent. Further members go in the last argument,
    // which must begin with a comma.
    std::string Load(const std::string& folder, int hole, const std::string& more = "") {
        return "{\"FilesPath\": " + Quoted(folder) + ", \"HoleNumber\": " + std::to_string(hole) +
               more + "}";
    }

    static inline std::string root;
    static inline demo::StressCourses* courses = nullptr;
    Host host;
    gv_viewer* viewer = nullptr;
};

// A course that does not load says why, once, and nothing follows; a hole the course lacks says
// so and the hole-loaded answer follows as before.
TEST_F(CApiCourseTest, LoadFailedOnceForEachReason) {
    const std::string elevationBroken = root + "/bad-elevation";
    std::filesystem::copy(courses->Plain, elevationBroken);
    // The JSON breaks off inside its coordinates, so the file is there but cannot be parsed. The
    // temporary stream closes it at the end of the statement, before any load.
    std::ofstream(elevationBroken + "/elevation_data.json") << "{\"coordinates\": [[1, 2, ";
    const std::string wrapped = ", \"EncryptedKey\": " + Quoted(courses->EncryptedKey) +
                                ", \"EncryptedIV\": " + Quoted(courses->EncryptedIV);
    const std::string wrong = ", \"EncryptedKey\": " + Quoted(courses->OtherKey) +
                              ", \"EncryptedIV\": " + Quoted(courses->EncryptedIV);
    struct Case {
        const char* what;
        std::string preferences;
        std::string reason;  // in the one failure heard
    };
    const std::vector<Case> cases = {
        {"a missing folder", Load(root + "/no-such-course", 1), "does not exist"},
        {"an encrypted course without its key", Load(courses->Encrypted, 1), "is encrypted"},
        {"a wrong key", Load(courses->Encrypted, 1, wrong),
         "the private key does not match the one the course was packed for"},
        {"an unreadable elevation file", Load(elevationBroken, 1), "elevation_data.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = Host{};
        Create(courses->PrivateKeyXml);
        ASSERT_EQ(gv_load_3d_view(viewer, c.preferences.c_str()), GV_OK);
        // Four seconds of frames, with no early stop at the first call: a second failure or a late
        // hole_loaded would be caught by the count below.
        Frames(240);
        ASSERT_EQ(host.calls.size(), 1u) << ::testing::PrintToString(host.calls);
        EXPECT_THAT(host.calls[0], HasSubstr("failed: "));
        EXPECT_THAT(host.calls[0], HasSubstr(c.reason));
        gv_destroy(viewer);
        viewer = nullptr;
    }
    host = Host{};
    Create(courses->PrivateKeyXml);
    ASSERT_EQ(gv_load_3d_view(viewer, Load(courses->Encrypted, 2, wrapped).c_str()), GV_OK);
    FramesUntil(1);
    // The viewer shows hole 2 by now, so this is a change of hole within a loaded course: the
    // missing one still ends in "loaded", unlike a course that fails to load.
    ASSERT_EQ(gv_show_hole(viewer, R"({"HoleNumber": 7})"), GV_OK);
    FramesUntil(3);
    EXPECT_THAT(host.calls, ElementsAre("loaded", "failed: The course has no hole 7", "loaded"));
}

// A hole the course (holes 1 to 3) lacks, asked for by either message, or a hole whose outline
// file is empty: one log line names the hole, and the host hears the failure before the answer
// it always gets.
TEST_F(CApiCourseTest, AHoleTheCourseLacksIsLoggedAndReportedBeforeTheAnswer) {
    const std::string emptyOutline = root + "/empty-outline";
    std::filesystem::copy(courses->Plain, emptyOutline);
    // Opening with trunc and writing nothing leaves a file of 0 bytes; the outline's other files
    // stay.
    std::ofstream(emptyOutline + "/h2.shp", std::ios::trunc);
    struct Case {
        std::string folder;
        int hole;
    };
    const std::vector<Case> cases = {
        {courses->Plain, 0}, {courses->Plain, -1}, {courses->Plain, 19},
        {courses->Plain, 4}, {emptyOutline, 2},
    };
    for (const bool showHole : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << (showHole ? "ShowHole " : "Load3DView ") << c.hole
                                              << " of " << c.folder);
            host = Host{};
            Create();
            // ShowHole needs a loaded course, so hole 1 comes first; its "loaded" is taken off the
            // calls and the log is emptied, and both ways then face the same checks: one failure,
            // one answer.
            if (showHole) {
                ASSERT_EQ(gv_load_3d_view(viewer, Load(c.folder, 1).c_str()), GV_OK);
                FramesUntil(1);
                host.log.clear();
                const std::string message = "{\"HoleNumber\": " + std::to_string(c.hole) + "}";
                ASSERT_EQ(gv_show_hole(viewer, message.c_str()), GV_OK);
                FramesUntil(3);
                ASSERT_EQ(host.calls.size(), 3u) << ::testing::PrintToString(host.calls);
                host.calls.erase(host.calls.begin());
            } else {
                ASSERT_EQ(gv_load_3d_view(viewer, Load(c.folder, c.hole).c_str()), GV_OK);
                FramesUntil(2);
            }
            const std::string failure = "The course has no hole " + std::to_string(c.hole);
            // An outline file that is there but unusable is named as the cause.
            const std::string cause =
                c.folder == emptyOutline ? ": " + emptyOutline + "/h2.shp" : "";
            EXPECT_THAT(host.calls,
                        ElementsAre(::testing::StartsWith("failed: " + failure + cause), "loaded"));
            // StartsWith above would let added text through; without a file to blame, the failure
            // must end right after the hole's number.
            if (cause.empty()) {
                EXPECT_EQ(host.calls[0], "failed: " + failure);
            }
            const auto named = std::count_if(host.log.begin(), host.log.end(), [&](auto& line) {
                return line.find(failure) != std::string::npos;
            });
            EXPECT_EQ(named, 1) << ::testing::PrintToString(host.log);
            gv_destroy(viewer);
            viewer = nullptr;
        }
    }
}

// The numbers of gv_hole_info are the labels' numbers: the same as inspect --labels shows, in
// yards and in metres, and a layup distance once a marker is placed.
TEST_F(CApiCourseTest, HoleInfoAgreesWithTheLabelsInBothUnits) {
    for (const int unit : {1, 2}) {  // the preferences' yards and metres
        for (const int hole : {1, 3}) {
            SCOPED_TRACE(::testing::Message() << "hole " << hole << " unit " << unit);
            host = Host{};
            Create();
            const std::string more = ", \"DistanceUnit\": " + std::to_string(unit);
            ASSERT_EQ(gv_load_3d_view(viewer, Load(courses->Plain, hole, more).c_str()), GV_OK);
            FramesUntil(1);
            gv_hole_data info{};
            info.struct_size = sizeof info;
            ASSERT_EQ(gv_hole_info(viewer, &info), GV_OK);
            EXPECT_EQ(info.hole, hole);
            EXPECT_EQ(info.hole_count, 3);
            EXPECT_THAT(std::vector<int>(info.holes, info.holes + info.hole_count),
                        ElementsAre(1, 2, 3));
            EXPECT_EQ(info.unit, unit == 2 ? GV_UNIT_METRES : GV_UNIT_YARDS);
            EXPECT_EQ(info.layup, GV_DISTANCE_NONE);

            // A second process loads the same course, hole and unit, so the two answers come from
            // separate runs. The preferences stand in single quotes because their JSON is full of
            // double quotes.
            const std::string command =
                std::string(GOLFVIEW_CLI) + " inspect " + Quoted(courses->Plain) + " --hole " +
                std::to_string(hole) +
                " --labels --json --prefs '{\"DistanceUnit\": " + std::to_string(unit) + "}'";
            std::FILE* pipe = ::popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string text;
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                text.append(buffer, n);
            ASSERT_EQ(::pclose(pipe), 0) << text;
            const nlohmann::json labels = nlohmann::json::parse(text)["labels"];
            const char* suffix = unit == 2 ? "m" : "y";
            // nearbyint rounds a half to the even number under the default rounding mode, where
            // llround alone would round it away from zero: 152.5 reads 152 and not 153. llround
            // then only turns the whole double into an integer.
            auto shown = [suffix](double d) {
                return std::to_string(std::llround(std::nearbyint(d))) + suffix;
            };
            EXPECT_EQ(shown(info.front), labels["greenFront"].get<std::string>());
            EXPECT_EQ(shown(info.back), labels["greenBack"].get<std::string>());
            EXPECT_EQ(shown(info.centre), labels["target"].get<std::string>());
            gv_destroy(viewer);
            viewer = nullptr;
        }
    }
}

// The plays-like numbers of gv_hole_info() read as inspect's plays-like labels, whether the
// viewer's setting or the preferences' key turns the aids on; with neither there are none.
TEST_F(CApiCourseTest, HoleInfoPlaysLikeAgreesWithTheLabels) {
    struct Case {
        const char* name;
        bool config;
        const char* prefs;
        bool on;
    };
    // The config's setting and the preferences' key are each tried alone, and then neither; the
    // numbers must be the same whichever turns the aids on, since both are held against one and
    // the same command.
    for (const Case& c : {Case{"setting", true, "", true},
                          Case{"preferences", false, ", \"ElevationAids\": true", true},
                          Case{"off", false, "", false}}) {
        SCOPED_TRACE(c.name);
        host = Host{};
        Create("", false, c.config);
        ASSERT_EQ(gv_load_3d_view(viewer, Load(courses->Plain, 1, c.prefs).c_str()), GV_OK);
        FramesUntil(1);
        gv_hole_data info{};
        info.struct_size = sizeof info;
        ASSERT_EQ(gv_hole_info(viewer, &info), GV_OK);
        // No marker is placed in this test, so the layup has no plays-like number even with the
        // aids on.
        EXPECT_EQ(info.plays_like_layup, GV_DISTANCE_NONE);
        if (!c.on) {
            EXPECT_EQ(info.plays_like_front, GV_DISTANCE_NONE);
            EXPECT_EQ(info.plays_like_centre, GV_DISTANCE_NONE);
            EXPECT_EQ(info.plays_like_back, GV_DISTANCE_NONE);
        } else {
            const std::string command = std::string(GOLFVIEW_CLI) + " inspect " +
                                        Quoted(courses->Plain) +
                                        " --hole 1 --labels --json --elevation-aids";
            std::FILE* pipe = ::popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string text;
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                text.append(buffer, n);
            ASSERT_EQ(::pclose(pipe), 0) << text;
            const nlohmann::json plays = nlohmann::json::parse(text)["playsLike"];
            ASSERT_FALSE(plays.contains("unavailable")) << text;
            auto shown = [](double d) {
                // The suffix is fixed to yards: no DistanceUnit is sent, and yards are the
                // default.
                return std::to_string(std::llround(std::nearbyint(d))) + "y";
            };
            EXPECT_EQ(shown(info.plays_like_front), plays["greenFront"].get<std::string>());
            EXPECT_EQ(shown(info.plays_like_back), plays["greenBack"].get<std::string>());
            EXPECT_EQ(shown(info.plays_like_centre), plays["target"].get<std::string>());
            // The course is not level: the aids change at least one number.
            EXPECT_TRUE(info.plays_like_front != info.front || info.plays_like_back != info.back);
        }
        gv_destroy(viewer);
        viewer = nullptr;
    }
}

// On ground rising 5 % to the north the layup plays like its distance from the tee plus the
// rise to the marker, within a yard.
TEST_F(CApiCourseTest, LayupPlaysLikeItsDistancePlusTheRise) {
    // The plane's slope is worked from degrees of latitude, about 111,319.5 m each. A point 0.001
    // degrees north of the base point is 111.3 m away and lies 5.57 m higher, at 55.57 m.
    constexpr double kMetresPerDegree = 6378137.0 * M_PI / 180.0;
    const std::string course = root + "/plane-layup";
    std::filesystem::copy(courses->Plain, course);
    const auto inspected = RunCli("inspect " + Quoted(course) + " --hole 1 --json");
    ASSERT_TRUE(inspected);
    const nlohmann::json facts = nlohmann::json::parse(*inspected);
    // The base point is longitude then latitude in degrees; the tee centre is east, up and north
    // in metres from it, hence index 1 here and index 2 there.
    const double baseLatitude = facts["basePoint"][1].get<double>();
    const double teeNorth = facts["hole"]["teeCenterPoint"][2].get<double>();
    auto height = [&](double latitude) {
        return 50.0 + 0.05 * (latitude - baseLatitude) * kMetresPerDegree;
    };
    {
        // The elevation file is rewritten in place: its points give the rectangle, and 121 by 121
        // new ones (14,641) fill that rectangle with heights that depend on latitude alone. The
        // reading stream is a temporary, closed again before the file is opened for writing.
        nlohmann::json elevation;
        std::ifstream(course + "/elevation_data.json") >> elevation;
        double lonLo = 1e9, lonHi = -1e9, latLo = 1e9, latHi = -1e9;
        for (const auto& p : elevation["coordinates"]) {
            lonLo = std::min(lonLo, p[0].get<double>()),
            lonHi = std::max(lonHi, p[0].get<double>());
            latLo = std::min(latLo, p[1].get<double>()),
            latHi = std::max(latHi, p[1].get<double>());
        }
        nlohmann::json grid = nlohmann::json::array();
        for (int i = 0; i <= 120; ++i) {
            for (int j = 0; j <= 120; ++j) {
                const double lat = latLo + (latHi - latLo) * j / 120.0;
                grid.push_back({lonLo + (lonHi - lonLo) * i / 120.0, lat, height(lat)});
            }
        }
        std::ofstream(course + "/elevation_data.json")
            << nlohmann::json{{"type", "MultiPoint"}, {"coordinates", grid}}.dump();
    }
    Create("", false, true);
    ASSERT_EQ(gv_load_3d_view(viewer, Load(course, 1, ", \"LayupPlanningEnabled\": true").c_str()),
              GV_OK);
    FramesUntil(1);
    Frames(120);
    // Press and release are each followed by a frame, so that the button is down in one frame and
    // up in the next.
    gv_mouse(viewer, 640, 380, GV_MOUSE_RIGHT);
    Frames(1);
    gv_mouse(viewer, 640, 380, 0);
    Frames(1);
    ASSERT_THAT(host.calls, ElementsAre("loaded", "layup"));
    gv_hole_data info{};
    info.struct_size = sizeof info;
    ASSERT_EQ(gv_hole_info(viewer, &info), GV_OK);
    ASSERT_GT(info.layup, 50.0);
    // The tee's metres north become a latitude, so both heights come from one formula. A marker
    // 200 m north of the tee would lie 10 m above it and add 10.9 yards.
    const double riseYards =
        (height(host.layupLatitude) - height(baseLatitude + teeNorth / kMetresPerDegree)) *
        1.0936133;
    // With a rise of more than 1.5 yards, a plays-like number that left the rise out would miss
    // the 1 yard allowed below; a smaller rise could prove nothing.
    EXPECT_GT(std::fabs(riseYards), 1.5) << "the marker lies north of the tee, above it";
    EXPECT_NEAR(info.plays_like_layup, info.layup + riseYards, 1.0)
        << "layup " << info.layup << " rise " << riseYards;
}

// Touches and the mouse count from the top-left corner: a tap in the middle of the view places
// the layup marker, one in the bottom 12 % (the controls' strip) does not, and a point lower
// on the screen lies nearer the tee.
TEST_F(CApiCourseTest, TouchAndMouseCountFromTheTopLeft) {
    Create();
    ASSERT_EQ(gv_load_3d_view(viewer,
                              Load(courses->Plain, 1, ", \"LayupPlanningEnabled\": true").c_str()),
              GV_OK);
    FramesUntil(1);
    Frames(120);  // the camera settles behind the tee
    ASSERT_EQ(gv_set_touch_supported(viewer, 1), GV_OK);
    // Finger down, a frame, finger up: the tap is spread over frames as a real one is, and two
    // more frames give its callback time to come.
    auto tap = [&](double x, double y) {
        gv_touch(viewer, 0, GV_TOUCH_DOWN, x, y);
        Frames(1);
        gv_touch(viewer, 0, GV_TOUCH_UP, x, y);
        Frames(2);
    };
    // 684 of 720 lies below 633.6, where the bottom 12 % begin. This tap must leave the calls as
    // they are, so the "layup" after the next one can only be that one's.
    tap(640, 0.95 * 720);
    EXPECT_THAT(host.calls, ElementsAre("loaded"));
    tap(640, 0.5 * 720);
    EXPECT_THAT(host.calls, ElementsAre("loaded", "layup"));

    // Touch is switched off before the mouse is tried; each click then places the marker anew, and
    // the layup distance is read back after it.
    ASSERT_EQ(gv_set_touch_supported(viewer, 0), GV_OK);
    auto rightClick = [&](double y) {
        gv_mouse(viewer, 640, y, GV_MOUSE_RIGHT);
        Frames(1);
        gv_mouse(viewer, 640, y, 0);
        Frames(1);
        gv_hole_data info{};
        info.struct_size = sizeof info;
        EXPECT_EQ(gv_hole_info(viewer, &info), GV_OK);
        return info.layup;
    };
    // Both heights lie above the strip at 633.6 and are clicked in this order. Were y counted from
    // the bottom, 380 would land below 560 on the screen and the comparison would turn round.
    const double upper = rightClick(380), lower = rightClick(560);
    EXPECT_GT(upper, lower) << "a point higher on the screen lies farther from the tee";
    EXPECT_GT(lower, 0.0);
}

// From each callback the host may destroy the viewer: the call that ran the callback returns
// normally and nothing touches the viewer after (the sanitizer build checks that).
TEST_F(CApiCourseTest, DestroyFromInsideEachCallback) {
    const std::vector<std::string> callbacks = {"loaded", "settings", "unloaded", "layup",
                                                "failed"};
    for (const std::string& which : callbacks) {
        SCOPED_TRACE(which);
        host = Host{};
        Create();
        // Matches the start of the call, since "failed" is followed by a reason. Setting the
        // pointer to null is what stops the frame loops and keeps TearDown from destroying the
        // viewer a second time. The name is captured by value, so the stored function does not
        // depend on the loop's variable.
        host.react = [this, which](const std::string& call) {
            if (call.rfind(which, 0) == 0 && viewer != nullptr) {
                gv_destroy(viewer);
                viewer = nullptr;
            }
        };
        const bool fail = which == "failed";
        // For "failed" the folder does not exist. For "loaded" and "failed" the viewer is gone
        // after the frames that follow; the other three still have a loaded course and get the
        // message or click that brings their callback.
        ASSERT_EQ(gv_load_3d_view(viewer, Load(fail ? root + "/none" : courses->Plain, 1,
                                               ", \"LayupPlanningEnabled\": true")
                                              .c_str()),
                  GV_OK);
        FramesUntil(1);
        if (which == "settings") {
            ASSERT_EQ(gv_update_settings(viewer, R"({"DistanceUnit": 1})"), GV_OK);
        }
        if (which == "unloaded") {
            ASSERT_EQ(gv_unload_3d_view(viewer), GV_OK);
        }
        if (which == "layup" && viewer != nullptr) {
            Frames(120);
            // Only the press: the marker is placed without the button coming up, so no release has
            // to be sent to a viewer that may be gone.
            gv_mouse(viewer, 640, 400, GV_MOUSE_RIGHT);
        }
        Frames(60);
        EXPECT_EQ(viewer, nullptr) << "the callback never came";
        EXPECT_EQ(host.calls.back().rfind(which, 0), 0u);
    }
}

// gv_load_course with what `golfview pack` printed loads the packed course on the hole asked
// for; without it the course is refused as encrypted; a plain course needs none.
TEST_F(CApiCourseTest, LoadCourseTakesTheWrappedKeyPackPrints) {
    const std::string work = root + "/packing";
    std::filesystem::create_directories(work);
    const std::string key = work + "/viewer.xml", pem = work + "/viewer.pem";
    const std::string packed = work + "/packed";
    ASSERT_TRUE(RunCli("keygen --private-out " + Quoted(key) + " --public-out " + Quoted(pem)));
    // What pack prints on standard output is the wrapped key as JSON, and that text goes to
    // gv_load_course as it is.
    const std::optional<std::string> wrapped =
        RunCli("pack " + Quoted(courses->Plain) + " --public-key " + Quoted(pem) + " --out " +
               Quoted(packed));
    ASSERT_TRUE(wrapped);
    const std::string privateKey = testing::ReadText(key);

    struct Case {
        std::string folder;
        int hole;
        const char* wrapped;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {packed, 2, wrapped->c_str(), {"loaded"}},
        {packed, 1, nullptr, {"failed: The course in '" + packed + "' is encrypted"}},
        {courses->Plain, 3, nullptr, {"loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.folder << " hole " << c.hole);
        host = Host{};
        Create(privateKey);
        ASSERT_EQ(gv_load_course(viewer, c.folder.c_str(), c.hole, c.wrapped), GV_OK);
        FramesUntil(1);
        Frames(10);
        ASSERT_EQ(host.calls.size(), c.heard.size()) << ::testing::PrintToString(host.calls);
        for (std::size_t i = 0; i < c.heard.size(); ++i)
            EXPECT_THAT(host.calls[i], HasSubstr(c.heard[i]));
        gv_hole_data info{};
        info.struct_size = sizeof info;
        if (c.heard[0] == "loaded") {
            ASSERT_EQ(gv_hole_info(viewer, &info), GV_OK);
            EXPECT_EQ(info.hole, c.hole);
            EXPECT_GT(info.centre, 0.0);
        }
        gv_destroy(viewer);
        viewer = nullptr;
    }
}

// A wrapped key that is no JSON, or lacks a text: refused with the reason in the log before
// anything is sent, and nothing loads.
TEST_F(CApiCourseTest, LoadCourseRefusesABadWrappedKey) {
    struct Case {
        const char* wrapped;
        const char* reason;
    };
    // Two kinds of refusal: text that does not parse, and JSON that parses but is not an object
    // with both members as texts. The array fails for want of the names, the number given as the
    // IV for its type.
    const Case cases[] = {
        {"{\"EncryptedKey\": \"a2V5\", ", "is no JSON"},
        {"", "is no JSON"},
        {"[\"a2V5\", \"aXY=\"]", "holds no EncryptedKey and EncryptedIV"},
        {"{\"EncryptedKey\": \"a2V5\"}", "holds no EncryptedKey and EncryptedIV"},
        {"{\"EncryptedKey\": \"a2V5\", \"EncryptedIV\": 7}",
         "holds no EncryptedKey and EncryptedIV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrapped);
        host = Host{};
        Create(courses->PrivateKeyXml);
        // The refusal is the return value and one log line; no load_failed follows, which the 60
        // frames below give time to show.
        EXPECT_EQ(gv_load_course(viewer, courses->Encrypted.c_str(), 1, c.wrapped),
                  GV_ERROR_INVALID_JSON);
        ASSERT_EQ(host.log.size(), 1u);
        EXPECT_THAT(host.log[0], HasSubstr(c.reason));
        Frames(60);
        EXPECT_TRUE(host.calls.empty()) << ::testing::PrintToString(host.calls);
        gv_hole_data info{};
        info.struct_size = sizeof info;
        // A hole the course lacks still gives GV_OK in other tests; here there is no course at
        // all.
        EXPECT_EQ(gv_hole_info(viewer, &info), GV_ERROR_NOT_LOADED);
        gv_destroy(viewer);
        viewer = nullptr;
    }
    host = Host{};
    Create();
    EXPECT_EQ(gv_load_course(viewer, nullptr, 1, nullptr), GV_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(gv_load_course(nullptr, courses->Plain.c_str(), 1, nullptr),
              GV_ERROR_INVALID_ARGUMENT);
    // The bytes FF and FE occur in no UTF-8 text. The log afterwards holds this refusal's line
    // alone, so the two null arguments above are refused without one.
    EXPECT_EQ(gv_load_course(viewer, "\xff\xfe course", 1, nullptr), GV_ERROR_INVALID_ARGUMENT);
    EXPECT_THAT(host.log, ElementsAre(HasSubstr("no UTF-8")));
}

// A callback may send a message: hole_loaded asks for the next hole, which then loads.
TEST_F(CApiCourseTest, AMessageFromACallbackIsTaken) {
    Create();
    // Heard records the call before it reacts, so the count is 1 for the first "loaded" and 2 for
    // the second: the hole is asked for once, and the second answer does not ask again.
    host.react = [this](const std::string& call) {
        if (call == "loaded" && host.calls.size() == 1) {
            EXPECT_EQ(gv_show_hole(viewer, R"({"HoleNumber": 2})"), GV_OK);
        }
    };
    ASSERT_EQ(gv_load_3d_view(viewer, Load(courses->Plain, 1).c_str()), GV_OK);
    FramesUntil(2);
    EXPECT_THAT(host.calls, ElementsAre("loaded", "loaded"));
    gv_hole_data info{};
    info.struct_size = sizeof info;
    ASSERT_EQ(gv_hole_info(viewer, &info), GV_OK);
    EXPECT_EQ(info.hole, 2);
}

// A packed course loaded with what pack printed: each way of tampering with its record or the
// files it lists is refused by name, once, and nothing follows; without the record's MAC a pack
// whose record is gone loads as packs from before records did. A file damaged alone is left out,
// and the hole built without it says so before the answer.
TEST_F(CApiCourseTest, APackedCourseIsRefusedByNameUnlessItIsTheOnePacked) {
    namespace fs = std::filesystem;
    const std::string work = root + "/integrity";
    fs::create_directories(work);
    const std::string key = work + "/viewer.xml", pem = work + "/viewer.pem";
    ASSERT_TRUE(RunCli("keygen --private-out " + Quoted(key) + " --public-out " + Quoted(pem)));
    auto pack = [&](const std::string& out) {
        return RunCli("pack " + Quoted(courses->Plain) + " --public-key " + Quoted(pem) +
                      " --out " + Quoted(out));
    };
    const std::optional<std::string> withMac = pack(work + "/packed");
    ASSERT_TRUE(withMac);
    // The same course packed a second time has a record of its own; one case below puts it in the
    // first pack's place.
    ASSERT_TRUE(pack(work + "/packed-again"));
    nlohmann::json answer = nlohmann::json::parse(*withMac);
    ASSERT_TRUE(answer.contains("IntegrityMAC"));
    // Everything else stays in the answer, so the two runs of each case differ only in whether the
    // MAC is handed over. The check above makes sure that there was one to take out.
    answer.erase("IntegrityMAC");
    const std::string withoutMac = answer.dump();
    const std::string privateKey = testing::ReadText(key);

    // Exchanges three files of each of the two layers by way of a spare name. Each file stays
    // whole, and only the names are wrong.
    auto swap = [](const fs::path& p) {
        for (const char* ext : {".shp", ".dbf", ".prj"}) {
            fs::rename(p / (std::string("green") + ext), p / "swap");
            fs::rename(p / (std::string("bunker") + ext), p / (std::string("green") + ext));
            fs::rename(p / "swap", p / (std::string("bunker") + ext));
        }
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        // The first list is for the load that hands over the MAC, the second for the one that does
        // not. The number of entries counts too: a lone failure is a course refused, a failure and
        // "loaded" a hole built without some files.
        std::vector<std::string> heardWith, heardWithout;  // each a part of what the host heard
    };
    const std::string changed = "integrity.json does not match its own MAC";
    const std::string shownWithout = "Hole 1 is shown without files it needs: ";
    const std::vector<Case> cases = {
        {"as packed", [](const fs::path&) {}, {"loaded"}, {"loaded"}},
        {"the record deleted",
         [](const fs::path& p) { fs::remove(p / "integrity.json"); },
         {"integrity.json is missing"},
         {"loaded"}},
        {"the bunkers missing",
         [](const fs::path& p) {
             // Refused with and without the MAC, for the record still lists the files; the first
             // list looks for one file's name, the second for the other's and the reason.
             fs::remove(p / "bunker.shp");
             fs::remove(p / "bunker.dbf");
         },
         {"bunker.dbf"},
         {"bunker.shp are listed in the course's integrity.json but missing"}},
        {"green and bunker swapped with their entries",
         [&](const fs::path& p) {
             // The entries are exchanged along with the files, so each file fits its entry again
             // and only the record's own MAC can tell. ordered_json keeps the members in the order
             // they were read in; the plain type would sort them by name.
             swap(p);
             nlohmann::ordered_json record;
             std::ifstream(p / "integrity.json") >> record;
             for (const char* ext : {".shp", ".dbf", ".prj"}) {
                 std::swap(record["files"][std::string("green") + ext],
                           record["files"][std::string("bunker") + ext]);
             }
             std::ofstream(p / "integrity.json", std::ios::trunc) << record.dump();
         },
         {changed},
         {changed}},
        {"green and bunker swapped",
         swap,
         {shownWithout, "loaded"},
         {"green.shp does not match the course's", "loaded"}},
        {"the record of another pack of the course",
         [&](const fs::path& p) {
             fs::copy_file(work + "/packed-again/integrity.json", p / "integrity.json",
                           fs::copy_options::overwrite_existing);
         },
         {changed},
         {changed}},
        {"a flipped bit in green.dbf",
         [](const fs::path& p) {
             // Opening with in and out together does not empty the file, and binary keeps its
             // bytes as they are. Reading moves the position on, so seekp goes back to byte 40
             // before writing; XOR with 0x10 turns over one bit and leaves the length alone.
             std::fstream file(p / "green.dbf", std::ios::in | std::ios::out | std::ios::binary);
             file.seekg(40);
             const char byte = static_cast<char>(file.get() ^ 0x10);
             file.seekp(40);
             file.put(byte);
         },
         {shownWithout, "loaded"},
         {"green.dbf does not match the course's", "loaded"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool mac : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << c.what << (mac ? ", with" : ", without") << " the record's MAC");
            // Seven cases, each with and without the MAC, give case-0 to case-13. Every run
            // damages a fresh copy of the pack, so no damage carries over.
            const std::string folder = work + "/case-" + std::to_string(n++);
            fs::copy(work + "/packed", folder, fs::copy_options::recursive);
            c.damage(folder);
            const std::vector<std::string>& heard = mac ? c.heardWith : c.heardWithout;
            host = Host{};
            Create(privateKey);
            ASSERT_EQ(gv_load_course(viewer, folder.c_str(), 1,
                                     mac ? withMac->c_str() : withoutMac.c_str()),
                      GV_OK);
            FramesUntil(heard.size());
            Frames(10);
            ASSERT_EQ(host.calls.size(), heard.size()) << ::testing::PrintToString(host.calls);
            for (std::size_t i = 0; i < heard.size(); ++i) {
                EXPECT_THAT(host.calls[i], HasSubstr(heard[i]));
                if (heard[i] != "loaded") {
                    EXPECT_THAT(host.calls[i], ::testing::StartsWith("failed: "));
                    EXPECT_THAT(host.calls[i], HasSubstr(folder + "/"));  // names the file
                }
            }
            gv_destroy(viewer);
            viewer = nullptr;
        }
    }
}

// A layer or outline file that is there but unusable: every hole that needs it is answered with
// the failure, naming the file and why, before hole_loaded; a hole that does not need it loads
// without a word. gv_hole_info answers for the hole as shown, with no NaN.
TEST_F(CApiCourseTest, AHoleBuiltWithoutAFileItNeedsSaysSoBeforeTheAnswer) {
    struct Case {
        const char* file;
        std::vector<std::vector<std::string>> heard;  // for holes 1, 2 and 3 in turn
    };
    // The reason expected for all three files, water.shp and h2.shp as much as green.shp.
    const std::string green = "Invalid FileCode";
    const std::vector<Case> cases = {
        {"green.shp",
         {{"failed: Hole 1 is shown without files it needs: ", "loaded"},
          {"failed: Hole 2 is shown without files it needs: ", "loaded"},
          {"failed: Hole 3 is shown without files it needs: ", "loaded"}}},
        {"water.shp",
         {{"failed: Hole 1 is shown without", "loaded"},
          {"failed: Hole 2 is shown without", "loaded"},
          {"failed: Hole 3 is shown without", "loaded"}}},
        {"h2.shp", {{"loaded"}, {"failed: The course has no hole 2: ", "loaded"}, {"loaded"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string folder = root + "/unusable-" + c.file;
        std::filesystem::copy(courses->Plain, folder);
        // The text replaces the file's content, so the file is found but is no shapefile; the
        // other files stay as copied.
        std::ofstream(folder + "/" + c.file, std::ios::trunc) << "no shapefile at all";
        host = Host{};
        Create();
        // One viewer goes through all three holes, the first by a load and the others by ShowHole,
        // so the failure must come again for each hole and not only when the file is first read.
        for (int hole = 1; hole <= 3; ++hole) {
            SCOPED_TRACE(hole);
            const std::size_t before = host.calls.size();
            const std::vector<std::string>& heard = c.heard[static_cast<std::size_t>(hole - 1)];
            if (hole == 1) {
                ASSERT_EQ(gv_load_3d_view(viewer, Load(folder, 1).c_str()), GV_OK);
            } else {
                const std::string message = "{\"HoleNumber\": " + std::to_string(hole) + "}";
                ASSERT_EQ(gv_show_hole(viewer, message.c_str()), GV_OK);
            }
            FramesUntil(before + heard.size());
            Frames(10);
            ASSERT_EQ(host.calls.size(), before + heard.size())
                << ::testing::PrintToString(host.calls);
            for (std::size_t i = 0; i < heard.size(); ++i) {
                EXPECT_THAT(host.calls[before + i], ::testing::StartsWith(heard[i]));
                if (heard[i] != "loaded") {
                    EXPECT_THAT(host.calls[before + i],
                                HasSubstr(folder + "/" + c.file + ": " + green));
                }
            }
            gv_hole_data info{};
            info.struct_size = sizeof info;
            ASSERT_EQ(gv_hole_info(viewer, &info), GV_OK);
            // A hole without its outline is not on show, so its number is 0, while a hole that
            // only lacks a layer keeps its number. gv_hole_info answers GV_OK in both cases.
            const bool shown = !(hole == 2 && std::string(c.file) == "h2.shp");
            EXPECT_EQ(info.hole, shown ? hole : 0);
            for (const double d : {info.front, info.centre, info.back, info.layup}) {
                EXPECT_FALSE(std::isnan(d));
                EXPECT_TRUE(d >= 0.0 || d == GV_DISTANCE_NONE) << d;
            }
            if (std::string(c.file) == "green.shp") {
                EXPECT_EQ(info.front, GV_DISTANCE_NONE) << "no green, no front";
                EXPECT_EQ(info.back, GV_DISTANCE_NONE);
            }
        }
        gv_destroy(viewer);
        viewer = nullptr;
    }
}

// gv_hole_info names the hole on show, not the number asked for: a number the course lacks
// (however large or negative) leaves none on show, with no distance of the hole before.
TEST_F(CApiCourseTest, HoleInfoNamesTheHoleReallyOnShow) {
    Create();
    ASSERT_EQ(gv_load_3d_view(viewer, Load(courses->Plain, 1).c_str()), GV_OK);
    FramesUntil(1);
    struct Case {
        int asked;
        int shown;
    };
    // The order matters, since one viewer runs through the list: the largest int follows hole 3,
    // whose distances would still be there if they were not cleared, and hole 2 comes after a
    // missing hole. The least int is written as a subtraction because 2147483648 does not fit an
    // int.
    const Case cases[] = {{-1, 0}, {3, 3}, {2147483647, 0}, {0, 0}, {-2147483647 - 1, 0},
                          {19, 0}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::size_t before = host.calls.size();
        const std::string message = "{\"HoleNumber\": " + std::to_string(c.asked) + "}";
        ASSERT_EQ(gv_show_hole(viewer, message.c_str()), GV_OK);
        // A missing hole brings two calls, the failure and "loaded"; one that is there brings
        // "loaded" alone.
        FramesUntil(before + (c.shown == 0 ? 2 : 1));
        EXPECT_EQ(host.calls.back(), "loaded");
        gv_hole_data info{};
        info.struct_size = sizeof info;
        ASSERT_EQ(gv_hole_info(viewer, &info), GV_OK);
        EXPECT_EQ(info.hole, c.shown);
        EXPECT_EQ(info.hole_count, 3);
        if (c.shown == 0) {
            for (const double d : {info.front, info.centre, info.back, info.layup})
                EXPECT_EQ(d, GV_DISTANCE_NONE);
        } else {
            EXPECT_GT(info.centre, 0.0);
        }
    }
}

// DistanceUnit takes 1 (yards) and 2 (metres), and 0, its default, shows yards; any other value
// is refused with a log line, in every message, and the distances stay in their unit.
TEST_F(CApiCourseTest, AnUnknownDistanceUnitIsRefusedAndTheUnitStays) {
    Create();
    ASSERT_EQ(gv_load_3d_view(viewer, Load(courses->Plain, 1, ", \"DistanceUnit\": 2").c_str()),
              GV_OK);
    FramesUntil(1);
    struct Case {
        const char* message;
        std::string json;
        gv_unit unit;
        bool refused;
    };
    // Each case starts from the unit the one before left. Metres from the first load outlast three
    // refusals; 1 changes to yards, which the next refusal keeps; 2 goes back to metres, and 0
    // then gives yards, so 0 is a choice of its own and not a value that leaves the unit alone.
    const std::vector<Case> cases = {
        {"UpdateSettings", R"({"DistanceUnit": 7})", GV_UNIT_METRES, true},
        {"ShowHole", R"({"HoleNumber": 1, "DistanceUnit": -3})", GV_UNIT_METRES, true},
        {"Load3DView", Load(courses->Plain, 1, ", \"DistanceUnit\": 7"), GV_UNIT_METRES, true},
        {"UpdateSettings", R"({"DistanceUnit": 1})", GV_UNIT_YARDS, false},
        {"UpdateSettings", R"({"DistanceUnit": 2147483647})", GV_UNIT_YARDS, true},
        {"UpdateSettings", R"({"DistanceUnit": 2})", GV_UNIT_METRES, false},
        {"UpdateSettings", R"({"DistanceUnit": 0})", GV_UNIT_YARDS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.message << " " << c.json);
        host.log.clear();
        const std::size_t before = host.calls.size();
        ASSERT_EQ(gv_send_message(viewer, GV_ENTRY_OBJECT, c.message, c.json.c_str()), GV_OK);
        // The wait is for one callback whether or not the unit is refused; five more frames pass
        // before the unit is read.
        FramesUntil(before + 1);
        Frames(5);
        gv_hole_data info{};
        info.struct_size = sizeof info;
        ASSERT_EQ(gv_hole_info(viewer, &info), GV_OK);
        EXPECT_EQ(info.unit, c.unit);
        const auto refusals = std::count_if(host.log.begin(), host.log.end(), [](auto& line) {
            return line.find("is no unit") != std::string::npos;
        });
        EXPECT_EQ(refusals, c.refused ? 1 : 0) << ::testing::PrintToString(host.log);
    }
}

}  // namespace
}  // namespace golfview
