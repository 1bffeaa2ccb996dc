// import: course folders from mapped golf features, through the importer of CourseImport.h.
#include "commands/Commands.h"

#include "SafeFiles.h"
#include "import/CourseImport.h"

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

int ListSourceCourses(const std::string& source) {
    try {
        const auto courses = ListCourses(source);
        std::cout << fmt::format("{:<18} {:>5} {:>8}  {}\n", "id", "holes", "numbered", "name");
        for (const auto& c : courses) {
            std::cout << fmt::format("{:<18} {:>5} {:>8}  {}\n", c.Id, c.HoleLines,
                                     c.NumberedHoleLines, c.Name.empty() ? "(no name)" : c.Name);
        }
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

// Lists the courses of a source, or imports one into --out (built beside it and put in place
// whole) and prints the report.
int Import(ImportArguments& arguments) {
    ImportOptions& options = arguments.Options;
    options.Split = arguments.Layout == "split";
    if (arguments.List) return ListSourceCourses(options.Source);
    if (options.Course.empty()) return Fail("import needs --course ID|NAME or --list");
    if (options.Out.empty()) return Fail("import needs --out DIR");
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
                     "Any vector source GDAL reads: GeoJSON, OSM XML, shapefiles, ...")
        ->required();
    command->add_flag("--list", arguments->List, "List the source's courses and exit");
    command->add_option("--course", options.Course, "The course's id (as way/123) or name");
    command->add_option("--out", options.Out, "The folder to write");
    command
        ->add_option("--holes", options.HoleSet,
                     "Only this set of holes: 1 for holes 1-18, 2 for 19-36, ...")
        ->check(CLI::Range(1, 100));
    command->add_option("--layout", arguments->Layout, "flat or split (front and back nines)")
        ->check(CLI::IsMember({"flat", "split"}));
    command->add_option("--dem", options.Dem,
                        "An elevation raster GDAL reads (GeoTIFF, ASCII grid, SRTM .hgt)");
    command->add_option("--height", options.Height, "The ground's height without --dem, m")
        ->check(CLI::Range(-100.0, 9000.0));
    command->add_option("--attribution", options.Attribution,
                        "The data's licence and attribution for the NOTICE (OpenStreetMap's by "
                        "default for OSM data)");
    command->add_flag("--force", arguments->Force, "Replace what the folder holds");
    Example(command, "golfview import BE.geojson --course way/59038300 --out limburg");
    return {command, [arguments] { return Import(*arguments); }};
}

}  // namespace golfview::tools
