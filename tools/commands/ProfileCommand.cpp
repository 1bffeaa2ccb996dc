// profile: the hole's heights along its line of play, as a line chart.
#include "commands/Commands.h"

#include "HostPath.h"
#include "geo/ProjectionHelper.h"
#include "holeview/CourseTerrainLoader.h"
#include "platform/io/FileSystem.h"
#include "position/DistanceLabels.h"
#include "position/HoleProfile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace golfview::tools {
namespace {

struct ProfileOptions {
    std::string Course;
    int Hole = 1;
    std::string Out;
    std::string PreferencesJson;
    bool Force = false;
};

// The chart: distance along the bottom in the labels' unit, height up the left in metres, the
// heights' range padded so that a level hole still shows a line.
std::string ProfileSvg(const position::HoleProfile& profile, DistanceUnitType unit, int hole) {
    constexpr double kWidth = 800, kHeight = 300, kLeft = 60, kRight = 20, kTop = 30, kBottom = 40;
    const double toUnit = unit == DistanceUnitType::Yard ? ProjectionHelper::MeterToYards : 1.0;
    const char* unitName = unit == DistanceUnitType::Yard ? "y" : "m";
    double lo = profile.Points.front()[1], hi = lo;
    for (const auto& p : profile.Points) {
        lo = std::min(lo, double{p[1]});
        hi = std::max(hi, double{p[1]});
    }
    lo = std::floor(lo - 1.0);
    hi = std::ceil(hi + 1.0);
    const double length = std::max(1.0, double{profile.Points.back()[0]} * toUnit);
    auto x = [&](double along) {
        return kLeft + along * toUnit / length * (kWidth - kLeft - kRight);
    };
    auto y = [&](double h) { return kTop + (hi - h) / (hi - lo) * (kHeight - kTop - kBottom); };
    std::string line;
    for (const auto& p : profile.Points) line += fmt::format("{:.1f},{:.1f} ", x(p[0]), y(p[1]));
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
        "viewBox=\"0 0 {0} {1}\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
        "<rect width=\"{0}\" height=\"{1}\" fill=\"white\"/>\n"
        "<text x=\"{2}\" y=\"18\">Hole {3}: rise {4:+.1f} m</text>\n",
        kWidth, kHeight, kLeft, hole, profile.Rise);
    // Axes, with a tick every round step of each.
    svg += fmt::format("<path d=\"M{0},{1}V{2}H{3}\" stroke=\"black\" fill=\"none\"/>\n", kLeft,
                       kTop, kHeight - kBottom, kWidth - kRight);
    const double distanceStep = length > 300 ? 100 : length > 120 ? 50 : 20;
    for (double d = 0; d <= length + 1e-6; d += distanceStep) {
        const double px = kLeft + d / length * (kWidth - kLeft - kRight);
        svg += fmt::format(
            "<path d=\"M{0:.1f},{1}v5\" stroke=\"black\"/><text x=\"{0:.1f}\" y=\"{2}\" "
            "text-anchor=\"middle\">{3}{4}</text>\n",
            px, kHeight - kBottom, kHeight - kBottom + 18, static_cast<long long>(d), unitName);
    }
    const double heightStep = hi - lo > 40 ? 10 : hi - lo > 10 ? 5 : 1;
    for (double h = std::ceil(lo / heightStep) * heightStep; h <= hi + 1e-6; h += heightStep) {
        svg += fmt::format(
            "<path d=\"M{0},{1:.1f}h-5\" stroke=\"black\"/><text x=\"{2}\" y=\"{3:.1f}\" "
            "text-anchor=\"end\">{4}m</text>\n",
            kLeft, y(h), kLeft - 8, y(h) + 4, static_cast<long long>(h));
    }
    svg += fmt::format(
        "<polyline points=\"{}\" fill=\"none\" stroke=\"#2e7d32\" stroke-width=\"2\"/>\n</svg>\n",
        line);
    return svg;
}

int DrawProfile(const ProfileOptions& options) {
    const std::string extension = std::filesystem::path(options.Out).extension().string();
    if (extension != ".svg") return Fail("the profile is drawn into an .svg file: " + options.Out);
    if (const auto reason = platform::OutputRefusal(options.Out, options.Force))
        return Fail(*reason);
    std::string error;
    const auto prefs =
        HostPath::Preferences(options.Course, options.Hole, options.PreferencesJson, {}, {}, error);
    if (!prefs) return Fail(error);
    HostPath host({}, 1280, 720, false);
    if (!host.LoadHole(*prefs, 600, error)) return Fail(error);
    const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr) return Fail("the hole view is missing");
    const position::HoleProfile profile =
        position::ShownHoleProfile(*loader, position::kProfileStepMetres);
    if (profile.Points.size() < 2) return Fail("the hole has no line of play to profile");
    if (!platform::WriteFileInPlace(
            options.Out,
            ProfileSvg(profile, position::DisplayUnit(loader->Preferences.get()), options.Hole),
            platform::NewFileMode(), options.Force, error)) {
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
    command->add_option("--out", options->Out, "The chart to write, an .svg file")->required();
    command->add_option("--prefs", options->PreferencesJson,
                        "More preferences (DistanceUnit for the distance axis), as a JSON object");
    command->add_flag("--force", options->Force,
                      "Replace an existing chart (never through a link: a link is replaced)");
    Example(command, "golfview profile course --hole 3 --out hole3.svg");
    return {command, [options] { return DrawProfile(*options); }};
}

}  // namespace golfview::tools
