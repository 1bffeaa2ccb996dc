/*
 * Checks which log a line ends up in: a Log passes each written line to the sinks attached at that
 * moment, and AppLog() stands for the log of the engine whose Engine::Scope was opened last and is
 * still open.
 */
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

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
        // The inner scope has ended, so the first engine is current again: scopes nest like a
        // stack.
        AppLog().Write("first again");
    }
    EXPECT_EQ(firstLines.Lines(), (std::vector<std::string>{"to first", "first again"}));
    EXPECT_EQ(secondLines.Lines(), std::vector<std::string>{"to second"});
}

}  // namespace
}  // namespace golfview::platform
