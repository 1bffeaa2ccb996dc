// The standalone viewer's script reader against a stand-in window: what each line does, and one
// named bad line ends the run.
#include "demo/ViewScript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace golfview::demo {
namespace {

class StandIn : public ViewScriptTarget {
public:
    bool Frame() override {
        ++frames;
        // False once the count reaches closeAt: with closeAt 10 the tenth call is the first to
        // return false.
        return frames < closeAt;
    }
    long long FrameNumber() const override { return frames; }
    int HolesBuilt() const override {
        // One hole per buildEvery frames, so the default of 20 gives the first hole at frame 20.
        // Zero means no hole ever, and must not reach the division.
        return buildEvery > 0 ? static_cast<int>(frames / buildEvery) : 0;
    }
    bool Click(const std::string& name) override {
        if (name != "Next" && name != "Gps") return false;
        frames += 3;
        return true;
    }
    std::vector<std::string> Controls() const override { return {"Next", "Gps"}; }
    std::vector<std::string> ControlPlaces() const override {
        return {"Next 1 2 3 4", "Gps 5 6 7 8"};
    }
    bool Screenshot(const std::string& file, std::string& error) override {
        Frame();
        if (file == "bad.png") {
            error = "cannot write bad.png";
            return false;
        }
        return true;
    }
    std::pair<int, int> Resize(int width, int height) override {
        Frame();
        return {width, height};
    }
    long long frames = 0;
    long long closeAt = 1'000'000;
    long long buildEvery = 20;
};

struct ScriptRun {
    int status;
    std::string out, err;
    long long frames;
};

ScriptRun RunScript(const std::string& text, StandIn target = {}) {
    std::istringstream script(text);
    std::ostringstream out, err;
    const int status = RunViewScript(script, "s.viewscript", target, out, err);
    return {status, out.str(), err.str(), target.frames};
}

TEST(ViewScriptTest, EachCommandRunsItsFramesAndSaysWhatHappened) {
    const ScriptRun run = RunScript(
        "# a comment\n\nwait-built\nframes 5\nclick Next\nscreenshot a.png\nresize 800 600\n"
        "controls\nquit\nframes 100\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // 20 frames until the first hole, 5 from frames, 3 from the click and 1 each from screenshot
    // and resize. The controls line adds none.
    EXPECT_EQ(run.frames, 20 + 5 + 3 + 1 + 1) << "quit ends the script";
    EXPECT_EQ(run.out,
              "frame 28: click Next\nframe 29: screenshot a.png\nframe 30: size 800x600\n"
              "frame 30: control Next 1 2 3 4\nframe 30: control Gps 5 6 7 8\n");
}

TEST(ViewScriptTest, ABadLineIsNamedAndEndsTheRun) {
    struct Case {
        const char* script;
        const char* err;
    };
    // The twenty-digit count does not fit in 64 bits and must be refused, not wrapped to a small
    // number. The message for bad.png comes from the target, so it carries no script name or line.
    const Case cases[] = {
        {"frames\n", "golfview: s.viewscript:1: frames needs a count from 0 to 36000\n"},
        {"frames -1\n", "golfview: s.viewscript:1: frames needs a count from 0 to 36000\n"},
        {"frames 36001\n", "golfview: s.viewscript:1: frames needs a count from 0 to 36000\n"},
        {"frames 99999999999999999999\n",
         "golfview: s.viewscript:1: frames needs a count from 0 to 36000\n"},
        {"frames 1\nclick\n", "golfview: s.viewscript:2: click needs a control's name\n"},
        {"click Nowhere\n",
         "golfview: s.viewscript:1: no control named Nowhere here; the controls here: Next, Gps\n"},
        {"screenshot\n", "golfview: s.viewscript:1: screenshot needs a file name\n"},
        {"screenshot bad.png\n", "golfview: cannot write bad.png\n"},
        {"resize 63 600\n", "golfview: s.viewscript:1: resize needs WIDTH HEIGHT\n"},
        {"resize 800\n", "golfview: s.viewscript:1: resize needs WIDTH HEIGHT\n"},
        {"resize 8193 600\n", "golfview: s.viewscript:1: resize needs WIDTH HEIGHT\n"},
        {"jump\n", "golfview: s.viewscript:1: unknown command 'jump'\n"},
    };
    for (const Case& c : cases) {
        // A valid line follows each bad one, and the error text must still be just the one
        // message.
        const ScriptRun run = RunScript(std::string(c.script) + "frames 7\n");
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_EQ(run.err, c.err) << c.script;
    }
    StandIn neverBuilds;
    // HolesBuilt now stays at 0, so wait-built has to give up by itself.
    neverBuilds.buildEvery = 0;
    const ScriptRun waited = RunScript("wait-built\n", neverBuilds);
    EXPECT_EQ(waited.status, 1);
    EXPECT_EQ(waited.err, "golfview: s.viewscript:1: no hole was built\n");
    EXPECT_EQ(waited.frames, 3600) << "a minute of frames";
}

TEST(ViewScriptTest, AClosedWindowEndsTheScript) {
    StandIn closing;
    closing.closeAt = 10;
    // The window closes on the tenth frame of the first line. The second line must add no frames
    // and the screenshot must print nothing, yet the status is 0: closing is not an error.
    const ScriptRun run = RunScript("frames 100\nframes 100\nscreenshot a.png\n", closing);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.frames, 10);
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace golfview::demo
