// host-script: a script of host messages and frames against a fresh viewer.
#include "commands/Commands.h"

#include "CourseKeys.h"
#include "demo/HostScript.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace golfview::tools {
namespace {

// The parser fills these fields after AddHostScriptCommand has returned, and HostScript reads them
// when the command runs.
struct HostScriptArguments {
    std::string ScriptFile;
    std::string PrivateKeyFile;
    demo::HostScriptOptions Options;
};

// Takes the key into the options first, then reads the whole script, so a failure of either ends
// the command before any message runs. The exit status is otherwise the one RunHostScript returns;
// callbacks and errors go to the streams passed to it.
int HostScript(HostScriptArguments& arguments) {
    if (!TakePrivateKey(arguments.PrivateKeyFile, arguments.Options.PrivateKeyXml)) return kFailed;
    std::string error;
    const auto text = ReadScript(arguments.ScriptFile, error);
    if (!text) return Fail(error);
    std::istringstream script(*text);
    return demo::RunHostScript(script, std::cout, std::cerr, arguments.Options);
}

}  // namespace

// The options are bound by reference to the fields of `arguments`, so that object has to outlive
// this function. The returned lambda holds a copy of the shared pointer, which keeps it alive
// through parsing and the run.
Command AddHostScriptCommand(CLI::App& app) {
    auto arguments = std::make_shared<HostScriptArguments>();
    CLI::App* command = app.add_subcommand("host-script",
                                           "Run a script of host messages and frames, printing "
                                           "every host callback as it happens");
    command->add_option("FILE", arguments->ScriptFile, "The script")->required();
    AddPrivateKeyOption(command, arguments->PrivateKeyFile);
    AddTrueShapeFlag(command, arguments->Options.TrueShape);
    AddGolferViewFlag(command, arguments->Options.GolferView);
    command->add_option(
        "--location", arguments->Options.Location,
        "Where fixes come from: host (gps lines), gpsd[:PORT] on this machine, or nmea:FILE");
    command->add_flag("--force", arguments->Options.Force,
                      "Let snapshots replace existing files (never through a link: a link is "
                      "replaced)");
    Example(command, "golfview host-script tools/examples/demo.hostscript");
    return {command, [arguments] { return HostScript(*arguments); }};
}

}  // namespace golfview::tools
