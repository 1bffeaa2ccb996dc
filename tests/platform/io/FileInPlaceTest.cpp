/*
 * Tests writing a file so that its target name shows either the complete new bytes or what stood
 * there before. WriteFileInPlace is run against each kind of thing that can occupy the target,
 * with and without leave to replace it. FileInPlace is then driven step by step through Open and
 * Write and dropped, to see that the bytes gather in a fresh file beside the target and vanish
 * with the object. Leftovers are found by their ".new-" names in a folder made for the test.
 */
#include "platform/io/FileSystem.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace golfview::platform {
namespace {

namespace fs = std::filesystem;

// Follows links. A file that can't be opened reads as an empty string, so a missing file and an
// empty one look the same here.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// SetUp gives each test a folder of its own, so FreshFiles counts only what that test left behind.
class FileInPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "golfview-inplace-XXXXXX").string();
        // mkdtemp fills in the X's within the string's own buffer, so after the call pattern holds
        // the real folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    // Names in the folder that a write left besides its target.
    int FreshFiles() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            count += entry.path().filename().string().find(".new-") != std::string::npos;
        return count;
    }
    fs::path folder;
};

// What stands at the target before, whether replacing is asked, and what must stand after: the
// new bytes, or the old state untouched with the reason. A link is never followed.
TEST_F(FileInPlaceTest, ReplacesOnlyWhatItMayAndNeverThroughALink) {
    enum class Before { Nothing, File, Link, DanglingLink, Folder, Pipe };
    struct Case {
        const char* what;
        Before before;
        bool replace;
        bool written;
        // Part of the message expected on refusal; not looked at when the write succeeds.
        const char* reason;
    };
    const Case cases[] = {
        {"a new name", Before::Nothing, false, true, ""},
        {"a file", Before::File, false, false, "exists (give --force to replace it)"},
        {"a file, replaced", Before::File, true, true, ""},
        {"a link", Before::Link, false, false, "exists and is a link"},
        {"a link, replaced", Before::Link, true, true, ""},
        {"a dangling link", Before::DanglingLink, false, false, "exists and is a link"},
        {"a dangling link, replaced", Before::DanglingLink, true, true, ""},
        {"a folder", Before::Folder, true, false, "it is a folder"},
        {"a pipe", Before::Pipe, true, false, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = folder / "out.txt";
        const fs::path precious = folder / "precious";
        // Clears what the last case left. For a link this removes the link itself and not the file
        // it points to, so precious survives.
        fs::remove_all(target);
        std::ofstream(precious) << "keep";
        switch (c.before) {
            case Before::Nothing:
                break;
            case Before::File:
                std::ofstream(target) << "old";
                break;
            case Before::Link:
                fs::create_symlink(precious, target);
                break;
            case Before::DanglingLink:
                fs::create_symlink(folder / "nowhere", target);
                break;
            case Before::Folder:
                fs::create_directory(target);
                break;
            case Before::Pipe:
                // Opening a pipe for writing normally waits for a reader, so a write that didn't
                // check the type first could hang here.
                ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
                break;
        }
        // Taken before the write and without following links, so a refused case can be shown to
        // have left the same kind of thing in place.
        const fs::file_type type = fs::symlink_status(target).type();
        std::string error;
        const bool written = WriteFileInPlace(target.string(), "new", 0640, c.replace, error);
        EXPECT_EQ(written, c.written) << error;
        // Writing through the link would change this file, and writing through the dangling one
        // would create "nowhere". Both are checked in each case, whether or not the write was
        // allowed.
        EXPECT_EQ(Read(precious), "keep");
        EXPECT_FALSE(fs::exists(folder / "nowhere"));
        EXPECT_EQ(FreshFiles(), 0);
        if (c.written) {
            // The link's own status is asked for: a regular file here means the link was replaced,
            // not followed.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
            EXPECT_EQ(Read(target), "new");
            // The mode passed in, 0640, is read and write for the owner and read for the group.
            // The mask drops bits outside the ordinary permissions.
            EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        } else {
            // The message must name the target as well as give the reason.
            EXPECT_NE(error.find(target.string()), std::string::npos) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_EQ(fs::symlink_status(target).type(), type);
            if (c.before == Before::File) {
                EXPECT_EQ(Read(target), "old");
            }
        }
    }
}

// A write that is not put in place leaves nothing: a file dropped before its commit, a folder
// that is missing, and every fresh file a signal handler would remove.
TEST_F(FileInPlaceTest, AnUnfinishedWriteLeavesNothing) {
    const fs::path target = folder / "out.png";
    std::string error;
    {
        // The inner block ends the object's life without a commit, so its destructor has to remove
        // the half-written file.
        FileInPlace file;
        ASSERT_TRUE(file.Open(target.string(), 0644, false, error)) << error;
        ASSERT_TRUE(file.Write("half", error)) << error;
        // The bytes are already on disk under the fresh name while the target's name is still
        // unused.
        EXPECT_EQ(FreshFiles(), 1);
        EXPECT_FALSE(fs::exists(target));
    }
    EXPECT_EQ(FreshFiles(), 0);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(WriteFileInPlace((folder / "none" / "x").string(), "x", 0644, false, error));
    EXPECT_NE(error.find("cannot write " + (folder / "none" / "x").string()), std::string::npos);
    FileInPlace first, second;
    ASSERT_TRUE(first.Open((folder / "a").string(), 0644, false, error));
    ASSERT_TRUE(second.Open((folder / "b").string(), 0644, false, error));
    EXPECT_EQ(FreshFiles(), 2);
    // Both objects are still alive here, so one call must clear several open writes, and their
    // destructors run afterwards with the files already gone.
    RemoveFreshFiles();
    EXPECT_EQ(FreshFiles(), 0);
}

}  // namespace
}  // namespace golfview::platform
