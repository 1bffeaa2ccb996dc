/*
 * Checks the contract of the C API from the host's side: the status each call returns, the
 * callbacks and log lines that follow, and what is left untouched when a call is refused. A
 * Recorder stands in for the host; ConfigFor passes its address as user_data, so what a viewer
 * reports lands in the Recorder it was made with. The fixture gives a test one viewer with a
 * default config, while the free tests make their own because they vary the config or need several
 * viewers. Loads and unloads are requests that gv_tick carries on, so tests tick before they look
 * at the recorded calls.
 */
#include "golfview/golfview.h"
#include "platform/base/Log.h"
#include "platform/io/FontFile.h"
#include "support/TinyFont.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Viewers hold this object's address as user_data, so it has to outlive them and stay where it is.
// Callbacks go into calls in the order they arrive, log lines into log, so each can be compared
// alone.
struct Recorder {
    std::vector<std::string> calls;
    std::vector<std::string> log;
};

// Starts from a zeroed config, so whatever isn't set here (size, font path, off-screen drawing)
// stays zero or null. The size has to be filled in, or gv_create refuses the struct. The lambdas
// capture nothing because only such lambdas convert to C function pointers; the Recorder reaches
// them through u.
gv_config ConfigFor(Recorder& r) {
    gv_config config{};
    config.struct_size = sizeof config;
    config.callbacks.user_data = &r;
    config.callbacks.hole_loaded = [](void* u) {
        static_cast<Recorder*>(u)->calls.push_back("loaded");
    };
    config.callbacks.hole_unloaded = [](void* u) {
        static_cast<Recorder*>(u)->calls.push_back("unloaded");
    };
    config.callbacks.settings_changed = [](void* u) {
        static_cast<Recorder*>(u)->calls.push_back("settings");
    };
    // std::to_string writes six decimals, so a layup at 47.3, 8.5 is recorded as "layup 47.300000
    // 8.500000".
    config.callbacks.layup_planned = [](void* u, double lat, double lon) {
        static_cast<Recorder*>(u)->calls.push_back("layup " + std::to_string(lat) + " " +
                                                   std::to_string(lon));
    };
    // The line is copied into a string, so the record doesn't depend on how long the pointer stays
    // valid.
    config.callbacks.log = [](void* u, const char* line) {
        static_cast<Recorder*>(u)->log.emplace_back(line);
    };
    return config;
}

class CApiTest : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return from the function and
    // cannot be used in a constructor. The config ends with this block; the recorder it points to
    // lives on with the fixture.
    CApiTest() {
        gv_config config = ConfigFor(recorder);
        EXPECT_EQ(gv_create(&config, &viewer), GV_OK);
    }
    // Runs before the members are destroyed, so a callback made during gv_destroy would still find
    // the recorder alive.
    ~CApiTest() override { gv_destroy(viewer); }
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(gv_tick(viewer, 1.0 / 60.0), GV_OK);
    }

    Recorder recorder;
    // Stays null if gv_create fails, which gv_destroy accepts.
    gv_viewer* viewer = nullptr;
};

// The list must hold exactly one "unloaded": the three frames after the load bring no "loaded" for
// this path. The count of 4 is those three frames plus the one after the unload.
TEST_F(CApiTest, LoadAndUnloadAnswerThroughTheCallbacks) {
    EXPECT_EQ(gv_load_3d_view(viewer, R"({"FilesPath": "/c", "HoleNumber": 1})"), GV_OK);
    Frames(3);
    EXPECT_EQ(gv_unload_3d_view(viewer), GV_OK);
    Frames(1);
    EXPECT_THAT(recorder.calls, ElementsAre("unloaded"));
    EXPECT_EQ(gv_frame_count(viewer), 4);
}

TEST_F(CApiTest, InvalidJsonIsAnErrorCodeWithTheReadersMessage) {
    EXPECT_EQ(gv_show_hole(viewer, R"({"HoleNumber": 4})"), GV_OK);
    // The closing brace is missing here, while the next call is well-formed JSON with a number
    // where GPSEnabled doesn't take one. Both get the same status; the log tells them apart.
    EXPECT_EQ(gv_show_hole(viewer, R"({"HoleNumber": 5)"), GV_ERROR_INVALID_JSON);
    EXPECT_EQ(gv_update_settings(viewer, R"({"GPSEnabled": 1})"), GV_ERROR_INVALID_JSON);
    EXPECT_EQ(gv_load_3d_view(viewer, "}"), GV_ERROR_INVALID_JSON);
    // One line for each of the three refused calls and none for the accepted one. It is an ASSERT
    // because the next lines index into the log.
    ASSERT_EQ(recorder.log.size(), 3u);
    EXPECT_THAT(recorder.log[0], HasSubstr("parse error"));
    EXPECT_THAT(recorder.log[1], HasSubstr("GPSEnabled"));
    // The record still holds hole 4: the next update copies into it, the hole stays.
    EXPECT_EQ(gv_send_message(viewer, GV_ENTRY_OBJECT, "UpdateSettings", R"({"DistanceUnit": 2})"),
              GV_OK);
    Frames(2);
    EXPECT_THAT(recorder.calls, IsEmpty());
}

TEST_F(CApiTest, BadArgumentsAreRefusedWithoutACrash) {
    EXPECT_EQ(gv_load_3d_view(nullptr, "{}"), GV_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(gv_load_3d_view(viewer, nullptr), GV_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(gv_send_message(viewer, nullptr, "ShowHole", "{}"), GV_ERROR_INVALID_ARGUMENT);
    // An unknown object and an unknown method have separate codes: here the object is wrong, and
    // in the next call the object exists but the method doesn't.
    EXPECT_EQ(gv_send_message(viewer, "Nobody", "ShowHole", "{}"), GV_ERROR_NO_SUCH_OBJECT);
    EXPECT_EQ(gv_send_message(viewer, GV_ENTRY_OBJECT, "Launch", "{}"), GV_ERROR_NO_SUCH_METHOD);
    EXPECT_EQ(gv_tick(nullptr, 0.1), GV_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(gv_create(nullptr, nullptr), GV_ERROR_INVALID_ARGUMENT);
    // This call returns a count instead of a status, so a null viewer reads as 0 frames.
    EXPECT_EQ(gv_frame_count(nullptr), 0);
    EXPECT_EQ(gv_set_location_permission(nullptr, 1), GV_ERROR_INVALID_ARGUMENT);
    // Latitude must lie within 90 degrees of zero and longitude within 180. NaN needs its own row
    // because every ordered comparison with it is false, so a plain "greater than 90" test would
    // let it pass. The last push shows that negative latitudes in range are accepted.
    EXPECT_EQ(gv_push_location(viewer, 91.0, 8.5), GV_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(gv_push_location(viewer, 47.3, -180.5), GV_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(gv_push_location(viewer, std::nan(""), 8.5), GV_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(gv_push_location(viewer, -33.9, 151.2), GV_OK);
    gv_destroy(nullptr);
    EXPECT_STREQ(gv_status_text(GV_ERROR_INVALID_JSON), "invalid JSON");
}

// Ticks after both the load and the unload, so the points where a callback would be due are passed
// with none set.
TEST(CApi, NullCallbacksAndNullConfigAreAllowed) {
    gv_viewer* viewer = nullptr;
    ASSERT_EQ(gv_create(nullptr, &viewer), GV_OK);
    EXPECT_EQ(gv_load_3d_view(viewer, "{}"), GV_OK);
    for (int i = 0; i < 3; ++i) gv_tick(viewer, 0.02);
    EXPECT_EQ(gv_unload_3d_view(viewer), GV_OK);
    for (int i = 0; i < 3; ++i) gv_tick(viewer, 0.02);
    gv_destroy(viewer);
}

// The calls to the two viewers are interleaved, and only the first has a load. The second's unload
// must therefore complain in its own log, and the first's "unloaded" must not show up in the
// second's calls.
TEST(CApi, ViewersAreIndependent) {
    Recorder a;
    Recorder b;
    gv_config configA = ConfigFor(a);
    gv_config configB = ConfigFor(b);
    gv_viewer* first = nullptr;
    gv_viewer* second = nullptr;
    ASSERT_EQ(gv_create(&configA, &first), GV_OK);
    ASSERT_EQ(gv_create(&configB, &second), GV_OK);
    gv_load_3d_view(first, "{}");
    gv_tick(first, 0.02);
    gv_tick(second, 0.02);
    gv_unload_3d_view(first);
    gv_unload_3d_view(second);  // nothing loaded in this one
    gv_tick(first, 0.02);
    gv_tick(second, 0.02);
    EXPECT_THAT(a.calls, ElementsAre("unloaded"));
    EXPECT_THAT(a.log, IsEmpty());
    EXPECT_THAT(b.calls, IsEmpty());
    EXPECT_THAT(b.log, ElementsAre("Error on Unload3DView : Scene to unload is invalid"));
    gv_destroy(first);
    gv_destroy(second);
}

// No frame runs between the unload and the destroy, so the pending "unloaded" is never delivered.
// The Recorder outlives the viewer, so a late callback would be seen in the list.
TEST(CApi, DestroyingAViewerInTheMiddleOfALoadIsClean) {
    Recorder r;
    gv_config config = ConfigFor(r);
    gv_viewer* viewer = nullptr;
    ASSERT_EQ(gv_create(&config, &viewer), GV_OK);
    gv_load_3d_view(viewer, "{}");
    gv_tick(viewer, 0.02);
    gv_unload_3d_view(viewer);
    gv_destroy(viewer);  // routines waiting on the unload are dropped with the viewer
    EXPECT_THAT(r.calls, IsEmpty());
}

// Misuse as a careless host commits it, one row each: refused with a status, nothing broken.
TEST(CApi, MisuseIsRefused) {
    Recorder r;
    gv_config config = ConfigFor(r);
    struct Size {
        int width, height;
        gv_status status;
    };
    // Each side may be 1 to 16384, and 16385 is one too many. Zero is accepted only for both sides
    // together, which is what a zeroed config holds; 0 x 720 is refused.
    for (const Size& size :
         {Size{-1, 720, GV_ERROR_INVALID_ARGUMENT}, Size{0, 720, GV_ERROR_INVALID_ARGUMENT},
          Size{16385, 100, GV_ERROR_INVALID_ARGUMENT}, Size{100, 0, GV_ERROR_INVALID_ARGUMENT},
          Size{0, 0, GV_OK}, Size{16384, 16384, GV_OK}}) {
        config.width = size.width;
        config.height = size.height;
        gv_viewer* made = nullptr;
        EXPECT_EQ(gv_create(&config, &made), size.status) << size.width << " x " << size.height;
        // A viewer is handed out exactly when the status is GV_OK; on refused rows made stays null
        // and destroying it does nothing.
        EXPECT_EQ(made != nullptr, size.status == GV_OK);
        gv_destroy(made);
    }
    // The config is reused, and the last row left 16384 x 16384 in it.
    config.width = config.height = 0;
    config.font_path = "/no/such/font.ttf";
    gv_viewer* viewer = nullptr;
    EXPECT_EQ(gv_create(&config, &viewer), GV_ERROR_INTERNAL);
    EXPECT_EQ(viewer, nullptr);
    ASSERT_FALSE(r.log.empty());
    EXPECT_THAT(r.log.back(), HasSubstr("/no/such/font.ttf"));
    config.font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_EQ(gv_create(&config, &viewer), GV_OK);

    for (const double step : {std::nan(""), HUGE_VAL, -HUGE_VAL, -0.01}) {
        EXPECT_EQ(gv_tick(viewer, step), GV_ERROR_INVALID_ARGUMENT) << step;
    }
    // Refused steps don't count as frames, whereas the zero step that follows is valid and does.
    EXPECT_EQ(gv_frame_count(viewer), 0);
    EXPECT_EQ(gv_tick(viewer, 0.0), GV_OK);
    EXPECT_EQ(gv_frame_count(viewer), 1);  // the clock still runs after a refused step

    // Drops the font message from the failed create, so the next check sees the unload's line
    // alone.
    r.log.clear();
    EXPECT_EQ(gv_unload_3d_view(viewer), GV_ERROR_NOT_LOADED);
    EXPECT_THAT(r.log, ElementsAre("Error on Unload3DView : Scene to unload is invalid"));

    gv_hole_data info{};
    info.struct_size = sizeof info;
    EXPECT_EQ(gv_hole_info(viewer, nullptr), GV_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(gv_hole_info(viewer, &info), GV_ERROR_NOT_LOADED);
    // With a matching struct_size the record is filled in even when nothing is loaded: hole 0 and
    // no distance.
    EXPECT_EQ(info.hole, 0);
    EXPECT_EQ(info.front, GV_DISTANCE_NONE);
    // Starting from -1 shows that the refused read still writes the width, as 0.
    int width = -1, height = -1;
    unsigned char pixel[4];
    EXPECT_EQ(gv_read_pixels(viewer, pixel, sizeof pixel, &width, &height), GV_ERROR_NOT_LOADED);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(gv_read_pixels(viewer, pixel, sizeof pixel, nullptr, &height),
              GV_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(gv_tick(nullptr, 0.01), GV_ERROR_INVALID_ARGUMENT);
    EXPECT_STREQ(gv_status_text(GV_ERROR_NOT_LOADED), "nothing loaded");
    gv_destroy(viewer);
    gv_destroy(nullptr);
}

// A host built against another golfview.h, older (a layout that ended sooner) or newer (one
// with more fields): its struct_size says so and nothing else of the struct is read. A config
// read anyway would reach the host's log callback, which fails the test.
TEST(CApi, AStructOfAnotherLayoutIsRefused) {
    // The real struct comes first, so its address serves as a gv_config pointer, and the extra
    // bytes back up the larger sizes with real memory.
    struct NewerConfig {
        gv_config config;
        unsigned char added[32];
    };
    struct NewerHoleData {
        gv_hole_data data;
        unsigned char added[32];
    };
    // Only an exact match is accepted. The sizes run from none, through a layout ending before
    // golfer_view and one byte short, to an int more and 32 bytes more.
    const std::size_t otherSizes[] = {0, offsetof(gv_config, golfer_view), sizeof(gv_config) - 1,
                                      sizeof(gv_config) + sizeof(int), sizeof(NewerConfig)};
    Recorder r;
    for (const std::size_t size : otherSizes) {
        SCOPED_TRACE(size);
        NewerConfig newer{};
        newer.config = ConfigFor(r);
        // Set after ConfigFor, which writes the true size.
        newer.config.struct_size = size;
        // The refusal can't go to the host's log callback, since that field isn't read, so it is
        // caught from the library's own log. A new capture each round keeps the count at one.
        golfview::platform::LogCapture stderrLines;
        gv_viewer* viewer = nullptr;
        EXPECT_EQ(gv_create(&newer.config, &viewer), GV_ERROR_VERSION_MISMATCH);
        EXPECT_EQ(viewer, nullptr);
        ASSERT_EQ(stderrLines.Lines().size(), 1u);
        EXPECT_THAT(stderrLines.Lines()[0],
                    HasSubstr("gv_config whose struct_size is " + std::to_string(size) +
                              " bytes: its own is " + std::to_string(sizeof(gv_config))));
    }
    EXPECT_THAT(r.log, IsEmpty());

    // Unlike gv_create, gv_hole_info has a working viewer, so its refusals arrive through the
    // host's log callback.
    gv_config config = ConfigFor(r);
    gv_viewer* viewer = nullptr;
    ASSERT_EQ(gv_create(&config, &viewer), GV_OK);
    const std::size_t otherInfoSizes[] = {0, offsetof(gv_hole_data, layup),
                                          sizeof(gv_hole_data) + sizeof(double),
                                          sizeof(NewerHoleData)};
    for (const std::size_t size : otherInfoSizes) {
        SCOPED_TRACE(size);
        NewerHoleData newer{};
        newer.data.struct_size = size;
        // A marker: a call that filled the record in would replace it, as one with the right size
        // sets hole to 0 when nothing is loaded.
        newer.data.hole = 99;
        r.log.clear();
        EXPECT_EQ(gv_hole_info(viewer, &newer.data), GV_ERROR_VERSION_MISMATCH);
        EXPECT_EQ(newer.data.struct_size, size);
        EXPECT_EQ(newer.data.hole, 99) << "written into";
        ASSERT_EQ(r.log.size(), 1u);
        EXPECT_THAT(r.log[0], HasSubstr("gv_hole_data whose struct_size is " +
                                        std::to_string(size) + " bytes"));
    }
    EXPECT_STREQ(gv_status_text(GV_ERROR_VERSION_MISMATCH), "built against another golfview.h");
    gv_destroy(viewer);
}

// A font_path that names no usable font: refused by name, no viewer made, nothing aborts.
TEST(CApi, AFontPathThatIsNoFontIsRefusedByName) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder =
        fs::path(::testing::TempDir()) / ("golfview-fonts-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before its path is returned.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    const auto font = golfview::platform::FontFile::BuiltIn()->Bytes();
    const std::string whole(font.begin(), font.end());
    golfview::testing::TinyFontRecipe recipe = golfview::testing::TinyLabelFont();
    // The font stays well formed apart from this one glyph, so its refusal is about the missing
    // digit and not about the file's structure.
    std::erase_if(recipe.Glyphs, [](const auto& g) { return g.Code == U'0'; });
    const std::string withoutZero = golfview::testing::TinyTrueType(recipe);
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    // The third entry is a piece of the log line expected for that file. The 40-byte cut ends
    // inside the table directory: a TrueType header takes 12 bytes and each table record 16, so
    // one record is whole and the second stops after 12 bytes.
    const std::vector<Case> cases = {
        {"a missing file", (folder / "none.ttf").string(), "Could not open file"},
        {"a folder", folder.string(), "folder"},
        {"an empty file", write("empty.ttf", ""), "is not a TrueType font"},
        {"a text", write("notes.ttf", "these are no glyphs at all, only words"),
         "is not a TrueType font"},
        {"a font cut short", write("cut.ttf", whole.substr(0, 4096)), "is not a TrueType font"},
        {"a font cut in its directory", write("head.ttf", whole.substr(0, 40)),
         "is not a TrueType font"},
        {"a font without the digit 0", write("digits.ttf", withoutZero), "has no glyph for '0'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        gv_config config = ConfigFor(r);
        config.font_path = c.path.c_str();
        gv_viewer* viewer = nullptr;
        EXPECT_EQ(gv_create(&config, &viewer), GV_ERROR_INTERNAL);
        EXPECT_EQ(viewer, nullptr);
        // The host's log callback is used even though no viewer comes of the call, and a single
        // line carries both the path and the reason.
        ASSERT_EQ(r.log.size(), 1u);
        EXPECT_THAT(r.log[0], HasSubstr("Cannot read the font " + c.path));
        EXPECT_THAT(r.log[0], HasSubstr(c.reason));
    }
    // The whole font, from a file of the host's, and the least font the texts need: taken.
    for (const std::string& path :
         {write("whole.ttf", whole),
          write("tiny.ttf", golfview::testing::TinyTrueType(golfview::testing::TinyLabelFont()))}) {
        SCOPED_TRACE(path);
        Recorder r;
        gv_config config = ConfigFor(r);
        config.font_path = path.c_str();
        gv_viewer* viewer = nullptr;
        EXPECT_EQ(gv_create(&config, &viewer), GV_OK);
        EXPECT_EQ(gv_tick(viewer, 0.0), GV_OK);
        gv_destroy(viewer);
    }
    fs::remove_all(folder);
}

// Compares the string the library returns with the header's three numbers, joined as 1, 2 and 3
// would give "1.2.3", and with the header's own string, so all three must be changed together.
TEST(CApi, VersionComesFromTheProject) {
    EXPECT_EQ(std::string(gv_version()), std::to_string(GV_VERSION_MAJOR) + "." +
                                             std::to_string(GV_VERSION_MINOR) + "." +
                                             std::to_string(GV_VERSION_PATCH));
    EXPECT_STREQ(gv_version(), GV_VERSION_STRING);
}

}  // namespace
