// The terrain's level of detail on the machine's OpenGL ES, against the full-detail path: the
// ground covers the same pixels (no cracks between levels, no chunk in view culled), and the
// hole view looks the same on every hole of a course.
#include "demo/CourseGenerator.h"
#include "golfview/golfview.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Terrain.h"
#include "platform/render/GlRenderer.h"
#include "terrain/GroundLooks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

namespace golfview {
namespace {

using platform::Vector3;

// The size the picture limit is set for: at a quarter of the pixels, the same one-pixel edges of
// the painted ground are twice the share of the picture.
constexpr int kWidth = 1280, kHeight = 720;

bool Clear(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    return p[0] == 255 && p[1] == 0 && p[2] == 255;
}

// Pixels of the clear colour (magenta) in `lod` that are ground in `full`. With `inside`, only
// those whose neighbours within two pixels are all ground in `full`: holes through the ground,
// not the outline of the terrain against the sky, which a coarser edge may move by a pixel.
long long GroundLost(const std::vector<std::uint8_t>& lod, const std::vector<std::uint8_t>& full,
                     bool inside) {
    long long lost = 0;
    for (int y = 2; y + 2 < kHeight; ++y) {
        for (int x = 2; x + 2 < kWidth; ++x) {
            if (!Clear(lod, x, y) || Clear(full, x, y)) continue;
            bool surrounded = true;
            for (int dy = -2; dy <= 2 && inside; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    surrounded = surrounded && !Clear(full, x + dx, y + dy);
            lost += surrounded;
        }
    }
    return lost;
}

// A headless renderer and an engine whose scene holds a terrain, a camera and a mesh renderer
// (inactive until a test gives it a mesh).
struct GroundScene {
    GroundScene() {
        gl = platform::GlRenderer::CreateHeadless(kWidth, kHeight, error);
        engine.RegisterScene(0, "Ground", [this](platform::Scene& scene) {
            terrain = &scene.CreateRoot("Terrain").AddComponent<platform::Terrain>();
            camera = &scene.CreateRoot("Camera").AddComponent<platform::Camera>();
            mesh = &scene.CreateRoot("Mesh").AddComponent<platform::Renderer>();
        });
        engine.LoadEntryScene(0);
        mesh->Owner().SetActive(false);
    }

    std::string error;
    std::unique_ptr<platform::GlRenderer> gl;
    platform::Engine engine;
    platform::Engine::Scope scope{engine};
    platform::Terrain* terrain = nullptr;
    platform::Camera* camera = nullptr;
    platform::Renderer* mesh = nullptr;
};

TEST(TerrainLodRenderTest, TheGroundCoversTheSamePixelsAsAtFullDetail) {
    GroundScene scene;
    ASSERT_TRUE(scene.gl) << scene.error;
    auto& [error, gl, engine, scope, terrain, camera, mesh] = scene;
    // Ridges of several sizes, so neighbouring chunks choose different levels.
    const int res = 257;
    terrain->Data = std::make_shared<platform::TerrainData>(res, 64, 7);
    terrain->Data->Size = {800.0f, 120.0f, 800.0f};
    std::vector<float> heights(static_cast<std::size_t>(res) * res);
    for (int r = 0; r < res; ++r) {
        for (int c = 0; c < res; ++c) {
            heights[static_cast<std::size_t>(r) * res + c] =
                0.4f + 0.2f * std::sin(c * 0.045f) * std::cos(r * 0.03f) +
                0.02f * std::sin(c * 0.9f + r * 0.4f) + ((c * 7 + r * 13) % 5) * 0.001f;
        }
    }
    terrain->Data->SetHeights(std::move(heights));
    terrain->Owner().GetTransform().SetPosition({-400.0f, 0.0f, -400.0f});
    camera->ClearToSky = false;
    camera->ClearColor = {1.0f, 0.0f, 1.0f};
    camera->FarClip = 3000.0f;

    struct Pose {
        const char* name;
        Vector3 position;
        Vector3 euler;  // pitch, yaw
    };
    // A chunk seam of the 257-sample, 800 m terrain lies every 100 m.
    const Pose poses[] = {
        {"grazing along a seam", {-300.0f, 70.0f, -420.0f}, {2.0f, 0.0f, 0.0f}},
        {"grazing across seams", {-420.0f, 62.0f, 0.0f}, {1.0f, 90.0f, 0.0f}},
        {"from above", {0.0f, 600.0f, -300.0f}, {60.0f, 10.0f, 0.0f}},
        {"from outside a corner", {-600.0f, 150.0f, -600.0f}, {12.0f, 45.0f, 0.0f}},
        {"low inside a chunk", {5.0f, 56.0f, 5.0f}, {8.0f, 200.0f, 0.0f}},
    };
    for (const Pose& pose : poses) {
        camera->Owner().GetTransform().SetPosition(pose.position);
        camera->Owner().GetTransform().SetEulerAngles(pose.euler);
        engine.TerrainFullDetail = true;
        gl->RenderCamera(engine, *camera);
        const auto full = gl->ReadMainView();
        const long long fullTriangles = gl->Triangles();
        engine.TerrainFullDetail = false;
        gl->RenderCamera(engine, *camera);
        const auto lod = gl->ReadMainView();
        const long long lodTriangles = gl->Triangles();
        EXPECT_LT(lodTriangles, fullTriangles) << pose.name;
        // Ground of one layer, no sun: every chunk, whatever its level and skirts, in one draw.
        EXPECT_GT(gl->TerrainChunks(), 4) << pose.name;
        EXPECT_EQ(gl->DrawCalls(), 1) << pose.name;
        // A looser limit reaches the choice: unbounded, every chunk is at its coarsest.
        engine.TerrainErrorScale = std::numeric_limits<float>::infinity();
        gl->RenderCamera(engine, *camera);
        EXPECT_LT(gl->Triangles(), lodTriangles) << pose.name;
        // One quad and its four skirts a chunk.
        EXPECT_LE(gl->Triangles(), 10 * gl->TerrainChunks()) << pose.name;
        engine.TerrainErrorScale = 1.0f;
        EXPECT_EQ(GroundLost(lod, full, true), 0) << pose.name;
        // The ground the full-detail path draws is drawn, give or take its outline.
        long long ground = 0;
        for (std::size_t i = 0; i < full.size(); i += 4) ground += full[i + 1] != 0;
        EXPECT_GT(ground, 1000) << pose.name << ": the pose shows ground";
        EXPECT_LE(GroundLost(lod, full, false), kWidth * kHeight / 1000) << pose.name;
        EXPECT_LE(GroundLost(full, lod, false), kWidth * kHeight / 1000) << pose.name;
    }
}

// The fraction of pixels whose colour differs by more than 16 levels in any channel.
double Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    long long over = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[i + c] - b[i + c]));
        over += worst > 16;
    }
    return static_cast<double>(over) / static_cast<double>(a.size() / 4);
}

// Every hole of a course as the host sees it, at full detail or not.
std::vector<std::vector<unsigned char>> HolePictures(const std::string& course, int holes,
                                                     bool fullDetail) {
    int loaded = 0;
    gv_config config{};
    config.struct_size = sizeof config;
    config.draw_offscreen = 1;
    config.width = kWidth;
    config.height = kHeight;
    config.terrain_full_detail = fullDetail ? 1 : 0;
    config.callbacks.user_data = &loaded;
    config.callbacks.hole_loaded = [](void* u) { ++*static_cast<int*>(u); };
    gv_viewer* viewer = nullptr;
    EXPECT_EQ(gv_create(&config, &viewer), GV_OK);
    std::vector<std::vector<unsigned char>> pictures;
    for (int hole = 1; hole <= holes; ++hole) {
        const int before = loaded;
        const std::string prefs = "{\"FilesPath\": " + nlohmann::json(course).dump() +
                                  ", \"HoleNumber\": " + std::to_string(hole) + "}";
        if (hole == 1) {
            gv_load_3d_view(viewer, prefs.c_str());
        } else {
            gv_show_hole(viewer, prefs.c_str());
        }
        for (int i = 0; i < 900 && loaded == before; ++i) gv_tick(viewer, 1.0 / 60.0);
        EXPECT_GT(loaded, before) << "hole " << hole;
        // Both paths see the rig at the same moment of its movement: the frames are the same.
        for (int i = 0; i < 10; ++i) gv_tick(viewer, 1.0 / 60.0);
        int width = 0, height = 0;
        std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
        EXPECT_EQ(gv_read_pixels(viewer, rgba.data(), rgba.size(), &width, &height), GV_OK);
        pictures.push_back(std::move(rgba));
    }
    gv_destroy(viewer);
    return pictures;
}

// The terrain stands where its heights say: against a mesh of the same samples, drawn by the
// mesh path with its own positions, its outline on the sky is the same from low and high views
// and at full detail (a vertex placed at another sample would move it).
TEST(TerrainLodRenderTest, TheGroundStandsWhereAMeshOfItsSamplesDoes) {
    GroundScene scene;
    ASSERT_TRUE(scene.gl) << scene.error;
    auto& [error, gl, engine, scope, terrain, camera, mesh] = scene;
    // Hills of several sizes over 70 samples a side: three chunks, the last one short.
    const int res = 70;
    const float size = 400.0f;
    terrain->Data = std::make_shared<platform::TerrainData>(res, 64, 7);
    terrain->Data->Size = {size, 100.0f, size};
    std::vector<float> heights(static_cast<std::size_t>(res) * res);
    auto grid = std::make_shared<platform::Mesh>();
    for (int r = 0; r < res; ++r) {
        for (int c = 0; c < res; ++c) {
            const float h = 0.3f + 0.25f * std::sin(c * 0.21f) * std::cos(r * 0.13f) +
                            0.1f * std::sin(c * 0.9f + r * 0.5f);
            heights[static_cast<std::size_t>(r) * res + c] = h;
            const float step = size / static_cast<float>(res - 1);
            grid->Positions.push_back({c * step, h * 100.0f, r * step});
        }
    }
    for (int r = 0; r + 1 < res; ++r) {
        for (int c = 0; c + 1 < res; ++c) {
            const auto a = static_cast<std::uint32_t>(r * res + c);
            const auto b = a + 1, d = a + static_cast<std::uint32_t>(res), e = d + 1;
            grid->Triangles.insert(grid->Triangles.end(), {a, d, b, b, d, e});
        }
    }
    terrain->Data->SetHeights(std::move(heights));
    terrain->Owner().GetTransform().SetPosition({-200.0f, 0.0f, -200.0f});
    mesh->SharedMesh = grid;
    mesh->SharedMaterial = std::make_shared<platform::Material>();
    mesh->CastShadows = false;
    mesh->Owner().GetTransform().SetPosition({-200.0f, 0.0f, -200.0f});
    camera->ClearToSky = false;
    camera->ClearColor = {1.0f, 0.0f, 1.0f};
    camera->FarClip = 3000.0f;
    engine.TerrainFullDetail = true;
    const std::pair<Vector3, Vector3> poses[] = {
        {{-260.0f, 45.0f, -260.0f}, {3.0f, 45.0f, 0.0f}},
        {{0.0f, 30.0f, -320.0f}, {2.0f, 10.0f, 0.0f}},
        {{-320.0f, 60.0f, 60.0f}, {6.0f, 110.0f, 0.0f}},
    };
    for (const auto& [position, euler] : poses) {
        camera->Owner().GetTransform().SetPosition(position);
        camera->Owner().GetTransform().SetEulerAngles(euler);
        mesh->Owner().SetActive(false);
        terrain->Owner().SetActive(true);
        gl->RenderCamera(engine, *camera);
        const auto ground = gl->ReadMainView();
        mesh->Owner().SetActive(true);
        terrain->Owner().SetActive(false);
        gl->RenderCamera(engine, *camera);
        const auto reference = gl->ReadMainView();
        long long sky = 0, differ = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                sky += Clear(reference, x, y);
                differ += Clear(reference, x, y) != Clear(ground, x, y);
            }
        }
        SCOPED_TRACE(::testing::PrintToString(position));
        ASSERT_GT(sky, kWidth * kHeight / 10) << "the view shows sky over the hills";
        ASSERT_LT(sky, kWidth * kHeight * 9 / 10) << "and the hills";
        // The outline may move by a pixel where the two paths round differently.
        EXPECT_LT(differ, 2 * kWidth) << "pixels on one side of the outline but not the other";
    }
}

// The renderer packs a splat map once uploaded; a renderer made later (a host's new window)
// uploads it again from the packed map and draws the same ground.
TEST(TerrainLodRenderTest, ANewContextDrawsThePackedSplatMapAsTheFirstDid) {
    GroundScene scene;
    ASSERT_TRUE(scene.gl) << scene.error;
    auto& [error, first, engine, scope, terrain, camera, mesh] = scene;
    terrain->Data = std::make_shared<platform::TerrainData>(129, 128, 7);
    terrain->Data->Size = {200.0f, 20.0f, 200.0f};
    terrain->Looks = terrain::CourseLayerLooks();
    std::vector<std::uint8_t>& splat = terrain->Data->EditSplat();
    std::fill(splat.begin(), splat.end(), std::uint8_t{0});
    for (int row = 0; row < 128; ++row) {
        for (int column = 0; column < 128; ++column) {
            // Stripes of fairway, green and bunker over the rough.
            const int layer = column < 32 ? 0 : column < 64 ? 1 : column < 96 ? 2 : 3;
            splat[terrain->Data->SplatOffset(row, column, layer)] = 255;
        }
    }
    terrain->Owner().GetTransform().SetPosition({-100.0f, 0.0f, -100.0f});
    camera->Owner().GetTransform().SetPosition({0.0f, 150.0f, -120.0f});
    camera->Owner().GetTransform().SetEulerAngles({50.0f, 0.0f, 0.0f});
    first->RenderCamera(engine, *camera);
    const auto drawn = first->ReadMainView();
    EXPECT_TRUE(terrain->Data->SplatPacked());
    first.reset();
    auto second = platform::GlRenderer::CreateHeadless(kWidth, kHeight, error);
    ASSERT_TRUE(second) << error;
    second->RenderCamera(engine, *camera);
    EXPECT_TRUE(second->ReadMainView() == drawn);
    // The stripes show: the picture is not one colour.
    std::set<std::uint32_t> colors;
    for (std::size_t i = 0; i < drawn.size(); i += 4 * 97)
        colors.insert(drawn[i] | drawn[i + 1] << 8 | drawn[i + 2] << 16);
    EXPECT_GT(colors.size(), 20u);
}

// Ground of one layer, or of two layers of the first splat plane, is drawn by leaner programs
// than the full blend: they must look as the blend does. The same ground is drawn again with a
// texel of a far layer in every chunk, which sends every chunk through the blend. The golfer's
// view's eight layers as well: there the south is the eighth, the first cut.
TEST(TerrainLodRenderTest, OneAndTwoLayerGroundLooksAsTheFullBlendDoes) {
    GroundScene scene;
    ASSERT_TRUE(scene.gl) << scene.error;
    auto& [error, gl, engine, scope, terrain, camera, mesh] = scene;
    for (const int layers : {7, 8}) {
        SCOPED_TRACE(layers);
        // Four chunks a side over a splat texel of 1.56 m.
        platform::TerrainData& data =
            *(terrain->Data = std::make_shared<platform::TerrainData>(129, 128, layers));
        data.Size = {200.0f, 20.0f, 200.0f};
        terrain->Looks = layers == 8 ? terrain::GolferLayerLooks() : terrain::CourseLayerLooks();
        auto paint = [&](bool marked) {
            std::vector<std::uint8_t>& splat = data.EditSplat();
            std::fill(splat.begin(), splat.end(), std::uint8_t{0});
            for (int row = 0; row < 128; ++row) {
                for (int column = 0; column < 128; ++column) {
                    // Rough in the south (first cut with eight layers); north of it fairway
                    // turning into green from west to east.
                    const auto green = static_cast<std::uint8_t>(column * 2);
                    if (row < 40) {
                        splat[data.SplatOffset(row, column, layers == 8 ? 7 : 0)] = 255;
                    } else {
                        splat[data.SplatOffset(row, column, 1)] =
                            static_cast<std::uint8_t>(255 - green);
                        splat[data.SplatOffset(row, column, 2)] = green;
                    }
                    // The faintest weight of sand in one texel of each chunk, where a third layer
                    // changes nothing the eye sees.
                    if (marked && row % 32 == 16 && column % 32 == 16)
                        splat[data.SplatOffset(row, column, 6)] = 1;
                }
            }
        };
        terrain->Owner().GetTransform().SetPosition({-100.0f, 0.0f, -100.0f});
        camera->Owner().GetTransform().SetPosition({0.0f, 120.0f, -140.0f});
        camera->Owner().GetTransform().SetEulerAngles({40.0f, 0.0f, 0.0f});
        paint(false);
        gl->RenderCamera(engine, *camera);
        const auto lean = gl->ReadMainView();
        paint(true);
        gl->RenderCamera(engine, *camera);
        const auto blend = gl->ReadMainView();
        long long off = 0, ground = 0;
        for (std::size_t i = 0; i < lean.size(); i += 4) {
            int most = 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(lean[i + c] - blend[i + c]));
            off += most > 3;
            ground += lean[i + 1] > lean[i + 2];
        }
        EXPECT_GT(ground, static_cast<long long>(lean.size() / 4 / 3))
            << "the view shows the ground";
        EXPECT_LT(off, static_cast<long long>(lean.size() / 4 / 1000));
    }
}

TEST(TerrainLodRenderTest, EveryHoleLooksAsAtFullDetail) {
    const std::string course = (std::filesystem::path(::testing::TempDir()) /
                                ("golfview-lod-" + std::to_string(::getpid())))
                                   .string();
    std::filesystem::remove_all(course);
    demo::CourseOptions options;
    options.Holes = 3;
    options.ElevationPoints = 4000;
    options.Seed = 7;
    demo::WriteCourse(course, options);
    const auto lod = HolePictures(course, options.Holes, false);
    const auto full = HolePictures(course, options.Holes, true);
    ASSERT_EQ(lod.size(), full.size());
    for (std::size_t i = 0; i < lod.size(); ++i) {
        EXPECT_LE(Differing(lod[i], full[i]), 0.001) << "hole " << i + 1;
        EXPECT_GT(Differing(lod[i], std::vector<unsigned char>(lod[i].size(), 0)), 0.5)
            << "hole " << i + 1 << " was drawn";
    }
    std::filesystem::remove_all(course);
}

}  // namespace
}  // namespace golfview
