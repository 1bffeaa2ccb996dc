#include "CommandLine.h"

#include "platform/io/FileSystem.h"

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

std::string g_keyFile;

}  // namespace

void NameKeyFile(const std::string& path) { g_keyFile = path; }

int Fail(const std::string& message) {
    static constexpr std::string_view kMismatch = "the private key does not match";
    std::string text = message;
    const auto at = text.find(kMismatch);
    if (at != std::string::npos && !g_keyFile.empty()) {
        text.insert(at + std::string_view("the private key").size(), " in " + g_keyFile);
    }
    std::cerr << "golfview: " << text << '\n';
    return kFailed;
}

void Example(CLI::App* command, const std::string& text) {
    command->footer("\nExample:\n  " + text + "\n");
}

void AddTrueShapeFlag(CLI::App* command, bool& trueShape) {
    command->add_flag("--true-shape", trueShape, kTrueShapeHelp);
}

void AddGolferViewFlag(CLI::App* command, bool& golferView) {
    command->add_flag("--golfer-view", golferView, kGolferViewHelp);
}

std::optional<std::string> ReadScript(const std::string& path, std::string& error) {
    platform::FileRead read = platform::ReadWholeFile(path, 4 * 1024 * 1024);
    if (!read.Data) {
        error = "cannot read the script " + path + ": " + read.Error;
        return std::nullopt;
    }
    return std::string(read.Data->begin(), read.Data->end());
}

}  // namespace golfview::tools
