#include "platform/base/Log.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <thread>

namespace golfview::platform {
namespace {

TEST(LogTest, LinesReachEverySinkAndDetachedSinksNoMore) {
    Log log;
    std::vector<std::string> a;
    std::vector<std::string> b;
    log.AddSink([&](std::string_view line) { a.emplace_back(line); });
    const int token = log.AddSink([&](std::string_view line) { b.emplace_back(line); });
    log.Write("one");
    log.RemoveSink(token);
    log.Write("two");
    EXPECT_EQ(a, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(b, std::vector<std::string>{"one"});
}

TEST(LogTest, AppLogIsTheCurrentEnginesLog) {
    Engine first;
    Engine second;
    LogCapture firstLines(first.GetLog());
    LogCapture secondLines(second.GetLog());
    {
        Engine::Scope scope(first);
        AppLog().Write("to first");
        {
            Engine::Scope inner(second);
            AppLog().Write("to second");
        }
        AppLog().Write("first again");
    }
    EXPECT_EQ(firstLines.Lines(), (std::vector<std::string>{"to first", "first again"}));
    EXPECT_EQ(secondLines.Lines(), std::vector<std::string>{"to second"});
}

// A log made current without an engine (the platform's own layers have none) is AppLog() on its
// thread only, inner scopes of either kind give way to it again, and after the last the
// process-wide log is back.
TEST(LogTest, AScopedLogIsAppLogOnItsThreadUntilItEnds) {
    Engine engine;
    Log own;
    LogCapture engineLines(engine.GetLog());
    LogCapture ownLines(own);
    Log* const processLog = &AppLog();
    {
        Log::Scope scope(own);
        AppLog().Write("own");
        Log* elsewhere = nullptr;
        std::thread([&] { elsewhere = &AppLog(); }).join();
        EXPECT_EQ(elsewhere, processLog);
        {
            Engine::Scope inner(engine);
            AppLog().Write("engine");
            {
                Log::Scope again(own);
                AppLog().Write("own inside the engine");
            }
            AppLog().Write("engine again");
        }
        AppLog().Write("own again");
    }
    EXPECT_EQ(&AppLog(), processLog);
    EXPECT_EQ(ownLines.Lines(),
              (std::vector<std::string>{"own", "own inside the engine", "own again"}));
    EXPECT_EQ(engineLines.Lines(), (std::vector<std::string>{"engine", "engine again"}));
}

// The host hears a line's own text; a capture also knows the file it was about, nested subjects
// give way to the outer one again, and lines outside any subject have none.
TEST(LogTest, CapturesNoteTheSubjectOfEachLine) {
    Log log;
    LogCapture capture(log);
    std::vector<std::string> host;
    log.AddSink([&](std::string_view line) { host.emplace_back(line); });
    log.Write("before");
    {
        Log::Subject outer(log, "course/green.shp");
        log.Write("The dBase table header cannot be read");
        {
            Log::Subject inner(log, "course/elevation_data.json");
            log.Write("bad elevation");
        }
        log.Write("again");
    }
    log.Write("after");
    EXPECT_EQ(host, (std::vector<std::string>{"before", "The dBase table header cannot be read",
                                              "bad elevation", "again", "after"}));
    EXPECT_EQ(capture.Subjects(),
              (std::vector<std::string>{"", "course/green.shp", "course/elevation_data.json",
                                        "course/green.shp", ""}));
    EXPECT_EQ(capture.Described(1), "course/green.shp: The dBase table header cannot be read");
    EXPECT_EQ(capture.Described(4), "after");
    {
        Log::Subject about(log, "course/green.shp");
        log.Write("course/green.shp is empty");
    }
    EXPECT_EQ(capture.Described(5), "course/green.shp is empty");
}

}  // namespace
}  // namespace golfview::platform
