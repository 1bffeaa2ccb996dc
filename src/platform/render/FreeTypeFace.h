#pragma once

#include "platform/io/FontFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace golfview::platform {

// The screen's texts: Dear ImGui's atlas at this pixel size over these code point ranges (its
// default ones and the plays-like triangles), zero-ended as ImGui takes them.
inline constexpr float kScreenFontPixels = 24.0f;
inline constexpr std::array<char16_t, 7> kScreenFontRanges = {0x0020, 0x00FF, 0x25B2, 0x25B2,
                                                              0x25BC, 0x25BC, 0};

// A font from a host, read by FreeType, which checks what it reads against the bytes it has.
// Opening it makes sure that both readers of a host's font can use it: the labels' distance
// fields (below) and Dear ImGui's FreeType atlas builder, which stops the process on a glyph it
// loaded but cannot render, so every glyph the screen's atlas takes is rendered once here, as
// that builder will.
class FreeTypeFace {
public:
    // Null, with the reason (naming the font) in `error`, when FreeType refuses the bytes or the
    // font cannot draw the viewer's texts: no scalable outlines, no Unicode map, no capital H
    // (which sizes the labels) or digit, or a screen glyph that does not render within a few
    // lines' height.
    static std::unique_ptr<FreeTypeFace> Open(const FontFile& font, std::string& error);
    ~FreeTypeFace();
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool HasGlyph(char32_t code) const;
    // Pixels per font unit for a line `pixels` tall from descender to ascender, as
    // stbtt_ScaleForPixelHeight has it.
    float ScaleForPixelHeight(float pixels) const;
    // The top of the capital H above the baseline, in font units.
    float CapTop() const { return _capTop; }
    // The pen's advance after `code`'s glyph (the missing glyph's for a code without one), in
    // font units.
    float Advance(char32_t code) const;

    // A glyph's signed distance field at `scale`: 128 on the outline, `spread` pixels of
    // distance across 128 levels, larger inside; `spread` pixels of margin on each side.
    // Left and Top place the first row's first pixel from the pen on the baseline, Top up.
    // A glyph without an outline (a space) or one that fails has no pixels.
    struct DistanceField {
        int Width = 0, Height = 0, Left = 0, Top = 0;
        std::vector<std::uint8_t> Pixels;
    };
    DistanceField Distances(char32_t code, float scale, int spread) const;

private:
    FreeTypeFace() = default;
    struct Library;
    std::unique_ptr<Library> _library;
    float _capTop = 0.0f;
};

}  // namespace golfview::platform
