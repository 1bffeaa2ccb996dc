/*
 * Turns a hole's height profile into a chart and writes it as SVG text or a PNG picture.
 * LayOutProfile does the scaling and places the strokes, curve points and labels in pixels; the
 * two writers just draw those lists, so a change of layout belongs there and shows in both. The
 * PNG is rasterised on a small canvas, with line and glyph edges blended by coverage. Both writers
 * need a curve with at least one point, as they mark its ends.
 */
#include "ProfileChart.h"

#include "geo/ProjectionHelper.h"
#include "platform/render/PngWriter.h"
#include "platform/render/SdfFont.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace golfview::tools {

namespace {

// The margins hold the title above, the height labels at the left and the distance labels below. A
// chart of 800 by 300 leaves a plot 720 wide and 230 high.
constexpr double kLeft = 60, kRight = 20, kTop = 30, kBottom = 40;
constexpr double kFontPixels = 13.0;
constexpr std::array<std::uint8_t, 3> kInk{0, 0, 0}, kCurveInk{0x2e, 0x7d, 0x32};

// An RGBA picture that strokes blend into by coverage.
struct Canvas {
    int W, H;
    std::vector<std::uint8_t> Pixels;

    Canvas(int w, int h) : W(w), H(h), Pixels(static_cast<std::size_t>(w) * h * 4, 255) {}

    // Pixels outside the picture are dropped here, so callers need not clip. Half coverage of
    // black on white gives 127.5, rounded to 128; the fourth byte is left alone and stays opaque.
    void Blend(int x, int y, const std::array<std::uint8_t, 3>& ink, double coverage) {
        if (x < 0 || y < 0 || x >= W || y >= H || coverage <= 0.0) return;
        coverage = std::min(1.0, coverage);
        std::uint8_t* p = &Pixels[(static_cast<std::size_t>(y) * W + x) * 4];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(std::lround(p[c] + (ink[c] - p[c]) * coverage));
    }

    // A segment `width` pixels wide, its coverage from each pixel centre's distance to it.
    void Stroke(double x0, double y0, double x1, double y1, double width,
                const std::array<std::uint8_t, 3>& ink) {
        const double reach = width * 0.5 + 1.0;
        const double dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
        for (int y = static_cast<int>(std::floor(std::min(y0, y1) - reach));
             y <= static_cast<int>(std::ceil(std::max(y0, y1) + reach)); ++y) {
            for (int x = static_cast<int>(std::floor(std::min(x0, x1) - reach));
                 x <= static_cast<int>(std::ceil(std::max(x0, x1) + reach)); ++x) {
                const double px = x + 0.5 - x0, py = y + 0.5 - y0;
                // The nearest point of the segment, as a fraction from 0 to 1. A segment of no
                // length keeps t at 0 and so draws a round dot, which WriteProfilePng uses for the
                // end marks.
                const double t = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0, 1.0) : 0.0;
                const double d = std::hypot(px - t * dx, py - t * dy);
                Blend(x, y, ink, width * 0.5 + 0.5 - d);
            }
        }
    }
};

}  // namespace

// The profile must hold at least one point. Its distances and heights are in metres, and only the
// distances are converted to the label unit.
ProfileChart LayOutProfile(const position::HoleProfile& profile, DistanceUnitType unit, int hole) {
    ProfileChart chart;
    const double toUnit = unit == DistanceUnitType::Yard ? ProjectionHelper::MeterToYards : 1.0;
    const char* unitName = unit == DistanceUnitType::Yard ? "y" : "m";
    double lo = profile.Points.front()[1], hi = lo;
    for (const auto& p : profile.Points) {
        lo = std::min(lo, double{p[1]});
        hi = std::max(hi, double{p[1]});
    }
    // Whole metres with at least one to spare on either side: heights from 52.3 to 55.8 give 51 to
    // 57. A level hole still gets a range of 2 or more, so y does not divide by zero.
    lo = std::floor(lo - 1.0);
    hi = std::ceil(hi + 1.0);
    // At least 1, so that x can divide by it even for a profile without length.
    const double length = std::max(1.0, double{profile.Points.back()[0]} * toUnit);
    const double right = chart.Width - kRight, bottom = chart.Height - kBottom;
    auto x = [&](double alongUnits) { return kLeft + alongUnits / length * (right - kLeft); };
    auto y = [&](double h) { return kTop + (hi - h) / (hi - lo) * (bottom - kTop); };
    chart.Texts.push_back({kLeft, 18, fmt::format("Hole {}: rise {:+.1f} m", hole, profile.Rise)});
    chart.Strokes.push_back({kLeft, kTop, kLeft, bottom});
    chart.Strokes.push_back({kLeft, bottom, right, bottom});
    // A tick every round step of each axis.
    const double distanceStep = length > 300 ? 100 : length > 120 ? 50 : 20;
    for (double d = 0; d <= length + 1e-6; d += distanceStep) {
        chart.Strokes.push_back({x(d), bottom, x(d), bottom + 5});
        chart.Texts.push_back(
            {x(d), bottom + 18, fmt::format("{}{}", static_cast<long long>(d), unitName), 0});
    }
    const double heightStep = hi - lo > 40 ? 10 : hi - lo > 10 ? 5 : 1;
    // Starts at the first multiple of the step at or above lo: for 51 to 69 the step is 5 and the
    // ticks are 55, 60 and 65.
    for (double h = std::ceil(lo / heightStep) * heightStep; h <= hi + 1e-6; h += heightStep) {
        chart.Strokes.push_back({kLeft, y(h), kLeft - 5, y(h)});
        chart.Texts.push_back(
            {kLeft - 8, y(h) + 4, fmt::format("{}m", static_cast<long long>(h)), 1});
    }
    for (const auto& p : profile.Points) chart.Curve.push_back({x(p[0] * toUnit), y(p[1])});
    // The ends named above the curve, kept inside the plot.
    const auto& tee = chart.Curve.front();
    const auto& green = chart.Curve.back();
    chart.Texts.push_back({tee[0] + 4, std::max(kTop + 12, tee[1] - 8), "Tee", -1});
    chart.Texts.push_back({green[0] - 4, std::max(kTop + 12, green[1] - 8), "Green", 1});
    return chart;
}

std::string ProfileSvg(const ProfileChart& chart) {
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
        "viewBox=\"0 0 {0} {1}\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
        "<rect width=\"{0}\" height=\"{1}\" fill=\"white\"/>\n",
        chart.Width, chart.Height);
    for (const auto& s : chart.Strokes) {
        svg += fmt::format("<path d=\"M{:.1f},{:.1f}L{:.1f},{:.1f}\" stroke=\"black\"/>\n", s[0],
                           s[1], s[2], s[3]);
    }
    for (const ProfileChart::Text& t : chart.Texts) {
        const char* anchor = t.Anchor < 0 ? "start" : t.Anchor == 0 ? "middle" : "end";
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"{}\">{}</text>\n", t.X,
                           t.Y, anchor, t.Words);
    }
    std::string line;
    for (const auto& p : chart.Curve) line += fmt::format("{:.1f},{:.1f} ", p[0], p[1]);
    const auto& tee = chart.Curve.front();
    const auto& green = chart.Curve.back();
    svg += fmt::format(
        "<polyline points=\"{}\" fill=\"none\" stroke=\"#2e7d32\" stroke-width=\"2\"/>\n"
        "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\"/>\n"
        "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\"/>\n</svg>\n",
        line, tee[0], tee[1], green[0], green[1]);
    return svg;
}

bool WriteProfilePng(const ProfileChart& chart, const std::string& path, bool replace,
                     std::string& error) {
    Canvas canvas(static_cast<int>(chart.Width), static_cast<int>(chart.Height));
    for (const auto& s : chart.Strokes) canvas.Stroke(s[0], s[1], s[2], s[3], 1.0, kInk);
    for (std::size_t i = 1; i < chart.Curve.size(); ++i) {
        canvas.Stroke(chart.Curve[i - 1][0], chart.Curve[i - 1][1], chart.Curve[i][0],
                      chart.Curve[i][1], 2.0, kCurveInk);
    }
    // Strokes without length and 8 wide: dots of radius 4, like the SVG's circles.
    for (const auto* end : {&chart.Curve.front(), &chart.Curve.back()})
        canvas.Stroke((*end)[0], (*end)[1], (*end)[0], (*end)[1], 8.0, kInk);

    for (const ProfileChart::Text& t : chart.Texts) {
        // The whole text is measured before it is drawn, as a middle or end anchor moves the pen
        // back by half or all of its width.
        std::vector<platform::SdfFont::Coverage> glyphs;
        double width = 0;
        for (const char ch : t.Words) {
            auto glyph = platform::SdfFont::BuiltInCoverage(static_cast<unsigned char>(ch),
                                                            static_cast<float>(kFontPixels));
            if (!glyph) {
                error = "the built-in font does not read";
                return false;
            }
            width += glyph->Advance;
            glyphs.push_back(std::move(*glyph));
        }
        double pen = t.X - (t.Anchor < 0 ? 0.0 : t.Anchor == 0 ? width * 0.5 : width);
        for (const platform::SdfFont::Coverage& g : glyphs) {
            // The pen keeps its fraction from glyph to glyph and is rounded only to place each
            // one, so rounding errors do not add up along the text.
            const int left = static_cast<int>(std::lround(pen)) + g.Left;
            const int top = static_cast<int>(std::lround(t.Y)) + g.Top;
            for (int gy = 0; gy < g.Height; ++gy) {
                for (int gx = 0; gx < g.Width; ++gx)
                    canvas.Blend(left + gx, top + gy, kInk,
                                 g.Pixels[static_cast<std::size_t>(gy * g.Width + gx)] / 255.0);
            }
            pen += g.Advance;
        }
    }
    return platform::WriteRgbaPng(path, canvas.W, canvas.H, canvas.Pixels, false, replace, error);
}

}  // namespace golfview::tools
