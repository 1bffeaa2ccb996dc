/*
 * Draws one hole, or every hole of a course, to PNG files without a window. Render checks its
 * input, makes the GL renderer and the HostPath and loads the first hole; then it either settles
 * the camera and writes one picture or hands over to RenderAllHoles. That one walks the course's
 * holes in the same viewer, writes a picture of each and ends with a contact sheet. Pictures hold
 * what the last frames drew, so each must follow a Settle.
 */
#include "CourseTools.h"
#include "HostPath.h"

#include "holeview/CourseTerrainLoader.h"
#include "platform/render/GlRenderer.h"
#include "scene/CourseSceneInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace golfview::tools {
namespace {

// Two seconds: the camera settles behind the rig (and the screen texts size themselves on their
// first frame).
constexpr int kSettleFrames = 120;

// The contact sheet: every picture shrunk by `shrink` (box filter), `columns` to a row, on a
// dark ground with a small gap.
std::vector<std::uint8_t> ContactSheet(const std::vector<std::vector<std::uint8_t>>& pictures,
                                       int width, int height, int shrink, int columns,
                                       int& sheetWidth, int& sheetHeight) {
    constexpr int kGap = 6;
    // Pixels left over by the division are dropped: a width of 803 shrunk by 4 gives 200 and
    // leaves out the last 3 columns.
    const int w = width / shrink;
    const int h = height / shrink;
    const int count = static_cast<int>(pictures.size());
    // Rounded up, so 20 pictures at 6 columns take 4 rows.
    const int rows = (count + columns - 1) / columns;
    // A gap goes between the columns and at both edges: 6 columns of 200 need 1200 + 7 * 6 = 1242
    // pixels.
    sheetWidth = columns * w + (columns + 1) * kGap;
    sheetHeight = rows * h + (rows + 1) * kGap;
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(sheetWidth) * sheetHeight * 4);
    for (std::size_t i = 0; i < sheet.size(); i += 4) {
        sheet[i] = 24, sheet[i + 1] = 28, sheet[i + 2] = 32, sheet[i + 3] = 255;
    }
    for (int n = 0; n < count; ++n) {
        const int x0 = kGap + (n % columns) * (w + kGap);
        const int y0 = kGap + (n / columns) * (h + kGap);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // One sum per channel over a square of shrink by shrink pixels; dx counts bytes,
                // so dx % 4 picks the channel. With shrink 4 a sum reaches at most 16 * 255 = 4080
                // and is divided by 16.
                unsigned sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < shrink; ++dy) {
                    const std::uint8_t* row =
                        &pictures[n]
                                 [(static_cast<std::size_t>(y * shrink + dy) * width + x * shrink) *
                                  4];
                    for (int dx = 0; dx < shrink * 4; ++dx) sum[dx % 4] += row[dx];
                }
                std::uint8_t* out =
                    &sheet[(static_cast<std::size_t>(y0 + y) * sheetWidth + x0 + x) * 4];
                for (int c = 0; c < 4; ++c)
                    out[c] = static_cast<std::uint8_t>(sum[c] / (shrink * shrink));
            }
        }
    }
    return sheet;
}

int RenderAllHoles(const RenderOptions& options, const std::string& key, const std::string& iv,
                   platform::GlRenderer& gl, HostPath& host) {
    std::error_code ec;
    std::filesystem::create_directories(options.Out, ec);
    // The folder may exist already, so its presence is what counts, not the result of making it.
    if (!std::filesystem::is_directory(options.Out))
        return Fail("cannot make the folder " + options.Out);
    std::string error;
    std::vector<std::vector<std::uint8_t>> pictures;
    const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr || !loader->CourseSceneData()) return Fail("the hole view is missing");
    std::vector<int> holes;
    for (const auto& [number, item] : loader->CourseSceneData()->HoleItems) holes.push_back(number);
    // Render has already loaded this hole, so the loop draws it without a hole change.
    int shown = options.Hole;
    for (const int hole : holes) {
        const auto prefs =
            HostPath::Preferences(options.Course, hole, options.PreferencesJson, key, iv, error);
        if (!prefs) return Fail(error);
        if (hole != shown && !host.ShowHole(*prefs, 600, error))
            return Fail(fmt::format("hole {}: {}", hole, error));
        shown = hole;
        // Only the last two of these frames are drawn; the result is both written to the hole's
        // file and kept for the sheet.
        host.Settle(kSettleFrames,
                    [&gl, &host] { gl.RenderCameras(host.GetViewer().GetEngine()); });
        const std::string file =
            (std::filesystem::path(options.Out) / fmt::format("hole-{:02}.png", hole)).string();
        if (!gl.WritePng(file, error)) return Fail(error);
        pictures.push_back(gl.ReadMainView());
        std::cout << file << '\n';
    }
    int sheetWidth = 0, sheetHeight = 0;
    // Quarter size, 6 to a row, in the order the holes were drawn.
    const auto sheet =
        ContactSheet(pictures, gl.Width(), gl.Height(), 4, 6, sheetWidth, sheetHeight);
    const std::string overview = (std::filesystem::path(options.Out) / "overview.png").string();
    if (!platform::GlRenderer::WritePng(overview, sheetWidth, sheetHeight, sheet, error))
        return Fail(error);
    std::cout << overview << '\n';
    return 0;
}

}  // namespace

int Render(const RenderOptions& options) {
    std::string key;
    std::string iv;
    std::string error;
    // Keys, preferences and the course folder are checked first, before the cost of a renderer and
    // a viewer.
    if (!ReadWrappedKeys(options.WrappedFile, key, iv, error)) return Fail(error);
    const auto prefs = HostPath::Preferences(options.Course, options.Hole, options.PreferencesJson,
                                             key, iv, error);
    if (!prefs) return Fail(error);
    if (!std::filesystem::is_directory(options.Course))
        return Fail(options.Course + " is not a course folder");
    if (const auto locked =
            EncryptedWithoutKey(options.Course, options.PrivateKeyXml, options.WrappedFile)) {
        return Fail(*locked);
    }

    // Declared before the host and so destroyed after it: the engine's render hook refers to gl.
    auto gl = platform::GlRenderer::CreateHeadless(options.Width, options.Height, error);
    if (!gl) return Fail("no OpenGL ES: " + error);
    HostPath host(options.PrivateKeyXml, options.Width, options.Height, options.TrueShape,
                  options.GolferView);
    platform::Engine& engine = host.GetViewer().GetEngine();
    engine.SetRenderHook([&] { gl->RenderCameras(engine); });
    // This branch returns early, so the elevation points, screen boxes and stats below apply to a
    // single hole only. It needs no CheckHole, as RenderAllHoles takes its numbers from the scene
    // data itself.
    if (options.AllHoles) {
        if (!host.LoadHole(*prefs, 600, error)) return Fail(options.Course + ": " + error);
        return RenderAllHoles(options, key, iv, *gl, host);
    }
    if (!host.LoadHole(*prefs, 600, error)) return Fail(options.Course + ": " + error);
    if (!host.CheckHole(options.Hole, error)) return Fail(options.Course + ": " + error);
    if (options.ElevationPoints) {
        CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
        const auto& course = loader ? loader->CourseShapeData() : nullptr;
        if (!course || !course->HeightPoints || course->HeightPoints->empty())
            return Fail(options.Course + ": the course has no elevation points to show");
        // Placed before the settling, so that the drawn frames can show them.
        loader->PlaceObjectsForPoints(*course->HeightPoints, course->BasePoint);
    }
    host.Settle(kSettleFrames, [&] { gl->RenderCameras(engine); });
    if (options.ScreenBoxes) {
        CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
        if (loader == nullptr) return Fail("the hole view is missing");
        // The boxes go into the picture read back, not into the scene, and are measured once the
        // camera has settled.
        std::vector<std::uint8_t> picture = gl->ReadMainView();
        DrawScreenBoxes(MeasureScreenBoxes(*loader, gl->Width(), gl->Height()), picture);
        if (!platform::GlRenderer::WritePng(options.Out, gl->Width(), gl->Height(), picture, error))
            return Fail(error);
    } else if (!gl->WritePng(options.Out, error)) {
        return Fail(error);
    }
    if (options.Stats) {
        platform::Camera* camera = platform::Camera::Main(engine);
        if (camera == nullptr) return Fail("the hole view has no main camera");
        // Counted for the main camera after the picture is written; a negative result is printed
        // as unknown.
        const double fragments = gl->CountFragments(engine, *camera);
        std::cout << fmt::format(
            "triangles {}\ndraw calls {}\nterrain chunks {}\nfragments per pixel {}\n",
            gl->Triangles(), gl->DrawCalls(), gl->TerrainChunks(),
            fragments < 0 ? std::string("unknown") : fmt::format("{:.2f}", fragments));
    }
    return 0;
}

}  // namespace golfview::tools
