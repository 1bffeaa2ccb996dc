#pragma once

// A TrueType font of a few glyphs, each a set of boxes, written byte by byte: a fixture small
// enough that a sweep of damaged copies reaches every table, and one that can lack what a real
// font has (the capital H, a digit, a line's height).

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace golfview::testing {

struct TinyGlyph {
    char32_t Code = 0;  // 0: unmapped (the missing glyph, first)
    int Advance = 600;
    std::vector<std::array<int, 4>> Boxes;  // x0, y0, x1, y1 in font units, y up
};

struct TinyFontRecipe {
    int UnitsPerEm = 1000;
    int Ascender = 800;
    int Descender = -200;
    std::vector<TinyGlyph> Glyphs;
};

// The missing glyph (empty unless `notdef` boxes are given), the space, the capital H and the
// ten digits, each digit a box of its own width: the least a label font needs.
inline TinyFontRecipe TinyLabelFont(std::vector<std::array<int, 4>> notdef = {}) {
    TinyFontRecipe recipe;
    recipe.Glyphs.push_back({0, 500, std::move(notdef)});
    recipe.Glyphs.push_back({U' ', 250, {}});
    recipe.Glyphs.push_back(
        {U'H', 700, {{80, 0, 180, 700}, {520, 0, 620, 700}, {180, 300, 520, 400}}});
    for (int d = 0; d < 10; ++d) {
        recipe.Glyphs.push_back(
            {static_cast<char32_t>(U'0' + d), 560, {{60, 0, 160 + 30 * d, 700}}});
    }
    return recipe;
}

inline std::string TinyTrueType(const TinyFontRecipe& recipe) {
    auto u16 = [](std::string& out, int v) {
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
        out.push_back(static_cast<char>(v & 0xFF));
    };
    auto u32 = [&](std::string& out, std::uint32_t v) {
        u16(out, static_cast<int>(v >> 16));
        u16(out, static_cast<int>(v & 0xFFFF));
    };
    const int glyphs = static_cast<int>(recipe.Glyphs.size());
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0, maxPoints = 0, maxContours = 0, maxAdvance = 0;
    std::string glyf, loca, hmtx;
    for (const TinyGlyph& g : recipe.Glyphs) {
        u32(loca, static_cast<std::uint32_t>(glyf.size()));
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!g.Boxes.empty()) {
            x0 = y0 = 1 << 20;
            x1 = y1 = -(1 << 20);
            for (const auto& b : g.Boxes) {
                x0 = std::min(x0, b[0]), y0 = std::min(y0, b[1]);
                x1 = std::max(x1, b[2]), y1 = std::max(y1, b[3]);
            }
            u16(glyf, static_cast<int>(g.Boxes.size()));
            for (int v : {x0, y0, x1, y1}) u16(glyf, v);
            for (std::size_t i = 0; i < g.Boxes.size(); ++i) u16(glyf, static_cast<int>(4 * i + 3));
            u16(glyf, 0);  // no instructions
            for (std::size_t i = 0; i < 4 * g.Boxes.size(); ++i) glyf.push_back(1);  // on the curve
            // Clockwise, as TrueType fills: up the left side, along the top, down the right.
            std::vector<std::array<int, 2>> points;
            for (const auto& b : g.Boxes) {
                points.insert(points.end(),
                              {{b[0], b[1]}, {b[0], b[3]}, {b[2], b[3]}, {b[2], b[1]}});
            }
            for (int axis = 0; axis < 2; ++axis) {
                int at = 0;
                for (const auto& p : points) {
                    u16(glyf, p[axis] - at);
                    at = p[axis];
                }
            }
            while (glyf.size() % 4 != 0) glyf.push_back(0);
            xMin = std::min(xMin, x0), yMin = std::min(yMin, y0);
            xMax = std::max(xMax, x1), yMax = std::max(yMax, y1);
            maxPoints = std::max(maxPoints, static_cast<int>(4 * g.Boxes.size()));
            maxContours = std::max(maxContours, static_cast<int>(g.Boxes.size()));
        }
        u16(hmtx, g.Advance);
        u16(hmtx, x0);
        maxAdvance = std::max(maxAdvance, g.Advance);
    }
    u32(loca, static_cast<std::uint32_t>(glyf.size()));

    std::string head;
    u32(head, 0x00010000);
    u32(head, 0x00010000);
    u32(head, 0);  // checksum adjustment, which no reader checks
    u32(head, 0x5F0F3CF5);
    u16(head, 0x000B);
    u16(head, recipe.UnitsPerEm);
    for (int i = 0; i < 8; ++i) u16(head, 0);  // created, modified
    for (int v : {xMin, yMin, xMax, yMax}) u16(head, v);
    for (int v : {0, 8, 2, 1, 0}) u16(head, v);  // style, smallest size, direction, long loca

    std::string hhea;
    u32(hhea, 0x00010000);
    for (int v :
         {recipe.Ascender, recipe.Descender, 0, maxAdvance, 0, 0, xMax, 1, 0, 0, 0, 0, 0, 0, 0})
        u16(hhea, v);
    u16(hhea, glyphs);

    std::string maxp;
    u32(maxp, 0x00010000);
    for (int v : {glyphs, maxPoints, maxContours, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}) u16(maxp, v);

    // A format 4 map, one segment for each mapped code, in order, and the closing one.
    std::vector<std::pair<int, int>> mapped;  // code, glyph
    for (int i = 0; i < glyphs; ++i) {
        if (recipe.Glyphs[static_cast<std::size_t>(i)].Code != 0)
            mapped.emplace_back(static_cast<int>(recipe.Glyphs[static_cast<std::size_t>(i)].Code),
                                i);
    }
    std::sort(mapped.begin(), mapped.end());
    const int segments = static_cast<int>(mapped.size()) + 1;
    int power = 1, log = 0;
    while (power * 2 <= segments) power *= 2, ++log;
    std::string map;
    for (int v : {4, 16 + 8 * segments, 0, 2 * segments, 2 * power, log, 2 * (segments - power)})
        u16(map, v);
    for (const auto& m : mapped) u16(map, m.first);
    u16(map, 0xFFFF);
    u16(map, 0);
    for (const auto& m : mapped) u16(map, m.first);
    u16(map, 0xFFFF);
    for (const auto& m : mapped) u16(map, (m.second - m.first) & 0xFFFF);
    u16(map, 1);
    for (int i = 0; i < segments; ++i) u16(map, 0);
    std::string cmap;
    for (int v : {0, 1, 3, 1}) u16(cmap, v);
    u32(cmap, 12);
    cmap += map;

    const std::vector<std::pair<const char*, const std::string*>> tables = {
        {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
        {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}};
    std::string out;
    u32(out, 0x00010000);
    const int count = static_cast<int>(tables.size());
    for (int v : {count, 64, 2, 16 * count - 64}) u16(out, v);
    std::size_t offset = 12 + 16 * tables.size();
    std::string body;
    for (const auto& [tag, bytes] : tables) {
        out.append(tag, 4);
        u32(out, 0);  // checksum
        u32(out, static_cast<std::uint32_t>(offset + body.size()));
        u32(out, static_cast<std::uint32_t>(bytes->size()));
        body += *bytes;
        while (body.size() % 4 != 0) body.push_back(0);
    }
    return out + body;
}

}  // namespace golfview::testing
