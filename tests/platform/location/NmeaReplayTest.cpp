/*
 * Tests reading positions from NMEA text and replaying a recorded log against a clock.
 * ParseNmeaSentence is checked line by line first. The replay tests then write a log, call Start,
 * which reads the file and collects its fixes, and move the hand-set clock `now` to see which fix
 * LastFix gives. Failures must show in Status and as a single logged line, without an exception.
 * Nothing here sleeps, since the replay gets its time from a callback.
 */
#include "platform/location/NmeaReplay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace golfview::platform {
namespace {

// The numbers are compared only when fix is true; refused sentences carry zeros as filler. Angles
// are signed decimal degrees, and seconds count from midnight.
struct SentenceCase {
    const char* line;
    bool fix;
    double latitude, longitude, seconds;
};

// The first two are the widely published reference sentences for 12:35:19 at 48°07.038' N,
// 11°31.000' E.
TEST(NmeaTest, PositionSentences) {
    // Angles come as degrees followed by minutes: 4807.038 is 48 + 7.038 / 60 = 48.1173. The time
    // 123519 is 12 * 3600 + 35 * 60 + 19 = 45319 seconds. South and west turn negative, so
    // 3351.600,S is -33.86. A sentence without a checksum is accepted, but one with a wrong
    // checksum is not, and the talker letters after the dollar sign may differ (GP, GN, GL).
    const SentenceCase cases[] = {
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", true, 48.1173,
         11.516667, 45319},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n", true, 48.1173,
         11.516667, 45319},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48", false, 0, 0,
         0},                                                                     // checksum
        {"$GPGGA,123519,4807.038,N,01131.000,E,0,00,,,M,,M,,", false, 0, 0, 0},  // no fix
        {"$GPRMC,123519,V,4807.038,N,01131.000,E,,,230394,,", false, 0, 0, 0},   // void
        {"$GNRMC,000001.5,A,3351.600,S,15112.300,W,0.0,0.0,010127,,", true, -33.86, -151.205, 1.5},
        {"$GLGGA,235959,0000.000,N,00000.000,E,2,05,1.0,0,M,0,M,,", true, 0.0, 0.0, 86399},
        {"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74", false, 0, 0, 0},
        {"$GPGGA,123519,4807.038,X,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false, 0, 0,
         0},  // hemisphere
        {"$GPGGA,123519,4867.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false, 0, 0,
         0},  // 67 minutes
        {"$GPGGA,abc", false, 0, 0, 0},
        {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false, 0, 0, 0},
    };
    for (const SentenceCase& c : cases) {
        SCOPED_TRACE(c.line);
        const auto fix = ParseNmeaSentence(c.line);
        ASSERT_EQ(fix.has_value(), c.fix);
        if (!fix) continue;
        EXPECT_NEAR(fix->Latitude, c.latitude, 1e-6);
        EXPECT_NEAR(fix->Longitude, c.longitude, 1e-6);
        EXPECT_NEAR(fix->Seconds, c.seconds, 1e-9);
    }
}

class NmeaReplayTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path); }
    // The stream is a temporary, so the file is flushed and closed before the call returns and a
    // following Start sees the whole text. Earlier contents are replaced.
    void Write(const std::string& text) { std::ofstream(path) << text; }

    // The process id and test name keep tests running side by side off each other's files. It must
    // stay declared before replay, which is built from it.
    std::string path = (std::filesystem::path(::testing::TempDir()) /
                        ("golfview-nmea-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".nmea"))
                           .string();
    // The replay's clock in seconds, read through the callback; tests move it by assigning to it.
    double now = 10.0;
    std::vector<std::string> logged;
    NmeaReplay replay{path, [this] { return now; },
                      [this](const std::string& l) { logged.push_back(l); }};
};

// The five lines make three fixes: the GSV line has no position, and the RMC line repeats the
// moment of the GGA before it. Midnight falls between the first and second fix, so 86398 to 0 must
// count as 2 seconds, not as a jump back. With Start at clock 10 the fixes are due at 10, 12 and
// 16.
TEST_F(NmeaReplayTest, FixesFollowTheirRecordedPaceFromTheStart) {
    Write(
        "$GPGSV,3,1,11*00\n"
        "$GPGGA,235958,4718.0000,N,00830.0000,E,1,08,0.9,45,M,47,M,,\n"
        "$GPRMC,235958,A,4718.0000,N,00830.0000,E,0,0,231226,,\n"        // the same moment
        "$GPGGA,000000,4718.0600,N,00830.0000,E,1,08,0.9,45,M,47,M,,\n"  // past midnight
        "$GPGGA,000004,4718.1200,N,00830.0000,E,1,08,0.9,45,M,47,M,,\n");
    EXPECT_EQ(replay.Status(), LocationStatus::Stopped);
    replay.Start(0.2f, 0.2f);
    ASSERT_EQ(replay.Status(), LocationStatus::Running);
    ASSERT_EQ(replay.Fixes().size(), 3u);
    // Each change is probed just before it is due and exactly when it is due. At 99, long after
    // the end, the last fix still stands.
    struct Step {
        double at;
        float latitude;
    } steps[] = {{10.0, 47.3f},   {11.9, 47.3f},   {12.0, 47.301f},
                 {15.9, 47.301f}, {16.0, 47.302f}, {99.0, 47.302f}};
    for (const Step& step : steps) {
        now = step.at;
        const auto fix = replay.LastFix();
        ASSERT_TRUE(fix);
        EXPECT_NEAR(fix->Latitude, step.latitude, 1e-5) << step.at;
        EXPECT_NEAR(fix->Longitude, 8.5f, 1e-5);
    }
    replay.Stop();
    EXPECT_EQ(replay.Status(), LocationStatus::Stopped);
    // Stopping withdraws the position, although the clock still stands past the last fix.
    EXPECT_FALSE(replay.LastFix());
    EXPECT_TRUE(logged.empty());
}

// The same object is started twice: a failed Start can be followed by another, which reads the
// file afresh and logs its own line.
TEST_F(NmeaReplayTest, AnUnreadableLogOrOneWithoutFixesFailsWithOneLine) {
    replay.Start(0.2f, 0.2f);  // no file yet
    EXPECT_EQ(replay.Status(), LocationStatus::Failed);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("cannot read"), std::string::npos);
    // The quality field after the longitude is 0, so the sentence is well formed but yields no
    // fix.
    Write("$GPGGA,123519,4807.038,N,01131.000,E,0,00,,,M,,M,,\n");
    replay.Start(0.2f, 0.2f);
    EXPECT_EQ(replay.Status(), LocationStatus::Failed);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[1].find("no position fix"), std::string::npos);
    EXPECT_FALSE(replay.LastFix());
}

// What is no log is refused at start with one line naming it, unread: a device that never ends, a
// pipe that would wait for a writer, a folder, a file past the limit, a line no sentence has.
TEST_F(NmeaReplayTest, OnlyABoundedRegularFileIsReplayed) {
    const std::string folder = path + "-d";
    const std::string fifo = path + "-fifo";
    const std::string huge = path + "-huge";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(huge).close();
    // One byte over the limit, the smallest size that must be refused.
    std::filesystem::resize_file(huge, NmeaReplay::kMaxLogBytes + 1);  // sparse
    const std::string sentence = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\n";
    struct Case {
        std::string file;
        std::string text;  // written to `path` first when the file is `path`
        std::string reason;
    };
    const Case cases[] = {
        {"/dev/zero", "", "it is not a regular file"},
        {fifo, "", "it is not a regular file"},
        {folder, "", "it is a folder"},
        {huge, "", "larger than 64 MiB"},
        {path, sentence + std::string(NmeaReplay::kMaxLineBytes + 1, 'x') + "\n" + sentence,
         "line 2 of " + path + " is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.file == path) Write(c.text);
        // The list is shared by the cases, so it is emptied for the count of one line to hold.
        logged.clear();
        // The file is fixed when a replay is built, so each case needs its own.
        NmeaReplay refused{c.file, [this] { return now; },
                           [this](const std::string& l) { logged.push_back(l); }};
        refused.Start(0.2f, 0.2f);
        EXPECT_EQ(refused.Status(), LocationStatus::Failed);
        EXPECT_FALSE(refused.LastFix());
        EXPECT_TRUE(refused.Fixes().empty());
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(c.reason), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find(c.file), std::string::npos) << logged[0];
    }
    // A line at the limit is still read.
    Write(std::string(NmeaReplay::kMaxLineBytes, 'x') + "\n" + sentence);
    // The long line is no sentence and is passed over. Running comes from the fix in the sentence
    // after it.
    replay.Start(0.2f, 0.2f);
    EXPECT_EQ(replay.Status(), LocationStatus::Running);
    // TearDown removes only `path`, so the extra names are cleared here.
    std::filesystem::remove(folder);
    std::filesystem::remove(fifo);
    std::filesystem::remove(huge);
}

}  // namespace
}  // namespace golfview::platform
