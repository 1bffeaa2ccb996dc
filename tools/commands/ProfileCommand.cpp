// profile: the hole's heights along its line of play, as a line chart.
#include "commands/Commands.h"

#include "HostPath.h"
#include "ProfileChart.h"
#include "holeview/CourseTerrainLoader.h"
#include "platform/io/FileSystem.h"
#include "position/DistanceLabels.h"
#include "position/HoleProfile.h"

#include <filesystem>
#include <memory>
#include <string>

namespace golfview::tools {
namespace {

// Draws the heights along one hole's line of play as an SVG or PNG chart. DrawProfile checks the
// output name, loads the hole through HostPath, samples the profile from the loader that is then
// current, lays out the chart and writes it in the format the extension names. AddProfileCommand
// fills the options that DrawProfile reads.
struct ProfileOptions {
    std::string Course;
    int Hole = 1;
    std::string Out;
    std::string PreferencesJson;
    bool Force = false;
};

int DrawProfile(const ProfileOptions& options) {
    const std::string extension = std::filesystem::path(options.Out).extension().string();
    // The comparison is case-sensitive, so hole3.svg is accepted and hole3.SVG is refused.
    if (extension != ".svg" && extension != ".png")
        return Fail("the profile is drawn into an .svg or .png file: " + options.Out);
    // Asked before the hole is loaded, so an output that cannot be written costs no loading time.
    if (const auto reason = platform::OutputRefusal(options.Out, options.Force))
        return Fail(*reason);
    std::string error;
    // The two empty arguments stand where render passes the wrapped key and IV.
    const auto prefs =
        HostPath::Preferences(options.Course, options.Hole, options.PreferencesJson, {}, {}, error);
    if (!prefs) return Fail(error);
    HostPath host({}, 1280, 720, false);
    if (!host.LoadHole(*prefs, 600, error)) return Fail(error);
    // The loader is reached through its static instance, so it is fetched only after LoadHole has
    // succeeded.
    const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr) return Fail("the hole view is missing");
    const position::HoleProfile profile =
        position::ShownHoleProfile(*loader, position::kProfileStepMetres);
    // A single point spans no distance, so a chart needs at least two.
    if (profile.Points.size() < 2) return Fail("the hole has no line of play to profile");
    const ProfileChart chart =
        LayOutProfile(profile, position::DisplayUnit(loader->Preferences.get()), options.Hole);
    if (extension == ".png") {
        if (!WriteProfilePng(chart, options.Out, options.Force, error)) return Fail(error);
        return 0;
    }
    // Only .svg can reach this point, because the first check refused other extensions and the
    // .png branch has returned.
    if (!platform::WriteFileInPlace(options.Out, ProfileSvg(chart), platform::NewFileMode(),
                                    options.Force, error)) {
        return Fail(error);
    }
    return 0;
}

}  // namespace

Command AddProfileCommand(CLI::App& app) {
    auto options = std::make_shared<ProfileOptions>();
    CLI::App* command =
        app.add_subcommand("profile", "Draw a hole's heights along its line of play");
    command->add_option("COURSE", options->Course, "The course folder")->required();
    command->add_option("--hole", options->Hole, "The hole")->check(CLI::Range(1, 18));
    command->add_option("--out", options->Out, "The chart to write, an .svg or .png file")
        ->required();
    command->add_option("--prefs", options->PreferencesJson,
                        "More preferences (DistanceUnit for the distance axis), as a JSON object");
    command->add_flag("--force", options->Force,
                      "Replace an existing chart (never through a link: a link is replaced)");
    Example(command, "golfview profile course --hole 3 --out hole3.svg");
    // The action shares ownership of the options, which CLI11 fills after this function has
    // returned.
    return {command, [options] { return DrawProfile(*options); }};
}

}  // namespace golfview::tools
