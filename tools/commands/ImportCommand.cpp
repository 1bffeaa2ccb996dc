// import: course folders from mapped golf features, through the importer of CourseImport.h.
#include "commands/Commands.h"

#include "SafeFiles.h"
#include "import/CourseImport.h"
#include "import/HeightSampling.h"
#include "import/Progress.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace golfview::tools {
namespace {

struct ImportArguments {
    ImportOptions Options;
    std::string Layout = "flat";
    bool List = false;
    bool Force = false;
};

int ListSourceCourses(const ImportOptions& options) {
    try {
        std::cout << CourseListing(ListCourses(options.Source), options.ListJson);
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

// Several courses (or --all) into folders of their own below --out, read from the source once.
int ImportSeveral(const ImportOptions& options, bool force) {
    nlohmann::json summary;
    ImportProgress progress(stderr, ImportProgress::ModeFor(stderr, options.Quiet));
    const int status =
        WriteCourseFolder(options.Out, force, [&](const std::filesystem::path& built) {
            ImportOptions into = options;
            into.Out = built.string();
            summary = ImportCourses(into, [&](const nlohmann::json& course, int done, int total) {
                progress.Done(course, done, total);
            });
        });
    progress.Finish();
    if (status != 0) return status;
    const std::string report = (std::filesystem::path(options.Out) / "report.json").string();
    if (!options.Quiet) std::cout << ReadableSummary(summary) << "report: " << report << '\n';
    if (summary["failed"].get<int>() > 0) {
        return Fail(fmt::format("{} of the courses with holes could not be written (see {})",
                                summary["failed"].get<int>(), report));
    }
    return 0;
}

// Lists the courses of a source, or imports one into --out (built beside it and put in place
// whole) and prints the report.
int Import(ImportArguments& arguments) {
    ImportOptions& options = arguments.Options;
    options.Split = arguments.Layout == "split";
    if (arguments.List) return ListSourceCourses(options);
    if (!options.All && options.Courses.empty())
        return Fail("import needs --course ID|NAME, --all or --list");
    if (options.Out.empty()) return Fail("import needs --out DIR");
    // The range check passes NaN, which compares with nothing.
    if (!import::IsViewerHeight(options.Height)) {
        return Fail(fmt::format("--height {}: no height the viewer takes ({} to {} m)",
                                options.Height, import::kLowestHeight, import::kHighestHeight));
    }
    if (options.All || options.Courses.size() > 1) return ImportSeveral(options, arguments.Force);
    options.Course = options.Courses.front();
    nlohmann::json report;
    const int status =
        WriteCourseFolder(options.Out, arguments.Force, [&](const std::filesystem::path& built) {
            ImportOptions into = options;
            into.Out = built.string();
            report = ImportCourse(into);
        });
    if (status != 0) return status;
    std::cout << ReadableReport(report);
    std::cout << "report: "
              << (std::filesystem::path(options.Out).lexically_normal() / "report.json").string()
              << '\n';
    return 0;
}

}  // namespace

Command AddImportCommand(CLI::App& app) {
    auto arguments = std::make_shared<ImportArguments>();
    ImportOptions& options = arguments->Options;
    CLI::App* command = app.add_subcommand(
        "import",
        "Make course folders from mapped golf features (OpenStreetMap tags) through GDAL");
    command
        ->add_option("SOURCE", options.Source,
                     "A vector file: GeoJSON, OSM XML or PBF, GeoPackage, shapefile (.shp) or "
                     "FlatGeobuf")
        ->required();
    command->add_flag("--list", arguments->List, "List the source's courses and exit");
    command->add_option("--course", options.Courses,
                        "The course's id (as way/123) or name; several: each into a folder of "
                        "its own below --out");
    command->add_option("--out", options.Out, "The folder to write");
    command
        ->add_option("--holes", options.HoleSet,
                     "Only this set of holes: 1 for holes 1-18, 2 for 19-36, ...")
        ->check(CLI::Range(1, 100));
    command->add_option("--layout", arguments->Layout, "flat or split (front and back nines)")
        ->check(CLI::IsMember({"flat", "split"}));
    command->add_option("--dem", options.Dem,
                        "An elevation raster: GeoTIFF, ASCII grid or SRTM .hgt");
    command->add_option("--height", options.Height, "The ground's height without --dem, m")
        ->check(CLI::Range(import::kLowestHeight, import::kHighestHeight));
    command->add_option("--attribution", options.Attribution,
                        "The data's licence and attribution for the NOTICE (OpenStreetMap's by "
                        "default for OSM data)");
    command->add_flag("--force", arguments->Force, "Replace what the folder holds");
    command->add_flag("--all", options.All,
                      "Every course of the source, each into a folder of its own below --out");
    command->add_option("--jobs", options.Jobs, "Courses built at once (default: every core)")
        ->check(CLI::Range(1, 1024));
    command->add_flag("--quiet", options.Quiet, "No progress and no summary");
    command->add_flag("--json", options.ListJson, "With --list: the courses as JSON")
        ->needs("--list");
    Example(command, "golfview import BE.geojson --course way/59038300 --out limburg");
    return {command, [arguments] { return Import(*arguments); }};
}

}  // namespace golfview::tools
