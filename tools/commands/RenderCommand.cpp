// render: a hole's view as a host would show it, saved as PNG.
#include "commands/Commands.h"

#include "CourseKeys.h"
#include "HeadlessHole.h"
#include "Progress.h"
#include "SafeFiles.h"
#include "ScreenBoxOutput.h"
#include "holeview/CourseTerrainLoader.h"
#include "platform/io/FileSystem.h"
#include "scene/CourseSceneInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

namespace golfview::tools {
namespace {

// Renders a course without a window and saves either one hole's view or a picture of every hole
// plus a contact sheet. Render validates the output, takes the private key, prepares the load and
// brings up a HeadlessHole. It then hands over to RenderAllHoles or finishes the single picture
// itself, with optional point markers, screen boxes and statistics. Both paths let the host settle
// before they read pixels, since the camera needs those frames to reach its place. The renderer
// and host live in the HeadlessHole, while the scene is reached through the CourseTerrainLoader
// instance.
struct RenderOptions : HoleViewOptions {
    std::string PrivateKeyFile;
    bool AllHoles = false;         // Out is a folder: hole-NN.png for every hole and overview.png
    bool ElevationPoints = false;  // also a marker at every measured elevation point
    bool Stats = false;            // print what the frame submitted and the fragments it shaded
    bool ScreenBoxes = false;      // the screen boxes drawn over the picture
    bool Quiet = false;            // no progress of --all-holes on stderr
};

// Two seconds: the camera settles behind the rig (and the screen texts size themselves on their
// first frame).
constexpr int kSettleFrames = 120;

// The contact sheet: every picture shrunk by `shrink` (box filter), `columns` to a row, on a
// dark ground with a small gap.
std::vector<std::uint8_t> ContactSheet(const std::vector<std::vector<std::uint8_t>>& pictures,
                                       int width, int height, int shrink, int columns,
                                       int& sheetWidth, int& sheetHeight) {
    constexpr int kGap = 6;
    // Integer division drops the pixels left over at the right and bottom edges: a width of 1283
    // shrunk by 4 gives 320 and ignores the last three columns.
    const int w = width / shrink;
    const int h = height / shrink;
    const int count = static_cast<int>(pictures.size());
    // Rounds up so that a partly filled last row still counts: 18 pictures in 6 columns give 23 /
    // 6 = 3 rows, and 19 give 4.
    const int rows = (count + columns - 1) / columns;
    // There is one gap more than there are columns, because both outer edges get one too. Six
    // columns of 320 pixels take 1920 + 7 * 6 = 1962.
    sheetWidth = columns * w + (columns + 1) * kGap;
    sheetHeight = rows * h + (rows + 1) * kGap;
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(sheetWidth) * sheetHeight * 4);
    // Fills the whole sheet with the opaque ground first; the gaps and the unused cells of the
    // last row keep this colour.
    for (std::size_t i = 0; i < sheet.size(); i += 4) {
        sheet[i] = 24, sheet[i + 1] = 28, sheet[i + 2] = 32, sheet[i + 3] = 255;
    }
    for (int n = 0; n < count; ++n) {
        // Picture 7 of six to a row lands in column 1, row 1; with 320 by 180 thumbnails its
        // corner is at x = 6 + 326 = 332 and y = 6 + 186 = 192.
        const int x0 = kGap + (n % columns) * (w + kGap);
        const int y0 = kGap + (n / columns) * (h + kGap);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Wider than a byte because a block's sum exceeds 255: at shrink 4, sixteen
                // samples can reach 4080 per channel.
                unsigned sum[4] = {0, 0, 0, 0};
                // Each pass adds one source row of the block; the pixel index is multiplied by 4
                // because the pictures hold four bytes per pixel.
                for (int dy = 0; dy < shrink; ++dy) {
                    const std::uint8_t* row =
                        &pictures[n]
                                 [(static_cast<std::size_t>(y * shrink + dy) * width + x * shrink) *
                                  4];
                    // Runs over bytes rather than pixels, and dx % 4 picks the channel, so at
                    // shrink 4 the 16 bytes add four samples to each sum.
                    for (int dx = 0; dx < shrink * 4; ++dx) sum[dx % 4] += row[dx];
                }
                std::uint8_t* out =
                    &sheet[(static_cast<std::size_t>(y0 + y) * sheetWidth + x0 + x) * 4];
                // Divides by the number of pixels in the block, rounding down.
                for (int c = 0; c < 4; ++c)
                    out[c] = static_cast<std::uint8_t>(sum[c] / (shrink * shrink));
            }
        }
    }
    return sheet;
}

// Expects a headless view that already shows options.Hole. It moves that one host from hole to
// hole, saves each picture, and stops at the first failure, leaving the pictures written so far in
// the folder.
int RenderAllHoles(const RenderOptions& options, const HoleLoad& load, HeadlessHole& headless) {
    platform::GlRenderer& gl = *headless.Gl;
    HostPath& host = *headless.Host;
    std::string error;
    if (!MakeOutputFolder(options.Out, error)) return Fail(error);
    std::vector<std::vector<std::uint8_t>> pictures;
    const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr || !loader->CourseSceneData()) return Fail("the hole view is missing");
    std::vector<int> holes;
    // The numbers are copied out first, so the loop below holds no iterator into the loader's data
    // while ShowHole changes the hole.
    for (const auto& [number, item] : loader->CourseSceneData()->HoleItems) holes.push_back(number);
    int shown = options.Hole;
    Progress progress("render: hole", static_cast<int>(holes.size()), options.Quiet);
    for (const int hole : holes) {
        // Preferences name the hole, so they are built anew for each one, with the same wrapped
        // key and IV as the first load.
        const auto prefs =
            HostPath::Preferences(options.Course, hole,
                                  options.ElevationAids ? WithElevationAids(options.PreferencesJson)
                                                        : options.PreferencesJson,
                                  load.EncryptedKey, load.EncryptedIV, error);
        if (!prefs) return Fail(error);
        // The hole loaded at the start is not shown a second time; shown follows the host so that
        // this test compares with what is on view.
        if (hole != shown && !host.ShowHole(*prefs, 600, error))
            return Fail(fmt::format("hole {}: {}", hole, error));
        shown = hole;
        host.Settle(kSettleFrames, [&headless] { headless.Draw(); });
        const std::string file =
            (std::filesystem::path(options.Out) / fmt::format("hole-{:02}.png", hole)).string();
        if (!gl.WritePng(file, options.Force, error)) return Fail(error);
        // Each picture stays in memory at full size until the sheet is made, about 8 MB for one of
        // 1920 by 1080.
        pictures.push_back(gl.ReadMainView());
        // Flushed at once so that a reader of stdout learns of each picture as it is finished.
        std::cout << file << '\n' << std::flush;
        progress.Step(static_cast<int>(pictures.size()));
    }
    int sheetWidth = 0, sheetHeight = 0;
    // Thumbnails are a quarter of the size in each direction, six to a row, in the order the holes
    // were rendered.
    const auto sheet =
        ContactSheet(pictures, gl.Width(), gl.Height(), 4, 6, sheetWidth, sheetHeight);
    const std::string overview = (std::filesystem::path(options.Out) / "overview.png").string();
    if (!platform::GlRenderer::WritePng(overview, sheetWidth, sheetHeight, sheet, options.Force,
                                        error))
        return Fail(error);
    std::cout << overview << '\n';
    return 0;
}

// Loads the course through the host path on a headless renderer, waits for the hole and writes
// the main camera's view as PNG.
int Render(RenderOptions& options) {
    // With --all-holes the output is a folder, so these tests of a PNG file apply only to a single
    // picture. They come before the slow load.
    if (!options.AllHoles) {
        if (const auto reason = platform::NotPngNameReason(options.Out)) return Fail(*reason);
        if (const auto reason = platform::OutputRefusal(options.Out, options.Force))
            return Fail(*reason);
    }
    if (!TakePrivateKey(options.PrivateKeyFile, options.PrivateKeyXml)) return kFailed;
    std::string error;
    const auto load = PrepareHoleLoad(options, error);
    if (!load) return Fail(error);
    HeadlessHole headless;
    if (!LoadHeadlessHole(options, *load, headless, error)) return Fail(error);
    // The markers, screen boxes and statistics below belong to the single-hole picture only.
    if (options.AllHoles) return RenderAllHoles(options, *load, headless);
    if (!headless.Host->CheckHole(options.Hole, error)) return Fail(options.Course + ": " + error);
    if (options.ElevationPoints) {
        CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
        const auto& course = loader ? loader->CourseShapeData() : nullptr;
        // The tests run from left to right, so a missing loader or missing course data ends them
        // before the points are read.
        if (!course || !course->HeightPoints || course->HeightPoints->empty())
            return Fail(options.Course + ": the course has no elevation points to show");
        loader->PlaceObjectsForPoints(*course->HeightPoints, course->BasePoint);
    }
    // Runs after the markers are placed, so that they are in the frames drawn here and in the
    // saved picture.
    headless.Host->Settle(kSettleFrames, [&headless] { headless.Draw(); });
    platform::GlRenderer& gl = *headless.Gl;
    if (options.ScreenBoxes) {
        CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
        if (loader == nullptr) return Fail("the hole view is missing");
        // The boxes are painted into a copy of the pixels read back, not into the scene. They are
        // measured after settling, at the picture's own size, so that they match it.
        std::vector<std::uint8_t> picture = gl.ReadMainView();
        DrawScreenBoxes(MeasureScreenBoxes(*loader, gl.Width(), gl.Height()), picture);
        if (!platform::GlRenderer::WritePng(options.Out, gl.Width(), gl.Height(), picture,
                                            options.Force, error))
            return Fail(error);
    } else if (!gl.WritePng(options.Out, options.Force, error)) {
        return Fail(error);
    }
    if (options.Stats) {
        // The picture is already saved by now, so a missing camera fails the run but leaves the
        // file in place.
        platform::Camera* camera = platform::Camera::Main(headless.GetEngine());
        if (camera == nullptr) return Fail("the hole view has no main camera");
        // A negative result means that no count is available and is printed as unknown; otherwise
        // 1.5 is printed as 1.50.
        const double fragments = gl.CountFragments(headless.GetEngine(), *camera);
        std::cout << fmt::format(
            "triangles {}\ndraw calls {}\nterrain chunks {}\nfragments per pixel {}\n",
            gl.Triangles(), gl.DrawCalls(), gl.TerrainChunks(),
            fragments < 0 ? std::string("unknown") : fmt::format("{:.2f}", fragments));
    }
    return 0;
}

}  // namespace

Command AddRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* command =
        app.add_subcommand("render", "Load a course as a host would and save a hole's view as PNG");
    command->add_option("COURSE", options->Course, "The course folder")->required();
    command->add_option("--hole", options->Hole, "The hole to show")->check(CLI::Range(1, 18));
    command->add_option("--prefs", options->PreferencesJson, "More preferences, as a JSON object");
    // With a lower bound of 16, the contact sheet's thumbnails are at least 4 pixels on a side.
    command->add_option("--width", options->Width, "Image width")->check(CLI::Range(16, 8192));
    command->add_option("--height", options->Height, "Image height")->check(CLI::Range(16, 8192));
    AddPrivateKeyOption(command, options->PrivateKeyFile);
    AddTrueShapeFlag(command, options->TrueShape);
    AddGolferViewFlag(command, options->GolferView);
    AddElevationAidsFlag(command, options->ElevationAids);
    AddWrappedOption(command, options->WrappedFile);
    command->add_option("--out", options->Out, "The PNG to write (a folder with --all-holes)")
        ->required();
    command->add_flag(
        "--all-holes", options->AllHoles,
        "Write hole-NN.png for every hole and overview.png, a contact sheet of them all");
    command->add_flag("--screen-boxes", options->ScreenBoxes,
                      "Draw the boxes inspect --screen prints over the picture");
    command->add_flag("--stats", options->Stats,
                      "Print the triangles, draw calls and terrain chunks of the frame, and the "
                      "fragments it shades per pixel (GOLFVIEW_TERRAIN_LOD=off: at full detail)");
    command->add_flag("--elevation-points", options->ElevationPoints,
                      "Also mark every measured elevation point, to see them against the terrain");
    command->add_flag("--force", options->Force,
                      "Replace existing pictures (never through a link: a link is replaced)");
    command->add_flag("--quiet", options->Quiet, "Show no progress of --all-holes on stderr");
    Example(command, "golfview render course --hole 4 --out hole4.png");
    // Capturing the shared pointer keeps the options alive until the action runs, well after this
    // function has returned.
    return {command, [options] { return Render(*options); }};
}

}  // namespace golfview::tools
