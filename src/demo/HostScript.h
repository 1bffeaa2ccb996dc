#pragma once

#include "platform/engine/Engine.h"
#include "platform/location/Location.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace golfview::demo {

struct HostScriptOptions {
    // The viewer's private key text; empty when none was given.
    std::string PrivateKeyXml;
    // Where fixes come from: "host" (the script's gps lines), "gpsd[:PORT]" (a daemon on this
    // machine) or "nmea:FILE" (a log replayed at its recorded pace).
    std::string Location = "host";
    // Holes in their true shapes (gv_config's true_shape).
    bool TrueShape = false;
    // The golfer's view (gv_config's golfer_view).
    bool GolferView = false;
    // Snapshots replace existing files (never through a link: a link is replaced).
    bool Force = false;
};

// Runs a script of host messages and frames against a fresh viewer through the C API, writing
// every host callback ("frame <n>: <callback>") and log line ("log: <line>") to out as it
// happens. A malformed line, a JSON text the viewer refuses or a snapshot that cannot be written
// stops the run with "line <k>: <reason>" on err. Returns the exit status: 0 when the script ran
// to its end, 1 for such a line, a course that did not load or when no viewer could be made.
// "snapshot FILE" lines make every frame draw on a headless renderer and save the main view as
// PNG (an existing file only with Force); "wait-hole" runs frames until the next hole has loaded.
// The fix source a --location text names, on the engine's clock, logging through `log`; none for
// "host" (the engine keeps its pushed fixes). False for a text that names no source.
bool MakeLocationSource(const std::string& name, platform::Engine& engine,
                        std::function<void(const std::string&)> log,
                        std::unique_ptr<platform::LocationService>& source);

int RunHostScript(std::istream& script, std::ostream& out, std::ostream& err,
                  const HostScriptOptions& options);

}  // namespace golfview::demo
