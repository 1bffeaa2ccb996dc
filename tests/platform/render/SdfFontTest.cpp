// The label font's atlas: the plays-like triangles are drawn, pointing the right way, whether
// the font has them or the atlas makes them.
#include "platform/render/SdfFont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace golfview::platform {
namespace {

// Inside pixels (beyond the edge value) of the one glyph `text` draws, in the top and the
// bottom half of its atlas rectangle.
std::pair<int, int> InkHalves(const SdfFont& font, const std::string& text) {
    float width = 0.0f;
    const Mesh mesh = font.BuildText(text, 1.0f, width);
    if (mesh.TexCoords.size() != 4) return {-1, -1};
    // The quad's corners run bottom left, bottom right, top right, top left.
    const int left = static_cast<int>(mesh.TexCoords[0].x * font.AtlasWidth());
    const int right = static_cast<int>(mesh.TexCoords[1].x * font.AtlasWidth());
    const int top = static_cast<int>(mesh.TexCoords[3].y * font.AtlasHeight());
    const int bottom = static_cast<int>(mesh.TexCoords[0].y * font.AtlasHeight());
    int upper = 0, lower = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (font.Atlas()[static_cast<std::size_t>(y) * font.AtlasWidth() + x] > 128)
                ++(y < (top + bottom) / 2 ? upper : lower);
        }
    }
    return {upper, lower};
}

void ExpectTriangles(const SdfFont& font) {
    const auto [upTop, upBottom] = InkHalves(font, "\u25B2");
    const auto [downTop, downBottom] = InkHalves(font, "\u25BC");
    EXPECT_GT(upTop, 20) << "the up triangle has a glyph with ink";
    EXPECT_GT(upBottom, 2 * upTop) << "the up triangle is wide at its foot";
    EXPECT_GT(downTop, 2 * downBottom) << "the down triangle is wide at its top";
    // Beside digits, a triangle advances the line as a glyph does, a space adds no ink.
    float plain = 0.0f, marked = 0.0f;
    const Mesh spaced = font.BuildText("152y 160y", 1.0f, plain);
    const Mesh mark = font.BuildText("152y \u25B2160y", 1.0f, marked);
    EXPECT_EQ(mark.Positions.size(), spaced.Positions.size() + 4);
    EXPECT_GT(marked, plain);
}

TEST(SdfFontTest, TheBuiltInFontDrawsThePlaysLikeTriangles) {
    const auto font = SdfFont::BuiltIn();
    ASSERT_TRUE(font);
    ExpectTriangles(*font);
}

// Computer Modern has no geometric shapes: the atlas draws its own triangles.
TEST(SdfFontTest, AFontWithoutTheTrianglesGetsMadeOnes) {
    const std::string path = "/usr/share/fonts/truetype/lyx/cmr10.ttf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    std::string error;
    const auto file = FontFile::Read(path, error);
    ASSERT_TRUE(file) << error;
    const auto font = SdfFont::Load(*file, error);
    ASSERT_TRUE(font) << error;
    ExpectTriangles(*font);
}

}  // namespace
}  // namespace golfview::platform
