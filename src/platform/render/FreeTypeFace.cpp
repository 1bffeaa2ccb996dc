#include "platform/render/FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace golfview::platform {
namespace {

// A screen glyph may reach this many pixels across at the screen's size (about eight lines): the
// atlas builder stops the process on a glyph larger than its 256 KB buffer of 4 bytes a pixel.
constexpr unsigned kMaxScreenGlyphPixels = 200;
// A label glyph's distance field is left out beyond this: the labels' atlas is 1024 wide, and
// a distance field costs FreeType time with the square of its size.
constexpr long kMaxFieldPixels = 512;

std::string CodeName(char32_t code) {
    char name[16];
    if (code > 0x20 && code < 0x7F) {
        std::snprintf(name, sizeof name, "'%c'", static_cast<char>(code));
    } else {
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    }
    return name;
}

}  // namespace

struct FreeTypeFace::Library {
    FT_Library Lib = nullptr;
    FT_Face Face = nullptr;
    ~Library() {
        if (Face != nullptr) FT_Done_Face(Face);
        if (Lib != nullptr) FT_Done_FreeType(Lib);
    }
};

FreeTypeFace::~FreeTypeFace() = default;

std::unique_ptr<FreeTypeFace> FreeTypeFace::Open(const FontFile& font, std::string& error) {
    const std::string name = "'" + font.Name() + "'";
    const std::span<const std::uint8_t> bytes = font.Bytes();
    std::unique_ptr<FreeTypeFace> face(new FreeTypeFace);
    face->_library = std::make_unique<Library>();
    Library& ft = *face->_library;
    if (FT_Init_FreeType(&ft.Lib) != 0) {
        error = name + " is not read: FreeType does not start";
        return nullptr;
    }
    // A TrueType or OpenType file of outlines with a Unicode map, and a line of some height.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(LONG_MAX) ||
        FT_New_Memory_Face(ft.Lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &ft.Face) !=
            0 ||
        !FT_IS_SFNT(ft.Face) || !FT_IS_SCALABLE(ft.Face) ||
        FT_Select_Charmap(ft.Face, FT_ENCODING_UNICODE) != 0 ||
        ft.Face->ascender - ft.Face->descender <= 0) {
        error = name + " is not a TrueType font";
        return nullptr;
    }
    for (const char32_t code : std::u32string_view(U"H0123456789")) {
        if (!face->HasGlyph(code)) {
            error = name + " has no glyph for " + CodeName(code);
            return nullptr;
        }
    }
    FT_BBox box{};
    if (FT_Load_Glyph(ft.Face, FT_Get_Char_Index(ft.Face, 'H'),
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
        ft.Face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Get_CBox(&ft.Face->glyph->outline, &box);
    }
    if (box.yMax <= 0) {
        error = name + " draws no capital H above its baseline";
        return nullptr;
    }
    face->_capTop = static_cast<float>(box.yMax);

    // The screen's atlas as Dear ImGui's FreeType builder makes it: the line's full height at its
    // size, outlines unhinted, glyphs it cannot load skipped.
    FT_Size_RequestRec size{};
    size.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    size.height = static_cast<FT_Long>(kScreenFontPixels) * 64;
    if (FT_Request_Size(ft.Face, &size) != 0) {
        error = name + " is not a TrueType font";
        return nullptr;
    }
    for (std::size_t range = 0; kScreenFontRanges[range] != 0; range += 2) {
        for (char32_t code = kScreenFontRanges[range]; code <= kScreenFontRanges[range + 1];
             ++code) {
            const FT_UInt index = FT_Get_Char_Index(ft.Face, code);
            if (index == 0 ||
                FT_Load_Glyph(ft.Face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
                continue;
            const FT_GlyphSlot slot = ft.Face->glyph;
            if (slot->format != FT_GLYPH_FORMAT_OUTLINE ||
                FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 ||
                slot->bitmap.width > kMaxScreenGlyphPixels ||
                slot->bitmap.rows > kMaxScreenGlyphPixels) {
                error = name + " cannot draw " + CodeName(code) + " in a line's height";
                return nullptr;
            }
        }
    }
    return face;
}

bool FreeTypeFace::HasGlyph(char32_t code) const {
    return FT_Get_Char_Index(_library->Face, code) != 0;
}

float FreeTypeFace::ScaleForPixelHeight(float pixels) const {
    const FT_Face face = _library->Face;
    return pixels / static_cast<float>(face->ascender - face->descender);
}

float FreeTypeFace::Advance(char32_t code) const {
    FT_Fixed advance = 0;
    if (FT_Get_Advance(_library->Face, FT_Get_Char_Index(_library->Face, code), FT_LOAD_NO_SCALE,
                       &advance) != 0)
        return 0.0f;
    return static_cast<float>(advance);
}

FreeTypeFace::DistanceField FreeTypeFace::Distances(char32_t code, float scale, int spread) const {
    const Library& ft = *_library;
    DistanceField field;
    // As stb does, a code without a glyph draws the missing glyph (index 0).
    if (FT_Property_Set(ft.Lib, "sdf", "spread", &spread) != 0 ||
        FT_Load_Glyph(ft.Face, FT_Get_Char_Index(ft.Face, code),
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0)
        return field;
    const FT_GlyphSlot slot = ft.Face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return field;
    // Scaled here from font units, not by a size, which TrueType rounds to whole pixels per em
    // when the font asks it to: the glyphs keep stb's sizes.
    const auto fixed =
        static_cast<FT_Fixed>(std::lround(static_cast<double>(scale) * 64.0 * 65536.0));
    FT_Matrix matrix{fixed, 0, 0, fixed};
    FT_Outline_Transform(&slot->outline, &matrix);
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    if ((box.xMax - box.xMin) / 64 > kMaxFieldPixels ||
        (box.yMax - box.yMin) / 64 > kMaxFieldPixels)
        return field;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) != 0) return field;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr ||
        bitmap.pitch < static_cast<int>(bitmap.width))
        return field;
    field.Width = static_cast<int>(bitmap.width);
    field.Height = static_cast<int>(bitmap.rows);
    field.Left = slot->bitmap_left;
    field.Top = slot->bitmap_top;
    field.Pixels.resize(static_cast<std::size_t>(field.Width) * field.Height);
    for (int row = 0; row < field.Height; ++row) {
        const std::uint8_t* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy_n(from, field.Width,
                    field.Pixels.begin() + static_cast<std::ptrdiff_t>(row) * field.Width);
    }
    return field;
}

}  // namespace golfview::platform
