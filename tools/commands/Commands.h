#pragma once

#include "CommandLine.h"

// The subcommands of the golfview program, one file each: every Add function declares its
// command's options on `app` and returns what runs it.
namespace golfview::tools {

Command AddHostScriptCommand(CLI::App& app);
Command AddKeygenCommand(CLI::App& app);
Command AddPackCommand(CLI::App& app);
Command AddMakeCourseCommand(CLI::App& app);
Command AddImportCommand(CLI::App& app);
Command AddInspectCommand(CLI::App& app);
Command AddRenderCommand(CLI::App& app);
Command AddFlyoverCommand(CLI::App& app);
Command AddViewCommand(CLI::App& app);
Command AddProfileCommand(CLI::App& app);

}  // namespace golfview::tools
