// The golfview command-line program.
#include "CourseTools.h"
#include "demo/CourseGenerator.h"
#include "demo/HostScript.h"
#include "golfview/golfview.h"

#include "platform/io/FileSystem.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

constexpr std::uintmax_t kMaxKeyBytes = 64 * 1024;

// The private key comes from --private-key or from the file GOLFVIEW_PRIVATE_KEY_FILE names.
std::optional<std::string> ReadPrivateKey(const std::string& option, std::string& error) {
    std::string path = option;
    if (path.empty()) {
        if (const char* env = std::getenv("GOLFVIEW_PRIVATE_KEY_FILE")) path = env;
    }
    if (path.empty()) return std::string();
    // A key is a few kilobytes: a device, a pipe, a folder or a huge file is refused unread.
    golfview::platform::FileRead read = golfview::platform::ReadWholeFile(path, kMaxKeyBytes);
    if (!read.Data) {
        error = "cannot read the private key file " + path + ": " + read.Error;
        return std::nullopt;
    }
    std::string key(read.Data->begin(), read.Data->end());
    std::fill(read.Data->begin(), read.Data->end(), 0);
    return key;
}

// A script of host messages or controls, at most 4 MiB, from a regular file.
std::optional<std::string> ReadScript(const std::string& path, std::string& error) {
    golfview::platform::FileRead read = golfview::platform::ReadWholeFile(path, 4 * 1024 * 1024);
    if (!read.Data) {
        error = "cannot read the script " + path + ": " + read.Error;
        return std::nullopt;
    }
    return std::string(read.Data->begin(), read.Data->end());
}

// The key for a command into `into`; false, with the reason on stderr, when it cannot be read.
bool TakePrivateKey(const std::string& option, std::string& into) {
    std::string error;
    auto key = ReadPrivateKey(option, error);
    if (!key) {
        golfview::tools::Fail(error);
        return false;
    }
    into = std::move(*key);
    return true;
}

}  // namespace

// Exit statuses, the same in every subcommand.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kGolferViewHelp =
    "The golfer's view: the whole hole from behind its tee, fitted to the screen, a flag that "
    "stands out, only the hole's own hazards labelled, no label over another (implies "
    "--true-shape)";

constexpr const char* kTrueShapeHelp =
    "Holes in their true shapes (by default east-west lengths are at the equator's scale, "
    "stretched by 1 / cos(latitude))";

void Example(CLI::App* command, const std::string& text) {
    command->footer("\nExample:\n  " + text + "\n");
}

namespace {
int Run(int argc, char** argv);
}  // namespace

// No exception leaves the program: whatever a command did not catch ends it with one line.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        return golfview::tools::Fail(e.what());
    } catch (...) {
        return golfview::tools::Fail("an unknown error");
    }
}

namespace {

int Run(int argc, char** argv) {
    CLI::App app{"golfview: try golf courses without a host"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("golfview ") + gv_version());
    app.option_defaults()->always_capture_default();
    app.footer(
        "\nExit status: 0 success, 1 failure, 2 usage error. `golfview COMMAND --help` for each "
        "command.\n");

    std::string scriptPath;
    std::string privateKeyPath;
    CLI::App* hostScript = app.add_subcommand("host-script",
                                              "Run a script of host messages and frames, printing "
                                              "every host callback as it happens");
    hostScript->add_option("FILE", scriptPath, "The script")->required();
    hostScript->add_option("--private-key", privateKeyPath, "The viewer's private key (XML)");
    bool hostScriptTrueShape = false;
    hostScript->add_flag("--true-shape", hostScriptTrueShape, kTrueShapeHelp);
    std::string location = "host";
    hostScript->add_option(
        "--location", location,
        "Where fixes come from: host (gps lines), gpsd[:PORT] on this machine, or nmea:FILE");

    std::string privateOut;
    std::string publicOut;
    CLI::App* keygen = app.add_subcommand("keygen", "Make the viewer's RSA key pair");
    keygen->add_option("--private-out", privateOut, "The private key, in XML key-value form")
        ->required();
    keygen->add_option("--public-out", publicOut, "The public key, as PEM")->required();
    bool keygenForce = false;
    keygen->add_flag("--force", keygenForce, "Replace an existing key pair");
    Example(keygen, "golfview keygen --private-out viewer-key.xml --public-out viewer-key.pem");

    std::string packSource;
    std::string packPublicKey;
    std::string packOut;
    int aesBits = 256;
    CLI::App* pack = app.add_subcommand("pack", "Encrypt a course folder for delivery");
    pack->add_option("SRC", packSource, "The plain course folder")->required();
    pack->add_option("--public-key", packPublicKey, "The viewer's public key (PEM)")->required();
    pack->add_option("--out", packOut, "The folder to write")->required();
    pack->add_option("--aes", aesBits, "AES key size: 128, 192 or 256")
        ->check(CLI::IsMember({128, 192, 256}));
    bool packForce = false;
    pack->add_flag("--force", packForce, "Replace an existing packed folder");
    Example(pack, "golfview pack course --public-key viewer-key.pem --out packed > wrapped.json");

    std::string courseOut;
    golfview::demo::CourseOptions courseOptions;
    std::string layout = "flat";
    CLI::App* makeCourse = app.add_subcommand("make-course", "Write a synthetic course");
    makeCourse->add_option("OUT", courseOut, "The folder to write")->required();
    makeCourse->add_option("--holes", courseOptions.Holes, "Number of holes")
        ->check(CLI::Range(1, 18));
    makeCourse->add_option("--layout", layout, "flat or split")
        ->check(CLI::IsMember({"flat", "split"}));
    makeCourse->add_option("--elevation-points", courseOptions.ElevationPoints, "Measured points")
        ->check(CLI::Range(0, 10'000'000));
    makeCourse->add_option("--seed", courseOptions.Seed, "Seed");
    makeCourse->add_flag(
        "--point-layer", courseOptions.PointLayer,
        "Also write the elevation points as the PointZ layer Point, for golfview view");
    bool makeCourseForce = false;
    makeCourse->add_flag("--force", makeCourseForce,
                         "Replace what the folder holds (it is emptied first)");
    Example(makeCourse, "golfview make-course course --holes 9 --elevation-points 5000 --seed 3");

    golfview::tools::ImportOptions importOptions;
    bool importList = false;
    bool importForce = false;
    std::string importLayout = "flat";
    CLI::App* import = app.add_subcommand(
        "import",
        "Make course folders from mapped golf features (OpenStreetMap tags) through GDAL");
    import
        ->add_option("SOURCE", importOptions.Source,
                     "Any vector source GDAL reads: GeoJSON, OSM XML, shapefiles, ...")
        ->required();
    import->add_flag("--list", importList, "List the source's courses and exit");
    import->add_option("--course", importOptions.Courses,
                       "The course's id (as way/123) or name; several: each into a folder of "
                       "its own below --out");
    import->add_option("--out", importOptions.Out, "The folder to write");
    import
        ->add_option("--holes", importOptions.HoleSet,
                     "Only this set of holes: 1 for holes 1-18, 2 for 19-36, ...")
        ->check(CLI::Range(1, 100));
    import->add_option("--layout", importLayout, "flat or split (front and back nines)")
        ->check(CLI::IsMember({"flat", "split"}));
    import->add_option("--dem", importOptions.Dem,
                       "An elevation raster GDAL reads (GeoTIFF, ASCII grid, SRTM .hgt)");
    import->add_option("--height", importOptions.Height, "The ground's height without --dem, m")
        ->check(CLI::Range(-100.0, 9000.0));
    import->add_option("--attribution", importOptions.Attribution,
                       "The data's licence and attribution for the NOTICE (OpenStreetMap's by "
                       "default for OSM data)");
    import->add_flag("--force", importForce, "Replace what the folder holds");
    import->add_flag("--all", importOptions.All,
                     "Every course of the source, each into a folder of its own below --out");
    import->add_option("--jobs", importOptions.Jobs, "Courses built at once (default: every core)")
        ->check(CLI::Range(1, 1024));
    import->add_flag("--quiet", importOptions.Quiet, "No progress and no summary");
    import->add_flag("--json", importOptions.ListJson, "With --list: the courses as JSON")
        ->needs("--list");
    Example(import, "golfview import BE.geojson --course way/59038300 --out limburg");

    golfview::tools::InspectOptions inspectOptions;
    std::string inspectKey;
    CLI::App* inspect = app.add_subcommand("inspect", "Load a course and print what was read");
    inspect->add_option("COURSE", inspectOptions.Course, "The course folder")->required();
    inspect->add_option("--private-key", inspectKey, "The viewer's private key (XML)");
    inspect->add_option("--wrapped", inspectOptions.WrappedFile, "The JSON that pack printed");
    inspect->add_flag("--elevation", inspectOptions.Elevation, "Read the elevation file");
    inspect->add_flag("--records", inspectOptions.Records, "Print every record");
    inspect->add_flag("--heights", inspectOptions.Heights, "Print the elevation grid");
    inspect->add_flag("--json", inspectOptions.Json, "Print JSON");
    inspect->add_flag("--true-shape", inspectOptions.TrueShape, kTrueShapeHelp);
    inspect->add_flag("--golfer-view", inspectOptions.GolferView, kGolferViewHelp);
    inspect->add_option("--hole", inspectOptions.Hole, "Analyse this hole and print it")
        ->check(CLI::Range(1, 18));
    inspect
        ->add_option("--svg", inspectOptions.SvgFile, "Draw the analysed hole into this SVG file")
        ->needs("--hole");
    inspect
        ->add_flag("--labels", inspectOptions.Labels,
                   "Build the hole as a host would and print its labels")
        ->needs("--hole");
    inspect
        ->add_option("--prefs", inspectOptions.PreferencesJson,
                     "More preferences for --labels, as a JSON object")
        ->needs("--labels");
    Example(inspect,
            "golfview inspect packed --private-key viewer-key.xml --wrapped wrapped.json --hole 3");

    golfview::tools::RenderOptions renderOptions;
    std::string renderKey;
    CLI::App* render =
        app.add_subcommand("render", "Load a course as a host would and save a hole's view as PNG");
    render->add_option("COURSE", renderOptions.Course, "The course folder")->required();
    render->add_option("--hole", renderOptions.Hole, "The hole to show")->check(CLI::Range(1, 18));
    render->add_option("--prefs", renderOptions.PreferencesJson,
                       "More preferences, as a JSON object");
    render->add_option("--width", renderOptions.Width, "Image width")->check(CLI::Range(16, 8192));
    render->add_option("--height", renderOptions.Height, "Image height")
        ->check(CLI::Range(16, 8192));
    render->add_option("--private-key", renderKey, "The viewer's private key (XML)");
    render->add_flag("--true-shape", renderOptions.TrueShape, kTrueShapeHelp);
    render->add_flag("--golfer-view", renderOptions.GolferView, kGolferViewHelp);
    render->add_option("--wrapped", renderOptions.WrappedFile, "The JSON that pack printed");
    render->add_option("--out", renderOptions.Out, "The PNG to write (a folder with --all-holes)")
        ->required();
    render->add_flag(
        "--all-holes", renderOptions.AllHoles,
        "Write hole-NN.png for every hole and overview.png, a contact sheet of them all");
    render->add_flag("--stats", renderOptions.Stats,
                     "Print the triangles, draw calls and terrain chunks of the frame, and the "
                     "fragments it shades per pixel (GOLFVIEW_TERRAIN_LOD=off: at full detail)");
    render->add_flag("--elevation-points", renderOptions.ElevationPoints,
                     "Also mark every measured elevation point, to see them against the terrain");
    Example(render, "golfview render course --hole 4 --out hole4.png");

    golfview::tools::FlyoverOptions flyOptions;
    std::string flyKey;
    CLI::App* flyover = app.add_subcommand(
        "flyover", "Render a hole's fly-over headless to an MP4 (or PNG frames)");
    flyover->add_option("COURSE", flyOptions.View.Course, "The course folder")->required();
    flyover->add_option("--hole", flyOptions.View.Hole, "The hole to fly")
        ->check(CLI::Range(1, 18));
    flyover->add_option("--prefs", flyOptions.View.PreferencesJson,
                        "More preferences, as a JSON object");
    flyover->add_option("--width", flyOptions.View.Width, "Frame width")
        ->check(CLI::Range(16, 4096));
    flyover->add_option("--height", flyOptions.View.Height, "Frame height")
        ->check(CLI::Range(16, 4096));
    flyover->add_option("--fps", flyOptions.Fps, "Frames per second")->check(CLI::Range(1, 120));
    flyover->add_option("--private-key", flyKey, "The viewer's private key (XML)");
    flyover->add_flag("--true-shape", flyOptions.View.TrueShape, kTrueShapeHelp);
    flyover->add_flag("--golfer-view", flyOptions.View.GolferView, kGolferViewHelp);
    flyover->add_option("--wrapped", flyOptions.View.WrappedFile, "The JSON that pack printed");
    flyover->add_option("--out", flyOptions.View.Out, "FILE.mp4, or a folder for numbered PNGs")
        ->required();
    Example(flyover, "golfview flyover course --hole 1 --out hole1.mp4");

    golfview::tools::ViewOptions viewOptions;
    std::string viewKey;
    CLI::App* view = app.add_subcommand(
        "view", "Open the standalone viewer in a window (the menu without a course)");
    view->add_option("COURSE", viewOptions.Course,
                     "A course folder of plain shapefiles to view at once");
    view->add_option("--data", viewOptions.DataPath, "The folder of the menu's demo courses");
    view->add_option("--assets", viewOptions.AssetsPath,
                     "The folder of the harness's courses (default: --data)");
    view->add_flag("--true-shape", viewOptions.TrueShape, kTrueShapeHelp);
    view->add_option("--private-key", viewKey,
                     "The viewer's private key (XML), for encrypted courses");
    view->add_option("--wrapped", viewOptions.WrappedFile,
                     "The JSON that pack printed: COURSE is encrypted and opens in the harness");
    view->add_option("--location", viewOptions.Location,
                     "Where fixes come from: host, gpsd[:PORT] or nmea:FILE");
    view->add_option("--width", viewOptions.Width, "Window width")->check(CLI::Range(64, 8192));
    view->add_option("--height", viewOptions.Height, "Window height")->check(CLI::Range(64, 8192));
    view->add_option("--script", viewOptions.ScriptFile,
                     "Run scripted controls (frames N, wait-built, click NAME, screenshot FILE, "
                     "resize W H, quit), then exit");
    view->add_flag("--headless", viewOptions.Headless, "Render off screen (needs --script)")
        ->needs("--script");
    view->add_flag("--list-controls", viewOptions.ListControls,
                   "Print the names of the controls a script can click, and exit");
    Example(view, "golfview view demo-out/courses/parkland");
    Example(hostScript, "golfview host-script tools/examples/demo.hostscript");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kUsage;
    }

    if (view->parsed()) {
        if (!TakePrivateKey(viewKey, viewOptions.PrivateKeyXml)) return kFailed;
        return golfview::tools::View(viewOptions);
    }

    if (keygen->parsed()) return golfview::tools::Keygen(privateOut, publicOut, keygenForce);
    if (pack->parsed()) {
        return golfview::tools::Pack(packSource, packPublicKey, packOut, aesBits, packForce);
    }
    if (makeCourse->parsed()) {
        courseOptions.Split = layout == "split";
        return golfview::tools::MakeCourse(courseOut, courseOptions, makeCourseForce);
    }
    if (import->parsed()) {
        importOptions.Split = importLayout == "split";
        return golfview::tools::ImportCommand(importOptions, importList, importForce);
    }
    if (inspect->parsed()) {
        if (!TakePrivateKey(inspectKey, inspectOptions.PrivateKeyXml)) return kFailed;
        return golfview::tools::Inspect(inspectOptions);
    }

    if (flyover->parsed()) {
        if (!TakePrivateKey(flyKey, flyOptions.View.PrivateKeyXml)) return kFailed;
        return golfview::tools::Flyover(flyOptions);
    }
    if (render->parsed()) {
        if (!TakePrivateKey(renderKey, renderOptions.PrivateKeyXml)) return kFailed;
        return golfview::tools::Render(renderOptions);
    }

    if (hostScript->parsed()) {
        golfview::demo::HostScriptOptions options;
        options.TrueShape = hostScriptTrueShape;
        if (!TakePrivateKey(privateKeyPath, options.PrivateKeyXml)) return kFailed;
        std::string error;
        const auto text = ReadScript(scriptPath, error);
        if (!text) return golfview::tools::Fail(error);
        std::istringstream script(*text);
        options.Location = location;
        return golfview::demo::RunHostScript(script, std::cout, std::cerr, options);
    }
    return 0;
}

}  // namespace
