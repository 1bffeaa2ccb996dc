#include "platform/engine/Engine.h"
#include "platform/engine/Terrain.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace golfview::platform {
namespace {

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : scope(engine) {
        engine.RegisterScene(0, "Physics", [](Scene& scene) { scene.CreateRoot("root"); });
        engine.LoadEntryScene(0);
        engine.SetLayerName(11, "HoleTerrain");
        root = engine.Find("root");
    }
    // A 100 x 100 m terrain at (0, base, 0) rising eastwards by `slope` metres per metre.
    Terrain& MakeTerrain(float base, float slope) {
        SceneObject& object = root->CreateChild("terrain");
        object.SetLayer(11);
        auto& terrain = object.AddComponent<Terrain>();
        terrain.Data = std::make_shared<TerrainData>(33, 4, 7);
        terrain.Data->Size = {100.0f, std::max(1.0f, 100.0f * slope), 100.0f};
        std::vector<float> heights(33 * 33);
        for (int row = 0; row < 33; ++row) {
            for (int col = 0; col < 33; ++col)
                heights[static_cast<std::size_t>(row * 33 + col)] = slope > 0 ? col / 32.0f : 0.0f;
        }
        terrain.Data->SetHeights(heights);
        object.GetTransform().SetPosition({0.0f, base, 0.0f});
        return terrain;
    }
    SceneObject& Wall(const Vector3& center, const Vector3& size) {
        SceneObject& wall = root->CreateChild("wall");
        wall.GetTransform().SetPosition(center);
        wall.AddComponent<BoxCollider>().Size = size;
        return wall;
    }

    Engine engine;
    Engine::Scope scope;
    SceneObject* root = nullptr;
};

TEST_F(PhysicsTest, RaysMeetTerrainsWhereTheAlgebraSays) {
    MakeTerrain(2.0f, 0.5f);  // height 2 + 0.5 x
    RaycastHit hit;
    const std::uint32_t mask = engine.LayerMask({"HoleTerrain"});
    ASSERT_TRUE(Raycast(engine, {40, 100, 50}, {0, -1, 0}, 500, mask, hit));
    EXPECT_NEAR(hit.Point.y, 22.0f, 1e-3f);
    EXPECT_NEAR(hit.Distance, 78.0f, 1e-3f);
    EXPECT_NEAR(hit.Normal.x, -0.5f / std::sqrt(1.25f), 1e-3f);
    // A slanted ray from the west: y = 60 - x meets 2 + 0.5 x at x = 116/3.
    ASSERT_TRUE(Raycast(engine, {0, 60, 50}, {1, -1, 0}, 500, mask, hit));
    EXPECT_NEAR(hit.Point.x, 116.0f / 3.0f, 1e-3f);
    // Too short, another layer, or beside the terrain: no hit.
    EXPECT_FALSE(Raycast(engine, {40, 100, 50}, {0, -1, 0}, 50, mask, hit));
    EXPECT_FALSE(Raycast(engine, {40, 100, 50}, {0, -1, 0}, 500, 1u << 3, hit));
    EXPECT_FALSE(Raycast(engine, {140, 100, 50}, {0, -1, 0}, 500, mask, hit));
    EXPECT_FALSE(Raycast(engine, {40, 100, 50}, {0, 0, 0}, 500, mask, hit));
}

TEST_F(PhysicsTest, TheNearestOfBoxesAndTerrain) {
    MakeTerrain(0.0f, 0.0f);
    Wall({50, 5, 50}, {10, 10, 10});
    RaycastHit hit;
    ASSERT_TRUE(Raycast(engine, {50, 100, 50}, {0, -1, 0}, 500, ~0u, hit));
    EXPECT_NEAR(hit.Point.y, 10.0f, 1e-4f);
    EXPECT_NEAR(hit.Normal.y, 1.0f, 1e-5f);
    ASSERT_TRUE(Raycast(engine, {0, 5, 50}, {1, 0, 0}, 500, ~0u, hit));
    EXPECT_NEAR(hit.Point.x, 45.0f, 1e-4f);
    EXPECT_NEAR(hit.Normal.x, -1.0f, 1e-5f);
    // A rotated box: a 10 m cube turned 45 degrees is hit at its edge, 5 sqrt 2 from its centre.
    SceneObject& turned = Wall({200, 5, 200}, {10, 10, 10});
    turned.GetTransform().SetEulerAngles({0, 45, 0});
    ASSERT_TRUE(Raycast(engine, {180, 5, 200}, {1, 0, 0}, 500, ~0u, hit));
    EXPECT_NEAR(hit.Point.x, 200.0f - 5.0f * std::sqrt(2.0f), 1e-3f);
}

TEST_F(PhysicsTest, TheCharacterStopsAtWallsAndSlidesAlongThem) {
    Wall({0, 0, 10}, {100, 10, 1});  // a wall across the north, its face at z = 9.5
    SceneObject& body = root->CreateChild("rig");
    auto& controller = body.AddComponent<CharacterController>();
    controller.Radius = 1.0f;
    controller.SkinWidth = 0.0f;
    // Straight at it, far beyond it in one step: stopped at its face, no tunnelling.
    EXPECT_TRUE(controller.Move({0, 0, 50}));
    EXPECT_NEAR(body.GetTransform().Position().z, 8.5f, 1e-4f);
    // Diagonally into it: the part along the wall goes on.
    body.GetTransform().SetPosition({0, 0, 0});
    controller.Move({5, 0, 20});
    EXPECT_NEAR(body.GetTransform().Position().z, 8.5f, 1e-4f);
    EXPECT_NEAR(body.GetTransform().Position().x, 5.0f, 1e-4f);
    // Away from it and with the wall inactive: free moves.
    EXPECT_FALSE(controller.Move({0, 0, -4}));
    EXPECT_NEAR(body.GetTransform().Position().z, 4.5f, 1e-4f);
    root->FindChild("wall")->SetActive(false);
    EXPECT_FALSE(controller.Move({0, 0, 20}));
    EXPECT_NEAR(body.GetTransform().Position().z, 24.5f, 1e-4f);
}

}  // namespace
}  // namespace golfview::platform
