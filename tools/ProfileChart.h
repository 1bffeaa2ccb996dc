#pragma once

#include "geo/DistanceUnitType.h"
#include "position/HoleProfile.h"

#include <array>
#include <string>
#include <vector>

namespace golfview::tools {

// A hole's elevation profile laid out once, in pixels from the top left, and drawn from that
// layout as SVG or PNG: the same chart either way.
struct ProfileChart {
    struct Text {
        double X = 0, Y = 0;  // the baseline's anchor point
        std::string Words;
        int Anchor = -1;  // -1 start, 0 middle, 1 end
    };
    double Width = 800, Height = 300;
    std::vector<std::array<double, 4>> Strokes;  // black: axes and ticks, x0 y0 x1 y1
    std::vector<std::array<double, 2>> Curve;    // the heights, tee first
    std::vector<Text> Texts;
};

// Distance along the bottom in the labels' unit, height up the left in metres (the heights'
// range padded so that a level hole still shows a line), the tee and the green marked at the
// curve's ends.
ProfileChart LayOutProfile(const position::HoleProfile& profile, DistanceUnitType unit, int hole);

std::string ProfileSvg(const ProfileChart& chart);
// Drawn with the built-in font, anti-aliased, on white, and put in place as every output is (an
// existing file only with `replace`); false with the reason in `error`.
bool WriteProfilePng(const ProfileChart& chart, const std::string& path, bool replace,
                     std::string& error);

}  // namespace golfview::tools
