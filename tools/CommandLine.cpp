/*
 * Holds the option wording, error output and small input helpers that the subcommands have in
 * common. The flag helpers bind an option to a caller's variable, and Fail turns a message into a
 * line on stderr plus an exit status. NameKeyFile and Fail share one process-wide string: the key
 * file has to be named before a failure is reported for its name to show up in the message.
 */
#include "CommandLine.h"

#include "platform/io/FileSystem.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <string_view>

namespace golfview::tools {
namespace {

constexpr const char* kTrueShapeHelp =
    "Holes in their true shapes (by default east-west lengths are at the equator's scale, "
    "stretched by 1 / cos(latitude))";

constexpr const char* kGolferViewHelp =
    "The golfer's view: the whole hole from behind its tee, fitted to the screen, a flag that "
    "stands out, only the hole's own hazards labelled, no label over another (implies "
    "--true-shape)";

// Empty until NameKeyFile is called; it is changed without a lock, so calls from several threads
// would need one.
std::string g_keyFile;

}  // namespace

void NameKeyFile(const std::string& path) { g_keyFile = path; }

int Fail(const std::string& message) {
    static constexpr std::string_view kMismatch = "the private key does not match";
    std::string text = message;
    const auto at = text.find(kMismatch);
    if (at != std::string::npos && !g_keyFile.empty()) {
        // Inserts after the 15 characters of "the private key": with viewer.xml named, the message
        // reads "the private key in viewer.xml does not match".
        text.insert(at + std::string_view("the private key").size(), " in " + g_keyFile);
    }
    std::cerr << "golfview: " << text << '\n';
    return kFailed;
}

void Example(CLI::App* command, const std::string& text) {
    command->footer("\nExample:\n  " + text + "\n");
}

// CLI11 keeps the reference and writes to it while parsing, so the variable must outlive the
// parse.
void AddTrueShapeFlag(CLI::App* command, bool& trueShape) {
    command->add_flag("--true-shape", trueShape, kTrueShapeHelp);
}

void AddGolferViewFlag(CLI::App* command, bool& golferView) {
    command->add_flag("--golfer-view", golferView, kGolferViewHelp);
}

void AddElevationAidsFlag(CLI::App* command, bool& elevationAids) {
    command->add_flag("--elevation-aids", elevationAids,
                      "Elevation aids: each distance label also shows what it plays like, the "
                      "distance plus the rise to the target, and the hazards the line to the "
                      "green crosses get carries (the preferences' ElevationAids); with "
                      "inspect --labels --json, beside labels: playsLike, and carries as a list "
                      "of {hazard: bunker|water, reach, carry, reachPlaysLike, carryPlaysLike "
                      "(null when unavailable), nearPoint, farPoint}, nearest first");
}

std::string WithElevationAids(const std::string& preferencesJson) {
    nlohmann::ordered_json prefs =
        preferencesJson.empty() ? nlohmann::ordered_json::object()
                                : nlohmann::ordered_json::parse(preferencesJson, nullptr, false);
    // Text that is no JSON object is left for the preferences reader to refuse.
    if (!prefs.is_object()) return preferencesJson;
    // Replaces the value if the key is there already, false included. The other keys keep their
    // order: {"HoleNumber":3} becomes {"HoleNumber":3,"ElevationAids":true}.
    prefs["ElevationAids"] = true;
    return prefs.dump();
}

std::optional<std::string> ReadScript(const std::string& path, std::string& error) {
    // The limit is 4194304 bytes. The text comes back unparsed, so an empty file would be an empty
    // script and not an error.
    platform::FileRead read = platform::ReadWholeFile(path, 4 * 1024 * 1024);
    if (!read.Data) {
        error = "cannot read the script " + path + ": " + read.Error;
        return std::nullopt;
    }
    return std::string(read.Data->begin(), read.Data->end());
}

}  // namespace golfview::tools
