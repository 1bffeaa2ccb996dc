#include "demo/CourseGenerator.h"
#include "demo/HostScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace golfview::demo {
namespace {

// A course folder of this process alone: test runs of other builds on the machine share the
// temporary folder.
std::string ScratchFolder(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid())))
        .string();
}

// A one-hole course with few heights, written into its own scratch folder.
std::string SmallCourse(const std::string& name) {
    const std::string course = ScratchFolder(name);
    CourseOptions options;
    options.Holes = 1;
    options.ElevationPoints = 300;
    WriteCourse(course, options);
    return course;
}

struct ScriptRun {
    int status;
    std::string out;
    std::string err;
};

// Lines about the scripts' course folders, which do not exist, are left out (the run's status and
// err still tell that the course did not load).
ScriptRun RunScript(const std::string& script, const HostScriptOptions& options = {}) {
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunHostScript(in, out, err, options);
    std::istringstream lines(out.str());
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("log: The course folder", 0) != 0 &&
            line.find(": orbelLoadFailed The course folder") == std::string::npos)
            kept += line + "\n";
    }
    return {status, kept, err.str()};
}

TEST(HostScriptTest, PrintsCallbacksWithTheirFrameAndLogLines) {
    const ScriptRun run = RunScript(
        "# comment\n"
        "\n"
        "Load3DView {\"FilesPath\": \"/c\", \"HoleNumber\": 2}\r\n"
        "frames 2\n"
        "Unload3DView\n"
        "seconds 0.05\n"
        "Unload3DView\n"
        "frames 1\n");
    // Every line runs; the course that never loaded makes the run a failure at its end.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "the course did not load: The course folder '/c' does not exist\n");
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "frame 3: orbelHoleUnloaded");
    std::getline(lines, line);
    EXPECT_EQ(line, "log: Error on Unload3DView : Scene to unload is invalid");
    EXPECT_FALSE(std::getline(lines, line));
}

TEST(HostScriptTest, SecondsRunWholeFramesOfASixtieth) {
    // 0.05 s is three frames: the unload asked for after them is answered in frame 4.
    const ScriptRun run = RunScript("Load3DView {}\nseconds 0.05\nUnload3DView\nframes 1\n");
    EXPECT_EQ(run.out, "frame 4: orbelHoleUnloaded\n");
}

TEST(HostScriptTest, FlyAndInputModeNeedAHoleView) {
    EXPECT_EQ(RunScript("fly\ninput-mode\n").out,
              "log: fly: no hole view is loaded\nlog: input-mode: no hole view is loaded\n");
    EXPECT_EQ(RunScript("Load3DView {}\nframes 1\nfly\ninput-mode\n").out, "");
}

TEST(HostScriptTest, PointerLinesTakeTheirFrames) {
    // A tap and a right click take two frames each, a drag of 3 steps five.
    const ScriptRun run = RunScript(
        "Load3DView {}\ntap 10 20\nrightclick 5 5\ndrag 0 0 100 0 3\nUnload3DView\nframes 1\n");
    EXPECT_EQ(run.status, 1);  // the folder "" does not load
    EXPECT_EQ(run.out, "frame 10: orbelHoleUnloaded\n");
}

TEST(HostScriptTest, WaitFixWaitsForANewFixAndLabelsNeedAHole) {
    // A fix the script pushes is new once; waiting again for the same one gives up with a line.
    const ScriptRun run = RunScript("gps 47.3 8.5\nwait-fix\nwait-fix\nlabels\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "frame 1: fix 47.299999 8.500000\n"
              "log: wait-fix: no new fix\n"
              "frame 36001: labels none\n");
}

TEST(HostScriptTest, MalformedLinesStopTheRunWithStatusOne) {
    struct Case {
        const char* script;
        const char* err;
    };
    const Case cases[] = {
        {"frames 1\nframes x\nUnload3DView\n",
         "line 2: frames needs a whole number from 0 to 10000000\n"},
        {"frames -1\n", "line 1: frames needs a whole number from 0 to 10000000\n"},
        {"frames 3 4\n", "line 1: frames needs a whole number from 0 to 10000000\n"},
        {"seconds\n", "line 1: seconds needs a non-negative number of seconds\n"},
        {"seconds -0.5\n", "line 1: seconds needs a non-negative number of seconds\n"},
        {"seconds nan\n", "line 1: seconds needs a non-negative number of seconds\n"},
        {"# ok\nLoad3DView\n", "line 2: Load3DView needs a JSON text\n"},
        {"Unload3DView now\n", "line 1: Unload3DView takes no argument\n"},
        {"load3dview {}\n", "line 1: unknown command 'load3dview'\n"},
        {"tap 10\n", "line 1: tap needs X and Y\n"},
        {"fly now\n", "line 1: fly takes no argument\n"},
        {"rightclick 1 2 3\n", "line 1: rightclick needs X and Y\n"},
        {"drag 0 0 10 10\n", "line 1: drag needs X1 Y1 X2 Y2 and a whole number of frames\n"},
        {"drag 0 0 10 10 2.5\n", "line 1: drag needs X1 Y1 X2 Y2 and a whole number of frames\n"},
        {"gps 47.3\n", "line 1: gps needs LAT LON\n"},
        {"gps 47.3 8.5 1\n", "line 1: gps needs LAT LON\n"},
        {"gps 95 8.5\n",
         "line 1: gps needs a latitude within 90 and a longitude within 180 degrees\n"},
        {"wait-hole 3\n", "line 1: wait-hole takes no argument\n"},
        {"wait-fix 3\n", "line 1: wait-fix takes no argument\n"},
        {"labels all\n", "line 1: labels takes no argument\n"},
        {"memory now\n", "line 1: memory takes no argument\n"},
        {"touch maybe\n", "line 1: touch needs on or off\n"},
        {"touch\n", "line 1: touch needs on or off\n"},
        {"resize 0 720\n", "line 1: resize needs a WIDTH and a HEIGHT from 1 to 16384\n"},
        {"resize 1280\n", "line 1: resize needs a WIDTH and a HEIGHT from 1 to 16384\n"},
        {"resize 1280 720 1\n", "line 1: resize needs a WIDTH and a HEIGHT from 1 to 16384\n"},
    };
    for (const Case& c : cases) {
        const ScriptRun run = RunScript(c.script);
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_EQ(run.err, c.err) << c.script;
    }
    // A JSON text the viewer refuses is told in the log and stops the run at its line.
    for (const std::string command : {"Load3DView", "ShowHole", "UpdateSettings"}) {
        const ScriptRun run = RunScript("frames 1\n" + command + " {oops\nframes 2\n");
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.err, "line 2: " + command + " refused its JSON text: invalid JSON\n");
        EXPECT_EQ(run.out.rfind("log: [json.exception.parse_error", 0), 0u) << run.out;
    }
    // Nothing after the malformed line runs.
    EXPECT_EQ(RunScript("Load3DView {}\nframes 1\nbogus\nUnload3DView\nframes 2\n").out, "");
}

// A script whose course does not load exits 1 with the reason, even when a later load works; a
// load that ends in its hole is a success.
TEST(HostScriptTest, ACourseThatDoesNotLoadFailsTheRun) {
    const std::string course = SmallCourse("golfview-script-loads");
    const std::string good = "Load3DView {\"FilesPath\": \"" + course + "\"}\nwait-hole\n";
    const std::string missing = "Load3DView {\"FilesPath\": \"" + course + "-none\"}\nframes 3\n";
    const std::string reason =
        "the course did not load: The course folder '" + course + "-none' does not exist\n";
    struct Case {
        const char* what;
        std::string script;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"a course that loads", good, 0, ""},
        {"a missing course", missing, 1, reason},
        {"a missing course, then one that loads", missing + good, 1, reason},
        {"a course that loads, then a missing one", good + missing, 1, reason},
    };
    for (const Case& c : cases) {
        const ScriptRun run = RunScript(c.script);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
    }
    std::filesystem::remove_all(course);
}

// A memory line tells the process's resident memory and its peak since the line before, then
// what the GL and the scenes hold by owner: a loaded hole's terrains there, none once unloaded.
TEST(HostScriptTest, MemoryLinesTellWhatEachOwnerHolds) {
    const std::string course = SmallCourse("golfview-script-memory");
    const ScriptRun run = RunScript("memory\nLoad3DView {\"FilesPath\": \"" + course +
                                    "\"}\nwait-hole\nframes 2\nmemory\nUnload3DView\nframes "
                                    "3\nmemory\n");
    std::filesystem::remove_all(course);
    ASSERT_EQ(run.status, 0) << run.err;
    // Three lines for each memory line, in order.
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        if (line.find(": memory: ") != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), 9u) << run.out;
    for (std::size_t i = 0; i < lines.size(); i += 3) {
        EXPECT_NE(lines[i].find(": memory: resident "), std::string::npos) << lines[i];
        EXPECT_NE(lines[i + 1].find(": memory: GL "), std::string::npos) << lines[i + 1];
        EXPECT_NE(lines[i + 2].find(": memory: scenes "), std::string::npos) << lines[i + 2];
    }
    // Before the load only the main view and the sky's program; the hole's terrains after it.
    EXPECT_NE(lines[1].find("terrain vertices 0.0,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("; 1 programs"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[4].find("terrain vertices 0.0,"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5].find("terrain heights 0.0,"), std::string::npos) << lines[5];
    EXPECT_NE(lines[7].find("terrain vertices 0.0, terrain splat maps 0.0,"), std::string::npos)
        << lines[7];
    EXPECT_NE(lines[8].find("scenes 0.0 MiB"), std::string::npos) << lines[8];
}

// Scripts switch the touch screen and the surface's size, so they reach the layup planner's touch
// path as well as its mouse path: a tap plans a layup only with touch on, and after a resize to
// a portrait surface a tap counts in the new size (the bottom 12 % of 1280 px is the controls').
TEST(HostScriptTest, TouchAndResizeReachTheTouchPath) {
    const std::string course = SmallCourse("golfview-script-touch");
    const std::string load =
        "Load3DView {\"FilesPath\": \"" + course +
        "\", \"HoleNumber\": 1, \"LayupPlanningEnabled\": true}\nwait-hole\nframes 90\n";
    auto layups = [](const std::string& out) {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = out.find("orbelLayupPlanned", at)) != std::string::npos;
             ++at)
            ++n;
        return n;
    };
    EXPECT_EQ(layups(RunScript(load + "tap 640 400\n").out), 0u);  // a mouse press is no layup
    EXPECT_EQ(layups(RunScript(load + "touch on\ntap 640 400\n").out), 1u);
    EXPECT_EQ(layups(RunScript(load + "touch on\ntap 640 690\n").out),
              0u);  // the controls' strip
    EXPECT_EQ(layups(RunScript(load + "touch on\ntouch off\ntap 640 400\n").out), 0u);
    EXPECT_EQ(layups(RunScript(load + "touch on\nresize 720 1280\nframes 2\ntap 360 1200\n").out),
              0u);
    EXPECT_EQ(layups(RunScript(load + "touch on\nresize 720 1280\nframes 2\ntap 360 700\n").out),
              1u);
    std::filesystem::remove_all(course);
}

// The option makes the viewer's golfer's view, which alone reads the course's card: a damaged
// one is a log line with it and nothing without it.
TEST(HostScriptTest, TheGolferViewOptionReachesTheViewer) {
    const std::string course = SmallCourse("golfview-script-golfer");
    std::ofstream(std::filesystem::path(course) / "course.json") << "{ damaged";
    const std::string script =
        "Load3DView {\"FilesPath\": \"" + course + "\", \"HoleNumber\": 1}\nwait-hole\n";
    HostScriptOptions golfer;
    golfer.GolferView = true;
    EXPECT_EQ(RunScript(script).out.find("course.json"), std::string::npos);
    EXPECT_NE(RunScript(script, golfer).out.find("course.json is not a course card"),
              std::string::npos);
    std::filesystem::remove_all(course);
}

}  // namespace
}  // namespace golfview::demo
