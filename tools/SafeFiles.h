#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// What the course tools write, written so that a refused or failed command leaves what was there
// before: new folders are built beside their target and renamed into place, files are written to
// a fresh name and renamed over their target (a link is replaced, never followed).
namespace golfview::tools {

// Whether `inner` is `outer` or lies inside it, after links and ".." are resolved.
bool IsSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// Whether anything (a file, folder, link, even a dangling one) has that name.
bool Exists(const std::filesystem::path& path);

// A new, empty folder beside `target` (in its parent, made if missing), for building what will
// replace it. Null with the reason when it cannot be made.
std::optional<std::filesystem::path> MakeBuildFolder(const std::filesystem::path& target,
                                                     std::string& error);

// Renames the built folder to `target`. An existing target is replaced only with `replace` (then
// removed once the new one is in place); an empty folder is always replaced.
bool PutFolderInPlace(const std::filesystem::path& built, const std::filesystem::path& target,
                      bool replace, std::string& error);

// Writes a file under a fresh name beside `target` with the given mode, then renames it onto
// `target`: over an existing one only with `replace`. Never follows a link at `target`, never
// replaces a folder or a device (platform::FileInPlace: every output file goes through it).
bool WriteFileSafely(const std::filesystem::path& target, const std::string& bytes, unsigned mode,
                     bool replace, std::string& error);

// The folder a command writes numbered outputs into, made when missing; refused with the reason
// when it is a link (never written through) or no folder.
bool MakeOutputFolder(const std::filesystem::path& folder, std::string& error);

// Makes SIGINT, SIGTERM and SIGHUP remove the fresh files of writes under way before they end the
// program, so an interrupted command leaves no partial output.
void RemoveFreshFilesOnSignals();

// Removes a folder this tool built, on the way out of a failed command.
struct BuildFolderGuard {
    std::filesystem::path Path;
    ~BuildFolderGuard();
};

// Writes a course folder as every course tool does: refused on something that is no folder or
// on a folder that holds anything unless `force`; `write` fills a folder built beside the target,
// which is then put in place whole, so a failed write leaves what was there. The exit status,
// with the reason on stderr when it failed.
int WriteCourseFolder(const std::string& folder, bool force,
                      const std::function<void(const std::filesystem::path& built)>& write);

}  // namespace golfview::tools
