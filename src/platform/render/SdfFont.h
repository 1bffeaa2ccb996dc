#pragma once

#include "platform/engine/Mesh.h"
#include "platform/io/FontFile.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace golfview::platform {

// A font baked into a signed-distance-field atlas (printable ASCII and the up and down triangles
// of the plays-like marks), so that world-space text stays sharp at any size: the renderer
// thresholds the distance instead of the coverage.
class SdfFont {
public:
    // The built-in font (FontFile::BuiltIn), baked once for the process.
    static std::shared_ptr<const SdfFont> BuiltIn();
    // Null, with the reason (naming the font) in `error`, when the bytes are not a TrueType font
    // or, from a host, cannot draw the viewer's texts (FreeTypeFace::Open).
    static std::shared_ptr<const SdfFont> Load(const FontFile& font, std::string& error);

    int AtlasWidth() const { return _width; }
    int AtlasHeight() const { return _height; }
    const std::vector<std::uint8_t>& Atlas() const { return _atlas; }

    // Quads for a line of UTF-8 text in the x-y plane, `height` tall from baseline to cap,
    // centred on the origin; `width` receives the line's width. Characters outside the atlas are
    // skipped.
    Mesh BuildText(std::string_view text, float height, float& width) const;

    // Whether the TrueType font has a glyph for `code` (false for bytes that are no font).
    static bool HasGlyph(const FontFile& font, char32_t code);

    // A glyph of the built-in font as 8-bit coverage, `pixels` tall from descent to ascent, for
    // pictures drawn without the GPU: its box from the pen on the baseline (y down) and the pen's
    // advance.
    struct Coverage {
        int Width = 0, Height = 0, Left = 0, Top = 0;
        float Advance = 0.0f;
        std::vector<std::uint8_t> Pixels;  // row by row from the top
    };
    // Null only in a build that compiled in something else than a font.
    static std::optional<Coverage> BuiltInCoverage(char32_t code, float pixels);

    // The triangles beyond ASCII, packed after it so that the ASCII glyphs keep their places.
    static constexpr char32_t kUpTriangle = U'\u25B2';
    static constexpr char32_t kDownTriangle = U'\u25BC';

private:
    struct Glyph {
        bool Present = false;
        float U0 = 0, V0 = 0, U1 = 0, V1 = 0;  // atlas rectangle
        float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // quad relative to the pen, in pixels of the bake
        float Advance = 0;
    };
    int _width = 0;
    int _height = 0;
    float _capHeight = 1.0f;
    std::vector<std::uint8_t> _atlas;
    // ASCII by code, then the up and down triangles.
    std::array<Glyph, 130> _glyphs{};
};

}  // namespace golfview::platform
