#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>

// What every subcommand of the golfview program shares: how it is declared and how it fails.
namespace golfview::tools {

// Exit statuses, the same in every subcommand.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// A subcommand as its Add function declared it: the parsed options live in `Run`, which does the
// work once the command line named it and returns the exit status.
struct Command {
    CLI::App* App = nullptr;
    std::function<int()> Run;
};

// Writes "golfview: MESSAGE" to stderr; the exit status of a failed command.
int Fail(const std::string& message);

// The private key file the command read, so that a course packed for another key is told apart
// by the file's name.
void NameKeyFile(const std::string& path);

// The footer of a command's help: how it is typically called.
void Example(CLI::App* command, const std::string& text);

// --true-shape, worded alike in every command that builds a hole.
void AddTrueShapeFlag(CLI::App* command, bool& trueShape);
// --golfer-view, for the commands that show a hole.
void AddGolferViewFlag(CLI::App* command, bool& golferView);
// --elevation-aids, which WithElevationAids turns into the preferences' key.
void AddElevationAidsFlag(CLI::App* command, bool& elevationAids);
std::string WithElevationAids(const std::string& preferencesJson);

// A script of host messages or controls, at most 4 MiB, from a regular file.
std::optional<std::string> ReadScript(const std::string& path, std::string& error);

}  // namespace golfview::tools
