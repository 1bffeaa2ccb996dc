/*
 * Builds output folders aside and moves them to their target only when finished. WriteCourseFolder
 * makes a folder beside the target with MakeBuildFolder, lets a callback fill it and swaps it in
 * with PutFolderInPlace; BuildFolderGuard removes it if a step fails. Single files go through the
 * platform layer, and RemoveFreshFilesOnSignals has that layer remove its fresh files when a
 * signal ends the program.
 */
#include "SafeFiles.h"

#include "CommandLine.h"
#include "platform/io/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace golfview::tools {
namespace {

namespace fs = std::filesystem;

std::string Reason() { return std::strerror(errno); }

// "NAME" in the target's folder with a suffix no other file has.
std::string TempPattern(const fs::path& target, const char* kind) {
    // Beside the target, so that the later rename stays within one folder. A bare name such as
    // hole gives ./.hole.new-XXXXXX, whose last six letters mkdtemp fills in.
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    return (parent / ("." + target.filename().string() + "." + kind + "-XXXXXX")).string();
}

}  // namespace

// Compares whole path parts, not text: /a/bc is not inside /a/b, while /a/b/c is. Links are
// resolved first, and parts that do not exist yet are allowed.
bool IsSameOrInside(const fs::path& inner, const fs::path& outer) {
    std::error_code error;
    const fs::path a = fs::weakly_canonical(fs::absolute(inner), error);
    const fs::path b = fs::weakly_canonical(fs::absolute(outer), error);
    if (error) return false;
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty()) continue;  // a trailing separator
        if (ai == a.end() || *ai != *bi) return false;
    }
    return true;
}

bool Exists(const fs::path& path) {
    std::error_code error;
    // A link is not followed, so one that points nowhere still counts as existing.
    return fs::exists(fs::symlink_status(path, error));
}

// If the parents cannot be made, mkdtemp fails as well and gives the reason. The caller must move
// or remove the folder returned. Its mode follows the umask: 022 gives 0755.
std::optional<fs::path> MakeBuildFolder(const fs::path& target, std::string& error) {
    std::error_code made;
    if (!target.parent_path().empty()) fs::create_directories(target.parent_path(), made);
    std::string pattern = TempPattern(target, "new");
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a folder beside " + target.string() + ": " + Reason();
        return std::nullopt;
    }
    // mkdtemp makes it private; the folder it becomes gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(pattern.c_str(), 0777 & ~mask);
    return fs::path(pattern);
}

bool PutFolderInPlace(const fs::path& built, const fs::path& target, bool replace,
                      std::string& error) {
    std::error_code status;
    const bool emptyFolder =
        fs::is_directory(fs::symlink_status(target, status)) && fs::is_empty(target, status);
    // rename puts a folder over an empty one in a single step, so nothing has to step aside. A
    // link to an empty folder does not count as one here.
    if (!Exists(target) || emptyFolder) {
        if (::rename(built.c_str(), target.c_str()) == 0) return true;
        error = "cannot put " + target.string() + " in place: " + Reason();
        return false;
    }
    if (!replace) {
        error = target.string() + " exists (give --force to replace it)";
        return false;
    }
    // The old one steps aside first, so a failure leaves it where it was.
    std::string aside = TempPattern(target, "old");
    // mkdtemp finds an unused name and rmdir frees it again, since a target that is a file could
    // not be renamed over a folder.
    if (::mkdtemp(aside.data()) == nullptr || ::rmdir(aside.c_str()) != 0 ||
        ::rename(target.c_str(), aside.c_str()) != 0) {
        error = "cannot replace " + target.string() + ": " + Reason();
        return false;
    }
    if (::rename(built.c_str(), target.c_str()) != 0) {
        error = "cannot put " + target.string() + " in place: " + Reason();
        ::rename(aside.c_str(), target.c_str());
        return false;
    }
    // The new folder is in place by now, so an old one that cannot be removed is not a failure.
    fs::remove_all(aside, status);
    return true;
}

bool WriteFileSafely(const fs::path& target, const std::string& bytes, unsigned mode, bool replace,
                     std::string& error) {
    return platform::WriteFileInPlace(target.string(), bytes, mode, replace, error);
}

bool MakeOutputFolder(const fs::path& folder, std::string& error) {
    std::error_code status;
    const fs::path plain = folder.lexically_normal();
    // A path such as out/ has an empty last part; with the slash kept, the check below would
    // follow a link instead of seeing it.
    const fs::path path = plain.filename().empty() ? plain.parent_path() : plain;
    if (fs::is_symlink(fs::symlink_status(path, status))) {
        error = "cannot write into " + folder.string() + ": it is a link (never written through)";
        return false;
    }
    fs::create_directories(path, status);
    if (!fs::is_directory(fs::symlink_status(path, status))) {
        error = "cannot make the folder " + folder.string();
        return false;
    }
    return true;
}

namespace {

// After the removal the default action is restored and the signal raised again, so the process
// ends by that signal and its parent can tell.
void RemoveFreshFilesAndEnd(int number) {
    platform::RemoveFreshFiles();
    ::signal(number, SIG_DFL);
    ::raise(number);
}

}  // namespace

void RemoveFreshFilesOnSignals() {
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (::sigaction(number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = &RemoveFreshFilesAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
    }
}

BuildFolderGuard::~BuildFolderGuard() {
    std::error_code error;
    // Once PutFolderInPlace has renamed the folder, Path no longer exists and nothing is removed.
    if (!Path.empty() && Exists(Path)) fs::remove_all(Path, error);
}

int WriteCourseFolder(const std::string& folder, bool force,
                      const std::function<void(const fs::path& built)>& write) {
    std::error_code status;
    const fs::path target = fs::path(folder).lexically_normal();
    // Refused before the callback does its work; PutFolderInPlace looks again, as the target may
    // have changed by then.
    if (Exists(target)) {
        const bool isFolder = fs::is_directory(target, status);
        if (!isFolder) return Fail(folder + " exists and is not a folder");
        if (!fs::is_empty(target, status) && !force) {
            return Fail(folder + " is not empty (give --force to replace what it holds)");
        }
    }
    try {
        std::string error;
        const auto built = MakeBuildFolder(target, error);
        if (!built) return Fail(error);
        // Set up before the callback runs, so that an exception from it also removes the
        // half-built folder.
        BuildFolderGuard guard{*built};
        write(*built);
        if (!PutFolderInPlace(*built, target, force, error)) return Fail(error);
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

}  // namespace golfview::tools
