#pragma once

#include "HeadlessHole.h"
#include "holeview/ScreenBoxes.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where the main view draws the green, flag, tee, label plates and screen texts: printed by
// inspect --screen and drawn over the picture by render --screen-boxes.
namespace golfview::tools {

// "WxH", each 16 to 8192; none when the text is no such size.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);

// The screen boxes of a hole view as JSON (pixels from the top left, to a tenth).
nlohmann::ordered_json ScreenBoxesJson(const ScreenBoxes& boxes);
// Draws them over an RGBA8 picture of that size, rows from the top.
void DrawScreenBoxes(const ScreenBoxes& boxes, std::vector<std::uint8_t>& rgba);

// The hole loaded as a host would on a headless screen of the options' size, the camera settled
// (with `afterFlyover`, once the hole's fly-over has ended on the green); its screen boxes, or
// none with the reason in `error`.
std::optional<nlohmann::ordered_json> SettledScreenBoxes(const HoleViewOptions& options,
                                                         const HoleLoad& load, std::string& error,
                                                         bool afterFlyover = false);

}  // namespace golfview::tools
