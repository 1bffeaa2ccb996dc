// A host's font is read by FreeType alone: its labels look as stb would draw them, and damaged
// or unfit files are refused by name, never read past their bytes.
#include "platform/render/FreeTypeFace.h"
#include "platform/render/SdfFont.h"
#include "platform/render/UiOverlay.h"
#include "support/TinyFont.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace golfview::platform {
namespace {

using ::testing::HasSubstr;

// Bytes as a host's file gives them: not the compiled-in font, so not trusted.
std::shared_ptr<const FontFile> Host(const std::string& name, std::string bytes) {
    auto storage = std::make_shared<const std::string>(std::move(bytes));
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(storage->data()),
                                             storage->size());
    return std::make_shared<const FontFile>(name, span, storage);
}

std::string BuiltInBytes() {
    const auto bytes = FontFile::BuiltIn()->Bytes();
    return {bytes.begin(), bytes.end()};
}

// Whether the screen's atlas of `font` builds, as the overlay builds it.
bool ScreenAtlasBuilds(const FontFile& font) {
    ImFontAtlas atlas;
    const bool built = AddScreenFont(atlas, font);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    return built && pixels != nullptr && width > 0 && height > 0;
}

// The built-in font's bytes from a host: FreeType's distance fields, within a few levels of
// stb's, and the same advances and quads to a pixel, so labels keep their size and place.
TEST(HostFontTest, AHostsCopyOfTheBuiltInFontDrawsAsStbDrawsIt) {
    const auto stb = SdfFont::BuiltIn();
    const auto file = Host("a host's copy", BuiltInBytes());
    ASSERT_FALSE(file->Trusted());
    std::string error;
    const auto freetype = SdfFont::Load(*file, error);
    ASSERT_TRUE(stb);
    ASSERT_TRUE(freetype) << error;
    EXPECT_NE(freetype->Atlas(), stb->Atlas()) << "not baked by stb";
    // A glyph's quad and its atlas rectangle, in pixels of the bake: one pixel apart at most
    // (FreeType and stb round a glyph's box to whole pixels each its own way).
    struct Quad {
        float X0, Y0, X1, Y1;
        int U, V, W, H;
    };
    auto quad = [](const SdfFont& font, const std::string& text, float& advance) {
        const Mesh mesh = font.BuildText(text, 1.0f, advance);
        if (mesh.Positions.size() != 4) return Quad{0, 0, 0, 0, 0, 0, 0, 0};
        const auto w = static_cast<float>(font.AtlasWidth());
        const auto h = static_cast<float>(font.AtlasHeight());
        auto px = [](float v, float size) { return static_cast<int>(std::lround(v * size)); };
        return Quad{mesh.Positions[0].x + advance / 2,
                    mesh.Positions[0].y + 0.5f,
                    mesh.Positions[2].x + advance / 2,
                    mesh.Positions[2].y + 0.5f,
                    px(mesh.TexCoords[3].x, w),
                    px(mesh.TexCoords[3].y, h),
                    px(mesh.TexCoords[1].x - mesh.TexCoords[0].x, w),
                    px(mesh.TexCoords[0].y - mesh.TexCoords[3].y, h)};
    };
    float widthOfH = 0.0f;
    const float pixel = 1.0f / quad(*stb, "H", widthOfH).Y1;  // about a pixel of the bake, in caps
    int worst = 0, sameSize = 0;
    std::string text(1, ' ');
    for (char c = 32; c < 127; ++c) {
        text[0] = c;
        SCOPED_TRACE(text);
        float stbAdvance = 0.0f, advance = 0.0f;
        const Quad expected = quad(*stb, text, stbAdvance);
        const Quad got = quad(*freetype, text, advance);
        EXPECT_NEAR(advance, stbAdvance, 1e-4f);
        for (const auto& [a, b] : {std::pair{got.X0, expected.X0},
                                   {got.Y0, expected.Y0},
                                   {got.X1, expected.X1},
                                   {got.Y1, expected.Y1}})
            EXPECT_NEAR(a, b, 1.01f * pixel);
        EXPECT_NEAR(got.W, expected.W, 1);
        EXPECT_NEAR(got.H, expected.H, 1);
        if (got.W != expected.W || got.H != expected.H || got.W == 0) continue;
        ++sameSize;
        for (int y = 0; y < got.H; ++y) {
            for (int x = 0; x < got.W; ++x) {
                auto value = [&](const SdfFont& font, const Quad& q) {
                    return static_cast<int>(
                        font.Atlas()[static_cast<std::size_t>(q.V + y) *
                                         static_cast<std::size_t>(font.AtlasWidth()) +
                                     static_cast<std::size_t>(q.U + x)]);
                };
                worst = std::max(worst, std::abs(value(*freetype, got) - value(*stb, expected)));
            }
        }
    }
    EXPECT_GE(sameSize, 80) << "glyphs of stb's very size";
    EXPECT_LE(worst, 3) << "the largest difference of a distance";
    EXPECT_TRUE(ScreenAtlasBuilds(*file));
}

// A space advances without ink; a character the font lacks draws its missing glyph, as stb
// does; the triangles it lacks are made, a capital and a fifth wide.
TEST(HostFontTest, ASpaceAMissingGlyphAndMadeTriangles) {
    const auto file =
        Host("tiny.ttf", testing::TinyTrueType(testing::TinyLabelFont({{50, 0, 450, 700}})));
    std::string error;
    const auto font = SdfFont::Load(*file, error);
    ASSERT_TRUE(font) << error;
    struct Case {
        const char* text;
        std::size_t quads;
        float width;  // in cap heights: advances of 250, 500 and 700 units over H's 700
    };
    for (const Case& c :
         {Case{" ", 0, 250.0f / 700}, Case{"A", 1, 500.0f / 700}, Case{"H H", 2, 1650.0f / 700},
          Case{"\u25B2", 1, 1.2f}, Case{"1 \u25BC", 2, (560.0f + 250.0f) / 700 + 1.2f}}) {
        SCOPED_TRACE(c.text);
        float width = 0.0f;
        const Mesh mesh = font->BuildText(c.text, 1.0f, width);
        EXPECT_EQ(mesh.Positions.size(), 4 * c.quads);
        EXPECT_NEAR(width, c.width, 2e-3f);
    }
    // The missing glyph's box: inside at its middle, outside at its quad's corner.
    float width = 0.0f;
    const Mesh box = font->BuildText("A", 1.0f, width);
    ASSERT_EQ(box.TexCoords.size(), 4u);
    auto at = [&](float u, float v) {
        const auto x = static_cast<std::size_t>(u * static_cast<float>(font->AtlasWidth()));
        const auto y = static_cast<std::size_t>(v * static_cast<float>(font->AtlasHeight()));
        return font->Atlas()[y * static_cast<std::size_t>(font->AtlasWidth()) + x];
    };
    EXPECT_GT(at((box.TexCoords[0].x + box.TexCoords[1].x) / 2,
                 (box.TexCoords[0].y + box.TexCoords[2].y) / 2),
              128);
    EXPECT_LT(at(box.TexCoords[3].x, box.TexCoords[3].y), 128);
    EXPECT_TRUE(SdfFont::HasGlyph(*file, U'H'));
    EXPECT_FALSE(SdfFont::HasGlyph(*file, U'A'));
    EXPECT_FALSE(SdfFont::HasGlyph(*file, SdfFont::kUpTriangle));
    EXPECT_TRUE(ScreenAtlasBuilds(*file));
}

// What the viewer's texts need, each missing in turn: refused by name and reason.
TEST(HostFontTest, AFontThatCannotDrawTheTextsIsRefusedByName) {
    auto without = [](char32_t code) {
        testing::TinyFontRecipe recipe = testing::TinyLabelFont();
        std::erase_if(recipe.Glyphs, [&](const testing::TinyGlyph& g) { return g.Code == code; });
        return testing::TinyTrueType(recipe);
    };
    testing::TinyFontRecipe sunk = testing::TinyLabelFont();
    for (testing::TinyGlyph& g : sunk.Glyphs) {
        if (g.Code == U'H') g.Boxes = {{80, -700, 620, -10}};
    }
    testing::TinyFontRecipe flat = testing::TinyLabelFont();
    flat.Ascender = flat.Descender = 0;
    testing::TinyFontRecipe tall = testing::TinyLabelFont();
    tall.Glyphs.push_back({U'\u00E9', 500, {{50, 0, 450, 12000}}});
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"words", "these are no glyphs at all, only words", "is not a TrueType font"},
        {"no capital H", without(U'H'), "has no glyph for 'H'"},
        {"no seven", without(U'7'), "has no glyph for '7'"},
        {"an H under the baseline", testing::TinyTrueType(sunk),
         "draws no capital H above its baseline"},
        {"a line of no height", testing::TinyTrueType(flat), "is not a TrueType font"},
        {"an accent twelve lines tall", testing::TinyTrueType(tall),
         "cannot draw U+00E9 in a line's height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(SdfFont::Load(*Host(c.what, c.bytes), error));
        EXPECT_THAT(error, HasSubstr(std::string("'") + c.what + "' " + c.reason));
    }
    std::string error;
    EXPECT_TRUE(
        SdfFont::Load(*Host("whole", testing::TinyTrueType(testing::TinyLabelFont())), error))
        << error;
}

// Damaged fonts from a host, a fixed set: bytes changed, files cut, table directories pointing
// elsewhere, the small font's and the built-in font's. Each gives a font whose screen atlas
// builds, or a refusal naming the file; none reads past its bytes (the address checker's run
// tells).
TEST(HostFontTest, DamagedFontsGiveAFontOrARefusalNamingTheFile) {
    const std::string tiny = testing::TinyTrueType(testing::TinyLabelFont({{50, 0, 450, 700}}));
    const std::string dejavu = BuiltInBytes();
    std::mt19937 random(20270102);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    auto put32 = [](std::string& bytes, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
    };
    const std::uint32_t edges[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
    // A table record's offset or length: an edge value, the file's end, or anywhere.
    auto directoryEdit = [&](std::string bytes) {
        const std::size_t tables =
            (static_cast<unsigned char>(bytes[4]) << 8) | static_cast<unsigned char>(bytes[5]);
        const std::size_t field = 12 + 16 * pick(tables) + 8 + 4 * pick(2);
        const std::size_t kind = pick(3);
        put32(bytes, field,
              kind == 0   ? edges[pick(std::size(edges))]
              : kind == 1 ? static_cast<std::uint32_t>(bytes.size() - pick(16))
                          : static_cast<std::uint32_t>(pick(bytes.size())));
        return bytes;
    };
    std::vector<std::string> damaged;
    for (int i = 0; i < 300; ++i) {
        std::string bytes = tiny;
        switch (i % 4) {
            case 0:  // a few bytes anywhere
                for (std::size_t n = 1 + pick(4); n > 0; --n)
                    bytes[pick(bytes.size())] = static_cast<char>(pick(256));
                break;
            case 1:  // cut
                bytes.resize(pick(bytes.size()));
                break;
            case 2:
                bytes = directoryEdit(bytes);
                break;
            default: {  // a 16-bit field past the directory at an edge value
                const std::size_t at = 12 + 16 * 7 + 2 * pick((bytes.size() - 12 - 16 * 7) / 2);
                const std::uint32_t v = edges[pick(5)];
                bytes[at] = static_cast<char>(v >> 8);
                bytes[at + 1] = static_cast<char>(v);
            }
        }
        damaged.push_back(std::move(bytes));
    }
    for (int i = 0; i < 12; ++i)
        damaged.push_back(i % 3 == 0 ? dejavu.substr(0, pick(dejavu.size()))
                                     : directoryEdit(dejavu));

    int fonts = 0, refused = 0;
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        const std::string name = "damaged-" + std::to_string(i) + ".ttf";
        SCOPED_TRACE(name);
        const auto file = Host(name, damaged[i]);
        std::string error;
        if (const auto font = SdfFont::Load(*file, error)) {
            ++fonts;
            float width = 0.0f;
            font->BuildText("152y \u25B2", 1.0f, width);
            EXPECT_TRUE(std::isfinite(width));
            EXPECT_TRUE(ScreenAtlasBuilds(*file));
        } else {
            ++refused;
            EXPECT_THAT(error, HasSubstr("'" + name + "'"));
            EXPECT_FALSE(SdfFont::HasGlyph(*file, U'H'));
        }
    }
    // Both outcomes, many times: the damage reaches the reader, and not all of it is fatal.
    EXPECT_GE(fonts, 30);
    EXPECT_GE(refused, 30);
}

}  // namespace
}  // namespace golfview::platform
