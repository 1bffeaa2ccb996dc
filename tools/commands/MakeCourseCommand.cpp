// make-course: a synthetic course folder.
#include "commands/Commands.h"

#include "SafeFiles.h"
#include "demo/CourseGenerator.h"

#include <filesystem>
#include <memory>
#include <string>

namespace golfview::tools {
namespace {

// Writes a generated course into a folder. AddMakeCourseCommand binds the options, some of them
// directly to fields of the nested CourseOptions, and MakeCourse completes those options from the
// layout name. The generator runs as a callback of WriteCourseFolder, which decides where the
// files are built.
struct MakeCourseArguments {
    std::string Folder;
    demo::CourseOptions Options;
    std::string Layout = "flat";
    bool Force = false;
};

// With --force it replaces whatever the folder held.
int MakeCourse(MakeCourseArguments& arguments) {
    // The option check admits only flat and split, so anything other than split means flat here.
    arguments.Options.Split = arguments.Layout == "split";
    return WriteCourseFolder(arguments.Folder, arguments.Force,
                             [&](const std::filesystem::path& built) {
                                 // The course goes into the folder handed to the callback, which
                                 // need not be the path the user gave.
                                 demo::WriteCourse(built.string(), arguments.Options);
                             });
}

}  // namespace

Command AddMakeCourseCommand(CLI::App& app) {
    auto arguments = std::make_shared<MakeCourseArguments>();
    // This reference points into the shared arguments, so the bindings below stay valid as long as
    // the returned action holds them.
    demo::CourseOptions& options = arguments->Options;
    CLI::App* command = app.add_subcommand("make-course", "Write a synthetic course");
    command->add_option("OUT", arguments->Folder, "The folder to write")->required();
    command->add_option("--holes", options.Holes, "Number of holes")->check(CLI::Range(1, 18));
    command->add_option("--layout", arguments->Layout, "flat or split")
        ->check(CLI::IsMember({"flat", "split"}));
    command->add_option("--elevation-points", options.ElevationPoints, "Measured points")
        ->check(CLI::Range(0, 10'000'000));
    command->add_option("--seed", options.Seed, "Seed");
    command->add_flag(
        "--point-layer", options.PointLayer,
        "Also write the elevation points as the PointZ layer Point, for golfview view");
    command->add_flag("--force", arguments->Force,
                      "Replace what the folder holds (it is emptied first)");
    Example(command, "golfview make-course course --holes 9 --elevation-points 5000 --seed 3");
    return {command, [arguments] { return MakeCourse(*arguments); }};
}

}  // namespace golfview::tools
