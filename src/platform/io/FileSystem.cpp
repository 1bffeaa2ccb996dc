/*
 * Reads whole files up to a size limit, writes files so that the target name never shows a
 * half-written one, and answers small questions about paths and folders. A write goes through
 * Open, Write and Commit: the bytes go to a fresh file beside the target, which is renamed onto it
 * at the end, and a failure or destruction before that removes the fresh file. The names of fresh
 * files also stand in a fixed table shared by the whole process, from which RemoveFreshFiles
 * deletes them on an interrupt. Failures come back as text.
 */
#include "platform/io/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace golfview::platform {

namespace fs = std::filesystem;

std::string OpenErrorMessage(const std::string& path) {
    // Read first, before building the message can change it. ReadWholeFile zeroes errno before its
    // open, so a 0 here means the stream left no reason.
    const int error = errno;
    return "Could not open file '" + path +
           "': " + (error != 0 ? std::strerror(error) : "unknown error");
}

// Nothing returned means the name is fine. Case is ignored, so shot.PNG passes, while a file named
// just .png has no extension and is refused.
std::optional<std::string> NotPngNameReason(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") return std::nullopt;
    return "cannot write " + path + ": images are written as PNG only; name the file .png";
}

std::optional<std::string> NotAFileReason(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return std::nullopt;  // opening it says why
    if (fs::is_directory(status)) return "it is a folder";
    if (!fs::is_regular_file(status)) return "it is not a regular file";
    return std::nullopt;
}

namespace {

// A limit as people write it: 64 KiB, 4 MiB.
std::string SizeText(std::uintmax_t bytes) {
    // Only whole mebibytes are given as MiB: 4194304 gives 4 MiB, 1572864 gives 1536 KiB.
    return bytes >= (std::uintmax_t{1} << 20) && bytes % (std::uintmax_t{1} << 20) == 0
               ? std::to_string(bytes >> 20) + " MiB"
               : std::to_string(bytes >> 10) + " KiB";
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::uintmax_t maxBytes, std::size_t spare) {
    FileRead result;
    // A pipe or a device in a course folder would block the read or never end.
    if (const auto reason = NotAFileReason(path)) {
        result.Error = "Could not open file '" + path + "': " + *reason;
        return result;
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // An early refusal by the reported size. The loop below checks again, because the size may be
    // unknown or the file may grow while it is read.
    if (!ec && size > maxBytes) {
        result.Error =
            "Could not read file '" + path + "': it is larger than " + SizeText(maxBytes);
        return result;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.Error = OpenErrorMessage(path);
        return result;
    }
    Bytes data;
    // Sized once: grown a piece at a time, a large file would be copied on every doubling. (A
    // size past any sane course file is left to grow, and to fail, as it is read.)
    if (!ec && size < (std::uintmax_t{1} << 30))
        data.reserve(static_cast<std::size_t>(size) + spare);
    std::array<char, 65536> buffer{};
    // The last, short read fails the stream but still delivers bytes, so gcount decides: 70000
    // bytes come as 65536, then 4464, then none.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        data.insert(data.end(), buffer.data(), buffer.data() + in.gcount());
        if (data.size() > maxBytes) {
            result.Error =
                "Could not read file '" + path + "': it is larger than " + SizeText(maxBytes);
            return result;
        }
    }
    // Reaching the end sets only the eof and fail bits; bad means the read itself broke, and the
    // partial data is not handed out.
    if (in.bad()) {
        result.Error = "Could not read file '" + path + "'";
        return result;
    }
    result.Data = std::move(data);
    return result;
}

namespace {

// The fresh files being written, for RemoveFreshFiles: fixed storage, so that a signal handler
// reads it without allocating or locking. A slot is Ready only while its name is complete.
enum SlotState : int { kFree, kFilling, kReady };
struct FreshSlot {
    // Guards Path: the name is written only by whoever moved the state from kFree to kFilling.
    std::atomic<int> State{kFree};
    char Path[PATH_MAX];
};
constexpr int kFreshSlots = 16;
std::array<FreshSlot, kFreshSlots> g_fresh;

// Returns -1 when the name is too long or no slot is free; the write then goes on, unlisted. The
// exchange lets one thread win a slot, and kReady is stored after the copy, so a reader that sees
// it finds the full name.
int ClaimSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kFreshSlots; ++i) {
        int expected = kFree;
        if (g_fresh[i].State.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(g_fresh[i].Path, path.c_str(), path.size() + 1);
            g_fresh[i].State.store(kReady);
            return i;
        }
    }
    return -1;  // more at once than any tool writes: only an interrupt would leave it behind
}

void FreeSlot(int slot) {
    if (slot >= 0) g_fresh[static_cast<std::size_t>(slot)].State.store(kFree);
}

std::string Reason() { return std::strerror(errno); }

std::string ExistsText(const std::string& target) {
    return target + " exists (give --force to replace it)";
}

// Renames `fresh` onto `target`; without `replace` only while the name is free (EEXIST else).
bool PutInPlace(const std::string& fresh, const std::string& target, bool replace) {
    if (replace) return ::rename(fresh.c_str(), target.c_str()) == 0;
#ifdef RENAME_NOREPLACE
    // The check for a free name and the rename are one step in the kernel, so a file created in
    // between is not overwritten.
    return ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
#else
    // A hard link fails with EEXIST when the name is taken, which gives the same guarantee; the
    // fresh name is then dropped.
    if (::link(fresh.c_str(), target.c_str()) != 0) return false;
    ::unlink(fresh.c_str());
    return true;
#endif
}

}  // namespace

void RemoveFreshFiles() {
    for (FreshSlot& slot : g_fresh) {
        // Slots being filled are passed over, as their names may be incomplete. States are left as
        // they are.
        if (slot.State.load() == kReady) ::unlink(slot.Path);
    }
}

// The mask can only be read by setting it, hence the second call to put it back. A mask of 022
// gives 0644.
unsigned NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

std::optional<std::string> OutputRefusal(const std::string& target, bool replace) {
    struct stat status {};
    // lstat looks at a link itself, so a dangling link counts as existing.
    if (::lstat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return "cannot write " + target + ": " + Reason();
    }
    if (!replace && S_ISLNK(status.st_mode)) {
        return target +
               " exists and is a link (give --force to replace the link itself; what it leads to "
               "is never written)";
    }
    if (!replace) return ExistsText(target);
    // A link is replaced, not followed; anything but a file or a link stays.
    if (S_ISDIR(status.st_mode)) return "cannot replace " + target + ": it is a folder";
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return "cannot replace " + target + ": it is not a regular file";
    return std::nullopt;
}

FileInPlace::~FileInPlace() { Discard(); }

// May be called at any time, also twice. The file is unlinked before its slot is freed, so an
// interrupt in between still finds the name. After a successful Commit nothing is left for it to
// remove.
void FileInPlace::Discard() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    if (!_fresh.empty()) ::unlink(_fresh.c_str());
    _fresh.clear();
    FreeSlot(_slot);
    _slot = -1;
}

bool FileInPlace::Open(const std::string& target, unsigned mode, bool replace, std::string& error) {
    Discard();
    if (auto reason = OutputRefusal(target, replace)) {
        error = std::move(*reason);
        return false;
    }
    const fs::path path(target);
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // In the target's own folder, so that the rename stays within one file system. mkostemp
    // overwrites the six X's with a unique ending, which is why the name is stored only
    // afterwards.
    std::string fresh = (parent / ("." + path.filename().string() + ".new-XXXXXX")).string();
    const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + target + ": " + Reason();
        return false;
    }
    _fd = fd;
    _fresh = fresh;
    _slot = ClaimSlot(_fresh);
    _target = target;
    _replace = replace;
    // mkostemp creates the file for its owner only. fchmod ignores the umask, so `mode` must
    // already allow for it, as NewFileMode does.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        error = "cannot write " + target + ": " + Reason();
        Discard();
        return false;
    }
    return true;
}

bool FileInPlace::Write(std::string_view bytes, std::string& error) {
    if (_fd < 0) {
        error = "cannot write " + _target + ": it is not open";
        return false;
    }
    // One call may take only part of the bytes, so the loop goes on from `done`; an interrupted
    // call is simply repeated.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the message.
            if (n == 0) errno = EIO;
            error = "cannot write " + _target + ": " + Reason();
            Discard();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool FileInPlace::Commit(std::string& error) {
    if (_fd < 0) {
        error = "cannot write " + _target + ": it is not open";
        return false;
    }
    // The bytes are forced to disk before the rename, so that after a crash the target name does
    // not lead to contents that were never stored.
    bool ok = ::fsync(_fd) == 0;
    ok = ::close(_fd) == 0 && ok;
    // Cleared even if close failed, so that Discard does not close a number that may by now belong
    // to another file.
    _fd = -1;
    if (!ok) {
        error = "cannot write " + _target + ": " + Reason();
        Discard();
        return false;
    }
    // Without replace the name must still be free at the moment of the rename.
    if (!PutInPlace(_fresh, _target, _replace)) {
        // The name may have been taken since Open checked it. The text is built before Discard,
        // whose calls can change errno.
        error = errno == EEXIST ? ExistsText(_target) : "cannot write " + _target + ": " + Reason();
        Discard();
        return false;
    }
    // Forgetting the name keeps Discard and the destructor from unlinking it later.
    _fresh.clear();
    FreeSlot(_slot);
    _slot = -1;
    return true;
}

bool WriteFileInPlace(const std::string& path, std::string_view bytes, unsigned mode, bool replace,
                      std::string& error) {
    // The first failing step ends the chain, and the destructor then clears up what it left.
    FileInPlace file;
    return file.Open(path, mode, replace, error) && file.Write(bytes, error) && file.Commit(error);
}

bool IsDirectory(const std::string& path) {
    // With an error code the call does not throw; a missing path just gives false.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

namespace {

// The names directly in a folder whose entry is (or is not) a regular file, sorted by name.
std::vector<std::string> ListEntries(const std::string& folder, bool regular) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that cannot be opened looks the same as an empty one; an error midway keeps the
    // names found so far.
    if (ec) return names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code typeError;
        // An entry whose type cannot be read counts as not regular, so it shows up in
        // ListOtherEntries.
        if (it->is_regular_file(typeError) == regular)
            names.push_back(it->path().filename().string());
    }
    // Folders are read in no fixed order; sorting by bytes makes the result repeatable, with B
    // before a.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> ListFiles(const std::string& folder) { return ListEntries(folder, true); }

std::vector<std::string> ListOtherEntries(const std::string& folder) {
    return ListEntries(folder, false);
}

// Adds a slash only where one is needed: x and a give x/a, as do x/ and a. An empty folder leaves
// the name relative rather than putting it under the root.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace golfview::platform
