/*
 * Turns a loaded hole view into screen boxes as JSON, and outlines such boxes on a picture.
 * SettledScreenBoxes loads the hole, steps frames until the camera has settled or the fly-over has
 * ended, then measures and hands the result to ScreenBoxesJson. The order matters: boxes measured
 * earlier would belong to a camera still moving. DrawScreenBoxes needs no hole, just measured
 * boxes and the caller's pixels.
 */
#include "ScreenBoxOutput.h"

#include "camera/MovementController.h"
#include "holeview/CourseTerrainLoader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace golfview::tools {

using Json = nlohmann::ordered_json;

namespace {

// Two seconds: the camera settles behind the rig and the screen texts size themselves.
constexpr int kSettleFrames = 120;
// Two minutes of flight at most, and five seconds for its end on the green.
constexpr int kMaxFlightFrames = 7200;
constexpr int kFlightEndFrames = 300;

// Rounds in double, so the JSON shows 12.3 for 12.34f and not the long tail of a widened float.
Json Tenths(float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; }

Json BoxJson(const PixelBox& b) {
    return Json::array({Tenths(b.X0), Tenths(b.Y0), Tenths(b.X1), Tenths(b.Y1)});
}

}  // namespace

// %n stores how many characters were read and does not count in sscanf's result, hence 2.
// Comparing it with the length rejects trailing text: "640x480px" stops at 7 of 9.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text) {
    int w = 0, h = 0, used = 0;
    if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &used) != 2 ||
        used != static_cast<int>(text.size()) || w < 16 || h < 16 || w > 8192 || h > 8192)
        return std::nullopt;
    return std::pair{w, h};
}

Json ScreenBoxesJson(const ScreenBoxes& boxes) {
    // A missing box becomes null, so its key is there either way.
    auto optional = [](const std::optional<PixelBox>& b) {
        return b ? BoxJson(*b) : Json(nullptr);
    };
    // Starts as an array because a default Json is null: a view without labels gives [], not null.
    Json labels = Json::array();
    for (const auto& l : boxes.Labels) {
        labels.push_back(Json{{"text", l.Text},
                              {"kind", l.Kind},
                              {"point", Json::array({l.Point.x, l.Point.y, l.Point.z})},
                              {"box", BoxJson(l.Box)}});
    }
    Json texts = Json::array();
    for (const auto& t : boxes.Texts)
        texts.push_back(Json{{"name", t.Name}, {"text", t.Text}, {"box", BoxJson(t.Box)}});
    return Json{
        {"size", Json::array({boxes.Width, boxes.Height})},
        {"green", optional(boxes.Green)},
        {"flag", optional(boxes.Flag)},
        {"tee", optional(boxes.Tee)},
        {"whole",
         Json{{"green", boxes.GreenWhole}, {"flag", boxes.FlagWhole}, {"tee", boxes.TeeWhole}}},
        {"labels", std::move(labels)},
        {"texts", std::move(texts)}};
}

void DrawScreenBoxes(const ScreenBoxes& boxes, std::vector<std::uint8_t>& rgba) {
    const int w = boxes.Width, h = boxes.Height;
    // A buffer too small for the stated size is left untouched, since dot writes without a check
    // of its own.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<std::size_t>(w) * h * 4) return;
    auto frame = [&](const PixelBox& b, std::array<std::uint8_t, 3> c) {
        // Rounds outwards, then clamps to the picture: X from 10.4 to 20.2 draws columns 10 and
        // 21, and an X1 of 700 in a 640 wide picture draws column 639. A box wholly outside
        // collapses onto the border.
        const int x0 = std::clamp(static_cast<int>(std::floor(b.X0)), 0, w - 1);
        const int x1 = std::clamp(static_cast<int>(std::ceil(b.X1)), 0, w - 1);
        const int y0 = std::clamp(static_cast<int>(std::floor(b.Y0)), 0, h - 1);
        const int y1 = std::clamp(static_cast<int>(std::ceil(b.Y1)), 0, h - 1);
        auto dot = [&](int x, int y) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        };
        for (int x = x0; x <= x1; ++x) dot(x, y0), dot(x, y1);
        for (int y = y0; y <= y1; ++y) dot(x0, y), dot(x1, y);
    };
    // Later frames overwrite earlier ones where they cross, so the white text boxes end on top.
    if (boxes.Green) frame(*boxes.Green, {0, 255, 255});
    if (boxes.Flag) frame(*boxes.Flag, {255, 0, 255});
    if (boxes.Tee) frame(*boxes.Tee, {255, 255, 0});
    for (const auto& l : boxes.Labels) frame(l.Box, {255, 128, 0});
    for (const auto& t : boxes.Texts) frame(t.Box, {255, 255, 255});
}

std::optional<Json> SettledScreenBoxes(const HoleViewOptions& options, const HoleLoad& load,
                                       std::string& error, bool afterFlyover) {
    HeadlessHole hole;
    if (!LoadHeadlessHole(options, load, hole, error)) return std::nullopt;
    if (!hole.Host->CheckHole(options.Hole, error)) return std::nullopt;
    if (afterFlyover) {
        MovementController* rig = MovementController::Instance();
        if (rig == nullptr) {
            error = "the hole view has no camera rig";
            return std::nullopt;
        }
        rig->Fly();
        hole.GetEngine().SetRenderHook(nullptr);
        // The flight starts a frame after it is asked for.
        hole.Host->Frames(2);
        // The frame limit keeps a flight that does not end from hanging the command; Flying() is
        // asked again below to tell the two ways out of the loop apart.
        for (int frame = 0; frame < kMaxFlightFrames && rig->Flying(); ++frame)
            hole.Host->Frames(1);
        if (rig->Flying()) {
            error = "the fly-over did not end";
            return std::nullopt;
        }
        // Then the rig turns to the green and the camera glides down to it.
        hole.Host->Settle(kFlightEndFrames, [&hole] { hole.Draw(); });
    } else {
        hole.Host->Settle(kSettleFrames, [&hole] { hole.Draw(); });
    }
    CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr) {
        error = "the hole view is missing";
        return std::nullopt;
    }
    // The JSON is built before `hole` is destroyed on return, so the measuring still has a live
    // view.
    return ScreenBoxesJson(MeasureScreenBoxes(*loader, options.Width, options.Height));
}

}  // namespace golfview::tools
