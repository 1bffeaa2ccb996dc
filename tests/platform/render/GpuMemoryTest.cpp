// What the renderer holds in the GL and the scenes keep on this side, by owner: programs compiled
// only for what a frame draws, and each owner's share gone with its source.
#include "platform/engine/Engine.h"
#include "platform/engine/Light.h"
#include "platform/engine/MeshShapes.h"
#include "platform/engine/SceneMemory.h"
#include "platform/engine/Terrain.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/TerrainChunks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace golfview::platform {
namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr int kHeights = 65, kSplat = 64;

class GpuMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        gl = GlRenderer::CreateHeadless(kWidth, kHeight, error);
        ASSERT_TRUE(gl) << "OpenGL ES: " << error;
        engine.RegisterScene(0, "Memory", [this](Scene& scene) {
            camera = &scene.CreateRoot("Camera").AddComponent<Camera>();
            camera->Owner().GetTransform().SetPosition({0.0f, 30.0f, -30.0f});
            camera->Owner().GetTransform().SetEulerAngles({40.0f, 0.0f, 0.0f});
            ground = &scene.CreateRoot("Ground");
            terrain = &ground->AddComponent<Terrain>();
            terrain->Data = std::make_shared<TerrainData>(kHeights, kSplat, 4);
            terrain->Data->Size = {80.0f, 10.0f, 80.0f};
            terrain->Data->SetHeights(std::vector<float>(kHeights * kHeights, 0.1f));
            ground->GetTransform().SetPosition({-40.0f, 0.0f, -40.0f});
            ground->SetActive(false);
            things = &scene.CreateRoot("Things");
            const auto box = std::make_shared<Mesh>(Frustum(6.0f, 6.0f, 6.0f, 8));
            for (float x : {-8.0f, 8.0f}) {
                auto& renderer = things->CreateChild("Box").AddComponent<Renderer>();
                renderer.SharedMesh = box;
                renderer.SharedMaterial = std::make_shared<Material>();
                renderer.Owner().GetTransform().SetPosition({x, 1.0f, 0.0f});
            }
            sun = &things->CreateChild("Sun").AddComponent<DirectionalLight>();
            sun->Owner().GetTransform().SetEulerAngles({50.0f, 30.0f, 0.0f});
            things->SetActive(false);
        });
        engine.LoadEntryScene(0);
        engine.Tick(0.0);
    }

    Engine engine;
    Engine::Scope scope{engine};
    std::unique_ptr<GlRenderer> gl;
    Camera* camera = nullptr;
    SceneObject* ground = nullptr;
    SceneObject* things = nullptr;
    Terrain* terrain = nullptr;
    DirectionalLight* sun = nullptr;
};

TEST_F(GpuMemoryTest, ProgramsAndTheSunsMapAreMadeForTheFirstFrameThatDrawsWithThem) {
    // A view of the sky alone: its program, the main view, nothing else.
    gl->RenderCameras(engine);
    GpuMemory memory = gl->Memory();
    EXPECT_EQ(memory.Programs, 1);
    EXPECT_EQ(memory.ShadowMap, 0u);
    EXPECT_EQ(memory.MainView, static_cast<std::size_t>(kWidth) * kHeight * 8);
    EXPECT_EQ(memory.Total(), memory.MainView);
    // Ground adds the terrain's six programs; without a sun no map is made.
    ground->SetActive(true);
    gl->RenderCameras(engine);
    memory = gl->Memory();
    EXPECT_EQ(memory.Programs, 7);
    EXPECT_EQ(memory.ShadowMap, 0u);
    // Meshes under a sun add theirs, the text's, the depth program and the map.
    things->SetActive(true);
    gl->RenderCameras(engine);
    memory = gl->Memory();
    EXPECT_EQ(memory.Programs, 11);
    EXPECT_EQ(memory.ShadowMap, static_cast<std::size_t>(2048) * 2048 * 2);
}

TEST_F(GpuMemoryTest, TheFrameThatCompilesShowsWhatTheNextShows) {
    ground->SetActive(true);
    things->SetActive(true);
    // Every set is compiled within this frame, the sun's map made between its passes.
    gl->RenderCameras(engine);
    const std::vector<std::uint8_t> first = gl->ReadMainView();
    gl->RenderCameras(engine);
    EXPECT_EQ(gl->Memory().Programs, 11);
    EXPECT_TRUE(first == gl->ReadMainView());
}

TEST_F(GpuMemoryTest, EachOwnersShareIsWhatItsSourceNeedsAndGoesWithIt) {
    ground->SetActive(true);
    things->SetActive(true);
    gl->RenderCameras(engine);
    GpuMemory memory = gl->Memory();
    const int side = lod::ChunksPerSide(kHeights);
    EXPECT_EQ(memory.TerrainVertices,
              static_cast<std::size_t>(side) * side * lod::kChunkVertices * sizeof(lod::Vertex));
    EXPECT_EQ(memory.TerrainSplat, static_cast<std::size_t>(kSplat) * kSplat * 4 * 2);
    EXPECT_GT(memory.TerrainIndices, 0u);
    // One box mesh, shared by both boxes: its vertices (five floats), its indices and the last
    // draw's matrices (the sun's pass may have drawn one box alone).
    const Mesh box = Frustum(6.0f, 6.0f, 6.0f, 8);
    const std::size_t boxBuffers =
        box.Positions.size() * 5 * sizeof(float) + box.Triangles.size() * sizeof(std::uint32_t);
    EXPECT_GE(memory.MeshBuffers, boxBuffers + sizeof(Matrix4));
    EXPECT_LE(memory.MeshBuffers, boxBuffers + 2 * sizeof(Matrix4));

    const SceneMemory scene = MeasureSceneMemory(engine);
    EXPECT_EQ(scene.TerrainHeights, static_cast<std::size_t>(kHeights) * kHeights * sizeof(float));
    // Counted once for both boxes.
    const std::size_t boxBytes = box.Positions.size() * sizeof(Vector3) +
                                 box.TexCoords.size() * sizeof(Vector2) +
                                 box.Triangles.size() * sizeof(std::uint32_t);
    EXPECT_GE(scene.Meshes, boxBytes);
    EXPECT_LT(scene.Meshes, 2 * boxBytes);
    // The uploaded splat map is packed: plain ground keeps a few runs, not its texels.
    EXPECT_LT(scene.TerrainSplat, static_cast<std::size_t>(kSplat) * kSplat);

    // The terrain and the meshes gone, their GL copies go at the end of the next frame.
    engine.Destroy(*ground);
    engine.Destroy(*things);
    engine.Tick(0.0);
    gl->RenderCameras(engine);
    memory = gl->Memory();
    EXPECT_EQ(memory.TerrainVertices + memory.TerrainSplat + memory.TerrainIndices, 0u);
    EXPECT_EQ(memory.MeshBuffers, 0u);
    EXPECT_EQ(MeasureSceneMemory(engine).Total(), 0u);
}

}  // namespace
}  // namespace golfview::platform
