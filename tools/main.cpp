// The golfview command-line program.
#include "CommandLine.h"
#include "SafeFiles.h"
#include "commands/Commands.h"
#include "golfview/golfview.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace golfview::tools {
namespace {

int Run(int argc, char** argv) {
    CLI::App app{"golfview: try golf courses without a host"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("golfview ") + gv_version());
    // Before any option is declared: every command's help shows its defaults.
    app.option_defaults()->always_capture_default();
    app.footer(
        "\nExit status: 0 success, 1 failure, 2 usage error. `golfview COMMAND --help` for each "
        "command.\n");

    // In the order the help lists them.
    const std::vector<Command> commands = {
        AddHostScriptCommand(app), AddKeygenCommand(app),  AddPackCommand(app),
        AddMakeCourseCommand(app), AddImportCommand(app),  AddInspectCommand(app),
        AddRenderCommand(app),     AddFlyoverCommand(app), AddViewCommand(app),
        AddProfileCommand(app),
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kUsage;
    }
    RemoveFreshFilesOnSignals();
    for (const Command& command : commands) {
        if (!command.App->parsed()) continue;
        const int status = command.Run();
        // What a command printed is its output too: a write that failed fails the command.
        if (!(std::cout << std::flush) && status == 0)
            return Fail("cannot write to the standard output");
        return status;
    }
    return 0;
}

}  // namespace
}  // namespace golfview::tools

// No exception leaves the program: whatever a command did not catch ends it with one line.
int main(int argc, char** argv) {
    try {
        return golfview::tools::Run(argc, argv);
    } catch (const std::exception& e) {
        return golfview::tools::Fail(e.what());
    } catch (...) {
        return golfview::tools::Fail("an unknown error");
    }
}
