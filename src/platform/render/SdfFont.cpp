#include "platform/render/SdfFont.h"

#include "platform/render/FreeTypeFace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace golfview::platform {
namespace {

constexpr float kBakePixels = 48.0f;  // glyph height the atlas is baked at
constexpr int kPadding = 6;           // distance field reach, in atlas pixels
constexpr unsigned char kOnEdge = 128;
// A sample changes by 128 / 6, about 21.3, per pixel of distance: from 128 on the outline it falls
// to 0 at 6 pixels outside, just where the padding ends.
constexpr float kDistanceScale = 128.0f / kPadding;
constexpr int kAtlasWidth = 1024;

// stb reads wherever a font's table directory points, unchecked: a cut or damaged file would have
// it read past the bytes. Every table of the font starting at `start` must lie within them.
bool TablesInside(std::span<const std::uint8_t> bytes, std::size_t start) {
    auto number = [&](std::size_t at, int size) {
        std::size_t value = 0;
        for (int i = 0; i < size; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
        return value;
    };
    if (start > bytes.size() || bytes.size() - start < 12) return false;
    const std::size_t tables = number(start + 4, 2);
    if ((bytes.size() - start - 12) / 16 < tables) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = start + 12 + 16 * i;
        const std::size_t offset = number(record + 8, 4), length = number(record + 12, 4);
        if (offset > bytes.size() || length > bytes.size() - offset) return false;
    }
    return true;
}

// A glyph's distance field as stb gives it: Xoff and Yoff place the bitmap's top left corner
// from the pen on the baseline, y down.
struct Baked {
    std::size_t Slot;
    int W, H, Xoff, Yoff;
    std::vector<unsigned char> Pixels;
};

// For a font without the plays-like triangles: an equilateral-ish triangle as tall as a capital,
// its distance field computed as stb computes a glyph's.
Baked TriangleGlyph(std::size_t slot, float capHeight, bool up) {
    const float side = capHeight;
    const float bearing = capHeight * 0.1f;
    const int extent = static_cast<int>(std::ceil(side)) + 2 * kPadding;
    Baked b{slot, extent, extent, -kPadding, -(extent - kPadding), {}};
    // Corners in glyph pixels, x right and y up from the pen on the baseline.
    const float apexY = up ? side : 0.0f, baseY = up ? 0.0f : side;
    const std::array<std::array<float, 2>, 3> corner = {
        {{bearing, baseY}, {bearing + side, baseY}, {bearing + side * 0.5f, apexY}}};
    b.Pixels.resize(static_cast<std::size_t>(extent) * extent);
    for (int row = 0; row < extent; ++row) {
        for (int col = 0; col < extent; ++col) {
            const float x = static_cast<float>(col + b.Xoff) + 0.5f;
            const float y = -(static_cast<float>(row + b.Yoff) + 0.5f);
            float nearest = 1e9f;
            bool inside = true;
            for (std::size_t i = 0; i < 3; ++i) {
                const auto& a = corner[i];
                const auto& c = corner[(i + 1) % 3];
                const float ex = c[0] - a[0], ey = c[1] - a[1];
                const float t = std::clamp(
                    ((x - a[0]) * ex + (y - a[1]) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
                nearest = std::min(nearest, std::hypot(x - a[0] - t * ex, y - a[1] - t * ey));
                // The corners run counter-clockwise for the up triangle, clockwise for the down.
                const float cross = ex * (y - a[1]) - ey * (x - a[0]);
                if (up ? cross < 0.0f : cross > 0.0f) inside = false;
            }
            const float value = kOnEdge + (inside ? nearest : -nearest) * kDistanceScale;
            b.Pixels[static_cast<std::size_t>(row) * extent + col] =
                static_cast<unsigned char>(std::clamp(value, 0.0f, 255.0f));
        }
    }
    return b;
}

// The code point starting at `at` in UTF-8 `text`, moving `at` past it; a byte that starts no
// well-formed sequence reads as itself beyond the atlas.
char32_t NextCodepoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || text.size() - at < static_cast<std::size_t>(more)) return 0xFFFD;
    char32_t code = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        code = code << 6 | (next & 0x3F);
        ++at;
    }
    return code;
}

std::size_t SlotOf(char32_t code) {
    if (code < 128) return code;
    if (code == SdfFont::kUpTriangle) return 128;
    if (code == SdfFont::kDownTriangle) return 129;
    return SIZE_MAX;
}

// A font's glyphs, baked, and its metrics in pixels of the bake.
struct Bake {
    float CapHeight = 1.0f;
    std::vector<Baked> Glyphs;
    std::array<float, 130> Advances{};
};

std::optional<Bake> BakeTrusted(const FontFile& file, std::string& error) {
    const std::span<const std::uint8_t> bytes = file.Bytes();
    stbtt_fontinfo info;
    // Bytes that are no font have no offset (-1), from which stb would read before them.
    const int offset = bytes.size() < 16 ? -1 : stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset < 0 || !TablesInside(bytes, static_cast<std::size_t>(offset)) ||
        !stbtt_InitFont(&info, bytes.data(), offset)) {
        error = "'" + file.Name() + "' is not a TrueType font";
        return std::nullopt;
    }
    Bake bake;
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1);
    bake.CapHeight = std::max(1.0f, static_cast<float>(y1) * scale);
    auto glyph = [&](std::size_t slot, int code) {
        Baked b{slot, 0, 0, 0, 0, {}};
        unsigned char* pixels = stbtt_GetCodepointSDF(&info, scale, code, kPadding, kOnEdge,
                                                      kDistanceScale, &b.W, &b.H, &b.Xoff, &b.Yoff);
        if (pixels != nullptr) {
            b.Pixels.assign(pixels, pixels + static_cast<std::size_t>(b.W) * b.H);
            stbtt_FreeSDF(pixels, nullptr);
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, code, &advance, &bearing);
        bake.Advances[slot] = static_cast<float>(advance) * scale;
        bake.Glyphs.push_back(std::move(b));
    };
    for (int code = 32; code < 127; ++code) glyph(static_cast<std::size_t>(code), code);
    for (const char32_t code : {SdfFont::kUpTriangle, SdfFont::kDownTriangle}) {
        if (stbtt_FindGlyphIndex(&info, static_cast<int>(code)) != 0)
            glyph(SlotOf(code), static_cast<int>(code));
    }
    return bake;
}

std::optional<Bake> BakeHosts(const FontFile& file, std::string& error) {
    const std::unique_ptr<FreeTypeFace> face = FreeTypeFace::Open(file, error);
    if (!face) return std::nullopt;
    Bake bake;
    // Sized as stb sizes a font: the line from descender to ascender kBakePixels tall.
    const float scale = face->ScaleForPixelHeight(kBakePixels);
    bake.CapHeight = std::max(1.0f, face->CapTop() * scale);
    auto glyph = [&](std::size_t slot, char32_t code) {
        FreeTypeFace::DistanceField field = face->Distances(code, scale, kPadding);
        // Top points up from the baseline to the first row, stb's y offset down.
        bake.Glyphs.push_back(Baked{slot, field.Width, field.Height, field.Left, -field.Top,
                                    std::move(field.Pixels)});
        bake.Advances[slot] = face->Advance(code) * scale;
    };
    for (char32_t code = 32; code < 127; ++code) glyph(static_cast<std::size_t>(code), code);
    for (const char32_t code : {SdfFont::kUpTriangle, SdfFont::kDownTriangle}) {
        if (face->HasGlyph(code)) glyph(SlotOf(code), code);
    }
    return bake;
}

}  // namespace

std::shared_ptr<const SdfFont> SdfFont::BuiltIn() {
    static const std::shared_ptr<const SdfFont> font = [] {
        std::string error;
        auto baked = Load(*FontFile::BuiltIn(), error);
        // Only a build that compiled in something else than a font gets here.
        if (!baked) std::fprintf(stderr, "golfview: texts without letters: %s\n", error.c_str());
        return baked;
    }();
    return font;
}

std::optional<SdfFont::Coverage> SdfFont::BuiltInCoverage(char32_t code, float pixels) {
    static const std::optional<stbtt_fontinfo> builtIn = []() -> std::optional<stbtt_fontinfo> {
        const std::span<const std::uint8_t> bytes = FontFile::BuiltIn()->Bytes();
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
            return std::nullopt;
        return info;
    }();
    if (!builtIn) return std::nullopt;
    const float scale = stbtt_ScaleForPixelHeight(&*builtIn, pixels);
    Coverage glyph;
    unsigned char* bitmap =
        stbtt_GetCodepointBitmap(&*builtIn, scale, scale, static_cast<int>(code), &glyph.Width,
                                 &glyph.Height, &glyph.Left, &glyph.Top);
    if (bitmap != nullptr) {
        glyph.Pixels.assign(bitmap, bitmap + static_cast<std::size_t>(glyph.Width) * glyph.Height);
        stbtt_FreeBitmap(bitmap, nullptr);
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&*builtIn, static_cast<int>(code), &advance, &bearing);
    glyph.Advance = static_cast<float>(advance) * scale;
    return glyph;
}

bool SdfFont::HasGlyph(const FontFile& file, char32_t code) {
    if (!file.Trusted()) {
        std::string error;
        const auto face = FreeTypeFace::Open(file, error);
        return face && face->HasGlyph(code);
    }
    const std::span<const std::uint8_t> bytes = file.Bytes();
    stbtt_fontinfo info;
    const int offset = bytes.size() < 16 ? -1 : stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    return offset >= 0 && TablesInside(bytes, static_cast<std::size_t>(offset)) &&
           stbtt_InitFont(&info, bytes.data(), offset) &&
           stbtt_FindGlyphIndex(&info, static_cast<int>(code)) != 0;
}

std::shared_ptr<const SdfFont> SdfFont::Load(const FontFile& file, std::string& error) {
    // Only the compiled-in bytes meet stb, which checks no bounds as it reads; a host's font is
    // read by FreeType, whose distance fields and metrics are stb's to a level or two.
    std::optional<Bake> bake = file.Trusted() ? BakeTrusted(file, error) : BakeHosts(file, error);
    if (!bake) return nullptr;
    auto font = std::make_shared<SdfFont>();
    font->_capHeight = bake->CapHeight;
    std::vector<Baked>& baked = bake->Glyphs;
    for (const Baked& b : baked) font->_glyphs[b.Slot].Advance = bake->Advances[b.Slot];
    // A font without the plays-like triangles gets them made, in the order of their slots.
    const std::size_t found = baked.size();
    for (const char32_t code : {kUpTriangle, kDownTriangle}) {
        const std::size_t slot = SlotOf(code);
        if (std::any_of(baked.begin(), baked.begin() + static_cast<long>(found),
                        [&](const Baked& b) { return b.Slot == slot; }))
            continue;
        baked.push_back(TriangleGlyph(slot, font->_capHeight, code == kUpTriangle));
        font->_glyphs[slot].Advance = font->_capHeight * 1.2f;
    }
    // Shelf packing into a fixed-width atlas.
    int penX = 0, penY = 0, shelf = 0;
    std::vector<std::pair<int, int>> places;
    for (const Baked& b : baked) {
        if (penX + b.W > kAtlasWidth) {
            penX = 0;
            penY += shelf + 1;
            shelf = 0;
        }
        places.emplace_back(penX, penY);
        penX += b.W + 1;
        shelf = std::max(shelf, b.H);
    }
    font->_width = kAtlasWidth;
    font->_height = penY + shelf + 1;
    font->_atlas.assign(static_cast<std::size_t>(font->_width) * font->_height, 0);
    for (std::size_t i = 0; i < baked.size(); ++i) {
        const Baked& b = baked[i];
        Glyph& g = font->_glyphs[b.Slot];
        if (!b.Pixels.empty()) {
            const auto [px, py] = places[i];
            for (int y = 0; y < b.H; ++y) {
                std::copy_n(b.Pixels.begin() + static_cast<long>(y) * b.W, b.W,
                            font->_atlas.begin() + static_cast<long>((py + y) * font->_width + px));
            }
            const auto fw = static_cast<float>(font->_width);
            const auto fh = static_cast<float>(font->_height);
            g.U0 = static_cast<float>(px) / fw;
            g.U1 = static_cast<float>(px + b.W) / fw;
            g.V0 = static_cast<float>(py) / fh;
            g.V1 = static_cast<float>(py + b.H) / fh;
            // stb's y offset points down from the baseline; ours points up.
            g.X0 = static_cast<float>(b.Xoff);
            g.X1 = static_cast<float>(b.Xoff + b.W);
            g.Y0 = -static_cast<float>(b.Yoff + b.H);
            g.Y1 = -static_cast<float>(b.Yoff);
        }
        g.Present = true;
    }
    return font;
}

Mesh SdfFont::BuildText(std::string_view text, float height, float& width) const {
    Mesh mesh;
    const float scale = height / _capHeight;
    float pen = 0.0f;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t slot = SlotOf(NextCodepoint(text, at));
        if (slot >= _glyphs.size() || !_glyphs[slot].Present) continue;
        const Glyph& g = _glyphs[slot];
        if (g.U1 > g.U0) {
            const auto base = static_cast<std::uint32_t>(mesh.Positions.size());
            mesh.Positions.push_back({(pen + g.X0) * scale, g.Y0 * scale, 0.0f});
            mesh.Positions.push_back({(pen + g.X1) * scale, g.Y0 * scale, 0.0f});
            mesh.Positions.push_back({(pen + g.X1) * scale, g.Y1 * scale, 0.0f});
            mesh.Positions.push_back({(pen + g.X0) * scale, g.Y1 * scale, 0.0f});
            mesh.TexCoords.insert(mesh.TexCoords.end(),
                                  {{g.U0, g.V1}, {g.U1, g.V1}, {g.U1, g.V0}, {g.U0, g.V0}});
            mesh.Triangles.insert(mesh.Triangles.end(),
                                  {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        pen += g.Advance;
    }
    width = pen * scale;
    // Centred on the origin: half the width left, half the cap height down.
    for (Vector3& p : mesh.Positions) {
        p.x -= width * 0.5f;
        p.y -= height * 0.5f;
    }
    return mesh;
}

}  // namespace golfview::platform
