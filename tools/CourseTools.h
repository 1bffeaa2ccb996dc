#pragma once

#include "CourseImport.h"
#include "demo/CourseGenerator.h"
#include "holeview/ScreenBoxes.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace golfview::tools {

struct InspectOptions {
    std::string Course;
    std::string PrivateKeyXml;
    std::string WrappedFile;
    bool Elevation = false;
    bool Records = false;
    bool Heights = false;
    bool Json = false;
    int Hole = 0;                 // with --hole: the analysed hole in the output
    std::string SvgFile;          // with --svg: a picture of that hole from above
    bool Labels = false;          // with --labels: the hole's distance labels after the host path
    std::string PreferencesJson;  // more preferences for that load, as a JSON object
    bool TrueShape = false;       // the course's frame with true east-west lengths
    bool GolferView = false;      // --labels: built in the golfer's view
    int ScreenWidth = 0;          // with --screen WxH: the hole's screen boxes at that size
    int ScreenHeight = 0;
};

// Writes "golfview: MESSAGE" to stderr; the exit status of a failed command.
int Fail(const std::string& message);

// Why an encrypted course cannot be opened without the key and wrapped key the tool was not
// given, with how to give them; none when the course is plain or the keys are there.
std::optional<std::string> EncryptedWithoutKey(const std::string& course,
                                               const std::string& privateKeyXml,
                                               const std::string& wrappedFile);
// The .shp files of a course folder whose names are no layer the viewer reads.
std::vector<std::string> UnknownLayerFiles(const std::string& course);

// Each returns the process exit status and writes one clear line to stderr on failure. None
// replaces an existing file or folder without `force`, and a refused or failed one leaves what
// was there before.
int Keygen(const std::string& privateOut, const std::string& publicOut, bool force);
// Lists the courses of a source, or imports one into `options.Out` (built beside it and put in
// place whole) and prints the report.
int ImportCommand(const ImportOptions& options, bool list, bool force);
// Builds the packed course beside `destination`, saves the wrapped key and IV as
// DESTINATION.wrapped.json beside it (and prints them), then renames it into place.
int Pack(const std::string& source, const std::string& publicKeyFile,
         const std::string& destination, int aesBits, bool force);
// A synthetic course; with `force` it replaces whatever the folder held.
int MakeCourse(const std::string& folder, const demo::CourseOptions& options, bool force);
int Inspect(const InspectOptions& options);

// The wrapped key and IV of a `pack` answer; true with both empty when no file is named.
bool ReadWrappedKeys(const std::string& file, std::string& encryptedKey, std::string& encryptedIV,
                     std::string& error);

struct RenderOptions {
    std::string Course;
    std::string PrivateKeyXml;
    std::string WrappedFile;
    int Hole = 1;
    std::string PreferencesJson;  // more preferences for the load, as a JSON object
    int Width = 1280;
    int Height = 720;
    std::string Out;
    bool AllHoles = false;         // Out is a folder: hole-NN.png for every hole and overview.png
    bool ElevationPoints = false;  // also a marker at every measured elevation point
    bool Stats = false;            // print what the frame submitted and the fragments it shaded
    bool TrueShape = false;        // holes in their true shapes
    bool GolferView = false;       // the golfer's view (implies true shapes)
    bool ScreenBoxes = false;      // the screen boxes drawn over the picture
};

// The screen boxes of a hole view (holeview/ScreenBoxes.h) as JSON.
nlohmann::ordered_json ScreenBoxesJson(const golfview::ScreenBoxes& boxes);
// Draws them over an RGBA8 picture of that size, rows from the top.
void DrawScreenBoxes(const golfview::ScreenBoxes& boxes, std::vector<std::uint8_t>& rgba);

// Loads the course through the host path on a headless renderer, waits for the hole and writes
// the main camera's view as PNG.
int Render(const RenderOptions& options);

struct FlyoverOptions {
    RenderOptions View;  // Out: FILE.mp4 or a folder of numbered PNGs
    int Fps = 30;
    int MaxSeconds = 120;
};

// Renders the fly-over of one hole headless, frame by frame, and encodes it to H.264 MP4 with
// the ffmpeg program (without it: numbered PNGs next to the file asked for).
int Flyover(const FlyoverOptions& options);

struct ViewOptions {
    std::string Course;  // empty: the menu
    std::string DataPath = "demo-out/courses";
    std::string AssetsPath;  // empty: DataPath (or the course's parent folder)
    std::string PrivateKeyXml;
    std::string WrappedFile;  // the course is encrypted: opened through the harness
    std::string Location = "host";
    std::string ScriptFile;  // scripted controls, then quit
    int Width = 1280;
    int Height = 720;
    bool Headless = false;
    bool ListControls = false;  // print every screen's control names and exit
    bool TrueShape = false;     // holes in their true shapes
};

// The standalone viewer in a desktop window: the menu of demo courses, the course viewer, the
// test harness over the host-facing entry object and the Delaunay preview.
int View(const ViewOptions& options);

}  // namespace golfview::tools
