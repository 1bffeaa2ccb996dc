/*
 * Checks how a coloured picture becomes layer weights on the ground, how those weights are stored
 * and edited, and how surveyed lines become meshes, on inputs small enough to work out by hand.
 * The painting tests lay the base texture first and the picture over it, then read single texels
 * back. The storage test keeps a plain copy of the texels and holds every packed, unpacked and
 * edited form of the map against it. The line tests build shapes in metres, turn them into degrees
 * for the code under test, and count vertices and indices in the result. No renderer is created:
 * meshes and weights are inspected directly.
 */
#include "terrain/LineShapes.h"
#include "terrain/TerrainTexturing.h"

#include "platform/engine/Engine.h"
#include "support/MetreShapes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace golfview::terrain {
namespace {

using platform::RenderTexture;
using platform::TerrainData;
using platform::Vector3;

// Pixels are four bytes each, row by row, so channel c of pixel (x, y) sits at (y * w + x) * 4 +
// c. The orientation test patches single channels by that formula.
RenderTexture Image(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    RenderTexture image{w, h, {}};
    for (int i = 0; i < w * h; ++i) image.Pixels.insert(image.Pixels.end(), {r, g, b, 255});
    return image;
}

// Goes through Alpha, so the weights come back as fractions of 1 in layer order, whichever splat
// plane a layer is stored in.
std::vector<float> TexelWeights(const TerrainData& data, int row, int column) {
    std::vector<float> w;
    for (int l = 0; l < data.AlphamapLayers(); ++l) w.push_back(data.Alpha(row, column, l));
    return w;
}

// Each case paints a picture of one flat colour, so any texel would do for the check: where the
// picture is sampled cannot change the result.
TEST(TerrainTexturingTest, EveryColorCase) {
    struct Case {
        const char* name;
        std::uint8_t r, g, b;
        std::vector<float> weights;  // rough, fairway, green, bunker, water, teebox, sand
    };
    // 102 / 255 is 0.4: that much of the texel turns to bunker and the remaining 0.6 stays with
    // the rough of the base.
    const float b4 = 102 / 255.0f;
    // 128 / 255 is about 0.502, so green takes slightly more than half and fairway the other
    // 0.498; the weights still add up to 1.
    const float g5 = 128 / 255.0f;
    const Case cases[] = {
        {"black keeps the base", 0, 0, 0, {1, 0, 0, 0, 0, 0, 0}},
        {"white", 255, 255, 255, {0, 0, 0, 0, 0, 0, 1}},
        {"cyan", 0, 255, 255, {0, 0, 0, 0, 0, 1, 0}},
        {"magenta", 255, 0, 255, {0, 0, 0, 0, 1, 0, 0}},
        {"blue 0.4", 0, 0, 102, {1 - b4, 0, 0, b4, 0, 0, 0}},
        {"green with red", 128, 128, 0, {0, 1 - g5, g5, 0, 0, 0, 0}},
        {"red", 255, 0, 0, {0, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TerrainData data(9, 8, 7);
        data.Size = {100, 10, 100};
        // The base has to come first: black and the weak blue leave some or all of the earlier
        // weights in place, and the expected values count on those being pure rough.
        ApplyTerrainBaseTexture(data, false);
        const RenderTexture image = Image(16, 16, c.r, c.g, c.b);
        ApplyTerrainTexture(data, &image, 0, false);
        const auto weights = TexelWeights(data, 3, 5);
        for (std::size_t l = 0; l < weights.size(); ++l)
            EXPECT_FLOAT_EQ(weights[l], c.weights[l]) << c.name << " layer " << l;
    }
}

TEST(TerrainTexturingTest, AspectCorrectionAndOrientation) {
    // 400 m east by 200 m north: rows read only the middle half of the image's height, so the
    // red band across the middle covers every row, and the blue bands above and below none.
    TerrainData data(9, 8, 7);
    data.Size = {400, 10, 200};
    ApplyTerrainBaseTexture(data, false);
    RenderTexture image = Image(64, 64, 0, 0, 255);
    // The ground is half as deep as it is wide, so it uses 64 * 200 / 400 = 32 of the picture's
    // rows, centred: rows 16 to 47. A picture stretched over the ground instead would bring blue
    // into the outer rows.
    for (int y = 16; y < 48; ++y) {
        for (int x = 0; x < 64; ++x)
            image.Pixels[(static_cast<std::size_t>(y) * 64 + x) * 4 +
                         2] = 0,
                         image.Pixels[(static_cast<std::size_t>(y) * 64 + x) * 4] = 255;
    }
    ApplyTerrainTexture(data, &image, 0, false);
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u)
            EXPECT_EQ(data.Alpha(v, u, SplatMapIndexFairway), 1.0f) << v << "," << u;
    }
    // Image row 0 is the south edge: a picture red only in its bottom rows paints the south row.
    TerrainData square(9, 8, 7);
    square.Size = {100, 10, 100};
    ApplyTerrainBaseTexture(square, false);
    RenderTexture south = Image(64, 64, 0, 0, 0);
    // Only the red channel of image row 0 is set; the rest stays black, which keeps the base. That
    // is why the northernmost row, 7, must still show no fairway below.
    for (int x = 0; x < 64; ++x) south.Pixels[static_cast<std::size_t>(x) * 4] = 255;
    ApplyTerrainTexture(square, &south, 0, false);
    EXPECT_EQ(square.Alpha(0, 4, SplatMapIndexFairway), 1.0f);
    EXPECT_EQ(square.Alpha(7, 4, SplatMapIndexFairway), 0.0f);
    // No picture: nothing changes.
    ApplyTerrainTexture(square, nullptr, 0, false);
    EXPECT_EQ(square.Alpha(0, 4, SplatMapIndexFairway), 1.0f);
}

TEST(TerrainTexturingTest, BunkersSinkAboveTheThreshold) {
    TerrainData data(4, 4, 7);
    data.Size = {100, 10, 100};
    // Heights are fractions of Size.y, so 0.5 of 10 m puts the ground at 5.0 m before any bunker
    // sinks.
    data.SetHeights(std::vector<float>(16, 0.5f));
    std::vector<float> map(4 * 4 * 7, 0.0f);
    // The float map given to SetAlphamaps keeps all seven weights of a texel together, at (row * 4
    // + column) * 7 + layer. The byte map behind SplatOffset is split into planes of four layers
    // instead, so the two index formulas are not interchangeable.
    map[(0 * 4 + 0) * 7 + SplatMapIndexBunker] = 1.0f;
    map[(1 * 4 + 1) * 7 + SplatMapIndexBunker] = 0.99f;
    data.SetAlphamaps(map);
    SetTerrainBunkerHeight(data, SplatMapIndexBunker);
    EXPECT_FLOAT_EQ(data.GetHeight(0, 0), 4.9f);  // 0.1 m lower
    EXPECT_FLOAT_EQ(data.GetHeight(1, 1), 5.0f);  // exactly 0.99 does not sink
}

// A splat map kept packed after upload reads, edits and counts its changes as before; ground that
// would not pack smaller stays as it is.
TEST(TerrainDataTest, APackedSplatMapReadsAndEditsAsItWas) {
    // `packs` is the state expected after PackSplat, which may decline: noise has no runs to
    // shorten.
    struct Case {
        const char* name;
        bool noise;
        bool packs;
    };
    for (const Case& c : {Case{"painted regions", false, true}, Case{"noise", true, false}}) {
        SCOPED_TRACE(c.name);
        TerrainData data(65, 64, 7);
        EXPECT_TRUE(data.SplatPacked()) << "a new map is one run a plane";
        EXPECT_EQ(data.Alpha(10, 20, 0), 1.0f);
        std::vector<std::uint8_t>& splat = data.EditSplat();
        unsigned seed = 7;
        for (int row = 0; row < 64; ++row) {
            for (int column = 0; column < 64; ++column) {
                // A fixed starting seed gives the same noise on each run, and unsigned arithmetic
                // wraps without undefined behaviour.
                seed = seed * 1103515245u + 12345u;
                // The painted regions use layers 1 and 4 on purpose: with four layers to a plane,
                // the first lies in plane 0 and the second in plane 1, so both planes hold runs
                // that break at column 40.
                const int layer = c.noise ? static_cast<int>(seed >> 16) % 7 : column < 40 ? 1 : 4;
                for (int l = 0; l < 7; ++l) splat[data.SplatOffset(row, column, l)] = 0;
                splat[data.SplatOffset(row, column, layer)] =
                    c.noise ? static_cast<std::uint8_t>(seed >> 8) : 255;
            }
        }
        // This is a copy, not a reference, so it stays as the yardstick while the map itself is
        // packed, unpacked and edited.
        const std::vector<std::uint8_t> painted = data.Splat();
        const unsigned version = data.SplatVersion();
        data.PackSplat();
        EXPECT_EQ(data.SplatPacked(), c.packs);
        // Packing changes the storage and not the texels, so the version must stand still; a
        // higher one would tell a renderer to upload the same map again.
        EXPECT_EQ(data.SplatVersion(), version);
        // Reading one weight unpacks the whole map, as the next check shows. The packed state
        // therefore has to be tested before this line, and the map packed again after it.
        EXPECT_EQ(data.Alpha(3, 50, 4), painted[data.SplatOffset(3, 50, 4)] / 255.0f);
        EXPECT_FALSE(data.SplatPacked());
        EXPECT_EQ(data.Splat(), painted);
        data.PackSplat();
        // Ranges read without unpacking: within a run, across runs, across the planes.
        for (const auto& [first, count] : {std::pair<std::size_t, std::size_t>{0, 1},
                                           {35, 70},
                                           {64 * 64 - 5, 10},
                                           {64 * 64 * 2 - 64, 64}}) {
            // Ranges count texels of four bytes through both planes, 4096 texels each. Texels 35
            // to 104 cross the break at column 40 and the end of row 0; 4091 to 4100 run from
            // plane 0 into plane 1; the last range is the final row of plane 1.
            std::vector<std::uint8_t> texels(count * 4);
            data.ReadSplat(first, count, texels.data());
            EXPECT_TRUE(std::equal(texels.begin(), texels.end(), painted.begin() + first * 4))
                << first;
            // The union is the bitwise OR of the texels, so a byte left at zero means its layer is
            // absent from the range. In the painted case, texels 35 to 104 give 255 for layer 1
            // and zero for layers 0, 2 and 3.
            std::uint32_t any = 0;
            for (std::size_t t = first; t < first + count; ++t) {
                std::uint32_t value = 0;
                std::memcpy(&value, &painted[t * 4], 4);
                any |= value;
            }
            EXPECT_EQ(data.SplatUnion(first, count), any) << first;
        }
        EXPECT_EQ(data.SplatPacked(), c.packs) << "reading a range keeps the map as it is";
        data.EditSplat()[data.SplatOffset(63, 63, 6)] = 9;
        EXPECT_GT(data.SplatVersion(), version);
        std::vector<std::uint8_t> edited = painted;
        edited[data.SplatOffset(63, 63, 6)] = 9;
        EXPECT_EQ(data.Splat(), edited);

        // Rows edited in place, packed or not, as an edit of the texels themselves would.
        auto edit = [](int row, std::uint8_t* texels) {
            // The row buffer holds the row's 64 texels of plane 0 followed by its 64 of plane 1.
            // Index (64 + column) * 4 + 2 is thus the third channel of the second plane, which is
            // layer 6.
            if (row < 10 || row >= 20) return;
            for (int column = 40; column < 64; ++column) texels[(64 + column) * 4 + 2] = 77;
        };
        std::vector<std::uint8_t> expected = edited;
        for (int row = 0; row < 64; ++row) {
            // Layers 0 and 4 are the first channels of their planes, so these point to the start
            // of the row in each. The two 256-byte pieces are joined, edited and copied back,
            // giving by hand what EditSplatRows should give.
            std::uint8_t* texels[2] = {&expected[data.SplatOffset(row, 0, 0)],
                                       &expected[data.SplatOffset(row, 0, 4)]};
            std::vector<std::uint8_t> both(texels[0], texels[0] + 256);
            both.insert(both.end(), texels[1], texels[1] + 256);
            edit(row, both.data());
            std::copy(both.begin(), both.begin() + 256, texels[0]);
            std::copy(both.begin() + 256, both.end(), texels[1]);
        }
        for (const bool packed : {true, false}) {
            TerrainData copy(65, 64, 7);
            copy.EditSplat() = edited;
            if (packed) copy.PackSplat();
            // Taken after packing, so that the growth checked below can only come from
            // EditSplatRows.
            const unsigned before = copy.SplatVersion();
            copy.EditSplatRows(edit);
            EXPECT_GT(copy.SplatVersion(), before);
            EXPECT_EQ(copy.SplatPacked(), packed && c.packs) << "packs as PackSplat would";
            EXPECT_EQ(copy.Splat(), expected) << packed;
        }
    }
}

// The base covers whatever an earlier paint left, on maps of one splat plane and of two.
TEST(TerrainTexturingTest, TheBaseTextureCoversEveryTexelOfAnEarlierPaint) {
    for (const int layers : {4, 7}) {
        for (const bool desert : {false, true}) {
            SCOPED_TRACE(::testing::Message() << layers << " layers, desert " << desert);
            TerrainData data(9, 16, layers);
            std::vector<std::uint8_t>& splat = data.EditSplat();
            // The bytes wrap at 256, leaving a mix of weights in every channel, including the
            // eighth one that a seven-layer map stores but does not use.
            for (std::size_t i = 0; i < splat.size(); ++i) splat[i] = static_cast<std::uint8_t>(i);
            // Read after the fill, so the rise checked below belongs to the base texture and not
            // to this edit.
            const unsigned version = data.SplatVersion();
            ApplyTerrainBaseTexture(data, desert);
            EXPECT_GT(data.SplatVersion(), version) << "a renderer must upload the new map";
            const int base = desert ? SplatMapIndexSand : SplatMapIndexRough;
            for (int row = 0; row < 16; ++row) {
                for (int column = 0; column < 16; ++column) {
                    for (int l = 0; l < layers; ++l) {
                        ASSERT_EQ(data.Alpha(row, column, l), l == base ? 1.0f : 0.0f)
                            << row << ", " << column << " layer " << l;
                    }
                }
            }
            // Layers round up to whole planes of four: 4 layers take one plane, 1024 bytes here,
            // and 7 take two, 2048 bytes.
            EXPECT_EQ(data.Splat().size(),
                      static_cast<std::size_t>(16 * 16 * 4 * ((layers + 3) / 4)));
        }
    }
}

TEST(LineShapesTest, ResamplingAndRibbon) {
    const GeoFrame base = GeoFrame::At({0, 0, 0}, false);
    const double k = testing::kMetresPerDegree;
    ShapePart twoPoints{{{0, 0, 0}, {2.5 / k, 0, 0}}};
    const auto points = ResampleLine(twoPoints, base);
    ASSERT_EQ(points.size(), 4u);  // 0, 1, 2 m and the end
    EXPECT_NEAR(points[2].x, 2.0f, 1e-4f);
    EXPECT_NEAR(points[3].x, 2.5f, 1e-4f);
    float length = 0;
    // The 0.5 is half the ribbon's width, reaching that far to each side of the line, and 0.2 is
    // its height. The length comes back through the last argument.
    const platform::Mesh open = BuildRibbon(points, 0.5f, false, 0.2f, {}, length);
    EXPECT_EQ(open.Positions.size(), 8u);
    // Four points make three segments of two triangles, 3 * 6 = 18 indices. Closing the ribbon
    // joins the last point to the first, hence 4 * 6 = 24 further down.
    EXPECT_EQ(open.Triangles.size(), 18u);
    EXPECT_NEAR(length, 2.5f, 1e-4f);
    // Going east, the first vertex of each pair lies to the north (left of travel).
    EXPECT_NEAR(open.Positions[0].z, 0.5f, 1e-5f);
    EXPECT_NEAR(open.Positions[1].z, -0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(open.Positions[0].y, 0.2f);
    // The second coordinate starts at 1/4, not 0, and reaches 4/4 at the last of the four points.
    EXPECT_EQ(open.TexCoords[0], platform::Vector2(1.0f, 0.25f));
    EXPECT_EQ(open.TexCoords[6], platform::Vector2(1.0f, 1.0f));
    const platform::Mesh closed = BuildRibbon(points, 0.5f, true, 0.2f, {}, length);
    EXPECT_EQ(closed.Triangles.size(), 24u);
    // Repeated points add nothing; one point gives nothing.
    EXPECT_EQ(ResampleLine(ShapePart{{{0, 0, 0}, {0, 0, 0}, {1 / k, 0, 0}}}, base).size(), 2u);
    EXPECT_TRUE(ResampleLine(ShapePart{{{0, 0, 0}}}, base).empty());
    // A segment beyond any course, or not finite, adds no metre steps (memory grew without end):
    // only the line's end.
    for (const double far : {1e6, 1e20, HUGE_VAL}) {
        EXPECT_EQ(ResampleLine(ShapePart{{{0, 0, 0}, {far / k, 0, 0}}}, base).size(), 1u) << far;
    }
}

TEST(LineShapesTest, ObjectsTilingAndBridges) {
    platform::Engine engine;
    platform::Engine::Scope scope(engine);
    engine.RegisterScene(0, "T", [](platform::Scene& scene) { scene.CreateRoot("controller"); });
    // The scene's builder runs on loading, so "controller" can be found only after this call.
    engine.LoadEntryScene(0);
    platform::SceneObject& parent = *engine.Find("controller");
    auto material = std::make_shared<platform::Material>();
    material->Tiling = {0.5f, 1.0f};
    // Objects made from this template share one material. The tiling along a line depends on its
    // length, so CreateLineShape must give each object its own copy, or one line would change the
    // others.
    platform::ObjectTemplate border = [material](platform::SceneObject& p) {
        platform::SceneObject& o = p.CreateChild("Border");
        o.AddComponent<platform::Renderer>().SharedMaterial = material;
        return &o;
    };
    const RecordList records = {testing::MetreRecord({{{0, 0}, {0, 10}}, {{5, 5}}})};
    const auto made = CreateLineShape(records, {0, 0, 0}, 0.6f, border, false, 0.2f, {}, parent);
    ASSERT_EQ(made.size(), 2u);  // a part of one point still gets its object, with an empty mesh
    const auto* renderer = made[0]->GetComponent<platform::Renderer>();
    EXPECT_NEAR(renderer->SharedMaterial->Tiling.y, 5.0f, 1e-3f);  // 10 m x 0.5
    EXPECT_EQ(material->Tiling.y, 1.0f);  // the template's material is untouched
    EXPECT_TRUE(made[1]->GetComponent<platform::Renderer>()->SharedMesh->Positions.empty());

    const RecordList bridges = {testing::MetreRecord(
        {testing::Rect(0, 0, 3, 20), {{0, 0}, {1, 1}, {2, 0}, {3, 3}, {4, 0}}})};
    const auto quads = DrawBridges(bridges, {0, 0, 0}, border, {}, parent);
    ASSERT_EQ(quads.size(), 1u);  // the five-point part is skipped
    const auto& mesh = *quads[0]->GetComponent<platform::Renderer>()->SharedMesh;
    // Rotated, these are 0, 1, 2 and 0, 2, 3: two triangles sharing the diagonal from 0 to 2 and
    // wound the same way, so both face the same side.
    EXPECT_EQ(mesh.Triangles, (std::vector<std::uint32_t>{1, 2, 0, 3, 0, 2}));
    EXPECT_FLOAT_EQ(mesh.Positions[0].y, 0.3f);
}

}  // namespace
}  // namespace golfview::terrain
