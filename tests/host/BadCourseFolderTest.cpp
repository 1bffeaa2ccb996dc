/*
 * Loads damaged course folders through a real viewer and checks how many holes loaded and what was
 * logged. Each test starts from a small good course written into its own temporary folder, and
 * damages a copy of it or builds a bad folder beside it. Load clears the captured log, sends the
 * message and ticks frames, so log checks must come before the next load. The closing load of the
 * good course runs in the same viewer, which shows that the failure left nothing stuck.
 */
#include "demo/CourseGenerator.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/base/Log.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace golfview {
namespace {

namespace fs = std::filesystem;

// Course folders that are broken in the ways a file system can break them. Each load must end
// with a clear log line (or load what is there) and leave the view ready for the next load.
class BadCourseFolderTest : public ::testing::Test {
protected:
    BadCourseFolderTest()
        : viewer({}, &host), scope(viewer.GetEngine()), log(viewer.GetEngine().GetLog()) {}
    void SetUp() override {
        demo::CourseOptions options;
        options.Holes = 2;
        options.ElevationPoints = 600;
        demo::WriteCourse((root / "good").string(), options);
    }
    // Only the root folder gets its permissions back here, not what lies inside, so a test that
    // locks a subfolder must unlock it itself or the removal cannot enter it. The error code keeps
    // a failed cleanup from throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    // The name must be new within the test: without an overwrite option, copying onto existing
    // files throws.
    fs::path Copy(const std::string& name) {
        fs::copy(root / "good", root / name, fs::copy_options::recursive);
        return root / name;
    }
    // Sends a load and runs frames until it settles; the number of holes it loaded.
    int Load(const fs::path& folder) {
        // The host's calls pile up over all loads of a test, so counting starts at the calls made
        // after this point.
        const std::size_t before = host.Calls.size();
        log.Clear();
        viewer.Controller().Load3DView(R"({"FilesPath": ")" + folder.string() +
                                       R"(", "HoleNumber": 1})");
        // All 300 frames run, five seconds of view time, with no early exit, so a second
        // hole-loaded call would be counted too.
        for (int i = 0; i < 300; ++i) viewer.Tick(1.0 / 60.0);
        int loaded = 0;
        for (std::size_t i = before; i < host.Calls.size(); ++i)
            loaded += host.Calls[i] == "orbelHoleLoaded()";
        return loaded;
    }
    bool Logged(const std::string& part) const {
        for (const std::string& line : log.Lines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    void ExpectUsableAfterwards() {
        EXPECT_EQ(Load(root / "good"), 1) << "the view did not load a good course afterwards";
    }

    // The process id and test name keep tests that run in parallel out of each other's folders.
    fs::path root = fs::path(::testing::TempDir()) /
                    ("golfview-badfolder-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Declaration order matters: the viewer takes the host's address, and the scope and log come
    // from the viewer's engine. Destruction runs in reverse, so both go before the viewer, and the
    // viewer before the host.
    golfview::testing::RecordingHost host;
    Viewer viewer;
    platform::Engine::Scope scope;
    platform::LogCapture log;
};

TEST_F(BadCourseFolderTest, APathThatIsAFile) {
    std::ofstream(root / "file.txt") << "no course";
    EXPECT_EQ(Load(root / "file.txt"), 0);
    EXPECT_TRUE(Logged((root / "file.txt").string()))
        << (log.Lines().empty() ? "" : log.Lines().back());
    ExpectUsableAfterwards();
}

TEST_F(BadCourseFolderTest, FoldersAndPipesWhereLayerFilesShouldBe) {
    const fs::path course = Copy("odd");
    fs::remove(course / "green.shp");
    fs::create_directory(course / "green.shp");
    fs::remove(course / "fairway.dbf");
    ASSERT_EQ(::mkfifo((course / "fairway.dbf").c_str(), 0600), 0);  // a read would wait for ever
    fs::remove(course / "elevation_data.json");
    ASSERT_EQ(::mkfifo((course / "elevation_data.json").c_str(), 0600), 0);
    Load(course);
    // The pipe is refused unread, with a line; the folder is no file and is passed over, by name.
    EXPECT_TRUE(Logged("fairway.dbf': it is not a regular file"));
    EXPECT_TRUE(Logged("green.shp is not a regular file"));
    ExpectUsableAfterwards();
}

TEST_F(BadCourseFolderTest, SymbolicLinkLoops) {
    const fs::path course = Copy("loops");
    fs::remove(course / "perimeter.shp");
    // The target is resolved from the link's own folder, so this link points at itself.
    fs::create_symlink("perimeter.shp", course / "perimeter.shp");
    fs::create_directory_symlink(".", course / "front");  // a split layout that contains itself
    fs::create_symlink("a", course / "b");
    fs::create_symlink("b", course / "a");
    EXPECT_EQ(Load(course), 0);
    EXPECT_TRUE(Logged("perimeter.shp is not a regular file"));
    fs::create_directory_symlink("loop", root / "loop");
    EXPECT_EQ(Load(root / "loop"), 0);
    EXPECT_TRUE(Logged((root / "loop").string()));
    ExpectUsableAfterwards();
}

TEST_F(BadCourseFolderTest, TenThousandUnrelatedFiles) {
    fs::create_directories(root / "crowd");
    for (int i = 0; i < 10000; ++i)
        std::ofstream(root / "crowd" / ("note-" + std::to_string(i) + ".txt")) << i;
    EXPECT_EQ(Load(root / "crowd"), 0);
    EXPECT_FALSE(log.Lines().empty());
    // The same crowd next to a real course does not stop it loading.
    const fs::path course = Copy("crowded");
    for (int i = 0; i < 10000; ++i)
        std::ofstream(course / ("note-" + std::to_string(i) + ".txt")) << i;
    EXPECT_EQ(Load(course), 1);
    ExpectUsableAfterwards();
}

TEST_F(BadCourseFolderTest, AnElevationFileOf200MegabytesIsRefusedUnread) {
    const fs::path course = Copy("huge");
    {
        std::ofstream json(course / "elevation_data.json", std::ios::binary);
        json << "{\"type\": \"MultiPoint\", \"coordinates\": [";
        // 200 blocks of 1,048,576 spaces make 209,715,200 bytes, exactly 200u << 20; the JSON text
        // around them takes the file above that. The JSON is valid, so only its size can cause the
        // refusal.
        const std::string spaces(1 << 20, ' ');
        for (int i = 0; i < 200; ++i) json << spaces;
        json << "]}";
    }
    ASSERT_GT(fs::file_size(course / "elevation_data.json"), 200u << 20);
    EXPECT_EQ(Load(course), 0);
    EXPECT_TRUE(Logged("larger than")) << (log.Lines().empty() ? "" : log.Lines().back());
    ExpectUsableAfterwards();
}

TEST_F(BadCourseFolderTest, AShapefileWhoseHeaderLiesAboutItsLength) {
    for (const std::uint32_t words : {0x7fffffffu, 50u, 0u}) {
        SCOPED_TRACE(words);
        const fs::path course = Copy("lying-" + std::to_string(words));
        // Opening for both reading and writing keeps the contents; an output stream alone would
        // empty the file.
        std::fstream shp(course / "fairway.shp", std::ios::in | std::ios::out | std::ios::binary);
        // A shapefile header stores the file length at byte 24, big-endian, in 16-bit words. So 50
        // is written as 0, 0, 0, 50 and claims 100 bytes, the header alone with no records.
        const unsigned char length[4] = {
            static_cast<unsigned char>(words >> 24), static_cast<unsigned char>(words >> 16),
            static_cast<unsigned char>(words >> 8), static_cast<unsigned char>(words)};
        shp.seekp(24);
        shp.write(reinterpret_cast<const char*>(length), 4);
        shp.close();
        // The records are read to the end of the file, whatever the header says.
        EXPECT_EQ(Load(course), 1);
    }
    ExpectUsableAfterwards();
}

TEST_F(BadCourseFolderTest, UnreadableFiles) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const fs::path course = Copy("locked");
    fs::permissions(course / "green.shp", fs::perms::none);
    Load(course);
    EXPECT_TRUE(Logged("green.shp"));
    fs::permissions(course, fs::perms::none);
    EXPECT_EQ(Load(course), 0);
    EXPECT_FALSE(log.Lines().empty());
    // Without this the teardown could not delete the folder's contents.
    fs::permissions(course, fs::perms::owner_all);
    ExpectUsableAfterwards();
}

}  // namespace
}  // namespace golfview
