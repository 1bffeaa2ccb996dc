/*
 * Presses the render button of a DelaunayTerrain on a small made-up course and checks the scene
 * objects it builds. SetUp writes the layers as shapefiles, then loads a scene whose callback
 * gives the component its ground terrain, data folder and templates. Places are in metres east and
 * north of one corner, so expected heights follow from the slope alone. A further press adds new
 * layers beside the old ones, and the tests tell them apart by press number.
 */
#include "coursedata/ShapefileWriter.h"
#include "demo/DemoControllers.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Terrain.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <set>

namespace golfview {
namespace {

using platform::SceneObject;
using platform::Vector3;

constexpr double kLon = 8.5, kLat = 47.3;
constexpr double kMetre = 1.0 / 111319.49;  // degrees of latitude per metre, near enough here

// The ground of the fixture: 10 m at the south-west corner, rising 0.1 m a metre to the east.
double Ground(double east) { return 10.0 + 0.1 * east; }

// A degree of longitude shrinks with the cosine of the latitude, so metres east need more degrees:
// at 47.3 the cosine is about 0.678, and 100 m is 0.00090 degrees north but 0.00132 east.
ShapePoint At(double east, double north, double z = 0.0) {
    return {kLon + east * kMetre / std::cos(kLat * 0.017453292519943), kLat + north * kMetre, z};
}

// The ring starts at its south-west corner, so the ground at its first point is Ground(e). It is
// left open for the writer to close.
ShapeToWrite Ring(double e, double n, double size) {
    ShapeToWrite shape;
    shape.Type = ShapeType::Polygon;
    shape.Parts.push_back({At(e, n), At(e, n + size), At(e + size, n + size), At(e + size, n)});
    return shape;
}

ShapeToWrite PointAt(double e, double n, double z = 0.0) {
    ShapeToWrite shape;
    shape.Type = ShapeType::PointZ;
    shape.Points.push_back(At(e, n, z));
    return shape;
}

class DelaunayTerrainTest : public ::testing::Test {
protected:
    // Members are built in the order of declaration, so the engine exists before the scope and log
    // capture that take it, and outlives both.
    DelaunayTerrainTest() : scope(engine), log(engine.GetLog()) {}

    void SetUp() override {
        std::filesystem::create_directories(folder);
        std::vector<ShapeToWrite> grid;
        for (int n = 0; n <= 200; n += 10) {
            for (int e = 0; e <= 200; e += 10) grid.push_back(PointAt(e, n, Ground(e)));
        }
        WriteShapefile(Base("Point"), ShapeType::PointZ, grid);
        WriteShapefile(Base("green"), ShapeType::Polygon, {Ring(150, 150, 20)});
        // One record of two parts and one of a single part, to show that only the very first part
        // is skipped.
        ShapeToWrite twoParts = Ring(20, 20, 10);
        twoParts.Parts.push_back(Ring(60, 20, 10).Parts.front());
        WriteShapefile(Base("sand"), ShapeType::Polygon, {twoParts, Ring(100, 20, 10)});
        // The trees carry height 0, so one that stands on the slope got its height from the
        // terrain.
        WriteShapefile(Base("3dtreepoint"), ShapeType::PointZ,
                       {PointAt(50, 100), PointAt(120, 60)});
        // Needs a file system that tells Green from green; elsewhere this would overwrite the
        // layer written above.
        WriteShapefile(Base("Green"), ShapeType::Polygon, {Ring(10, 150, 20)});

        // This callback sets preview, so it must have run by the time SetUp returns.
        engine.RegisterScene(0, "Delaunay", [this](platform::Scene& scene) {
            SceneObject& ground = scene.CreateRoot("GroundTerrain");
            ground.AddComponent<platform::Terrain>().Data =
                std::make_shared<platform::TerrainData>(129, 32, 7);
            SceneObject& root = scene.CreateRoot("DelaunayTerrain");
            preview = &root.AddComponent<DelaunayTerrain>();
            preview->FolderName = "course";
            preview->DataPath = data;
            preview->GroundTerrain = &ground;
            for (int model = 0; model < 3; ++model) {
                // The model number is captured by value because the loop variable is gone when a
                // template runs. It goes into the name, Tree0 to Tree2, from which a test reads
                // the model.
                preview->TreeTemplates.push_back([model](SceneObject& parent) {
                    return &parent.CreateChild("Tree" + std::to_string(model));
                });
            }
            preview->FlagTemplate = [](SceneObject& parent) { return &parent.CreateChild("Flag"); };
        });
        engine.LoadEntryScene(0);
    }
    void TearDown() override { std::filesystem::remove_all(data); }
    std::string Base(const std::string& name) const {
        return (std::filesystem::path(folder) / name).string();
    }

    // The counter goes up only on a child of the wanted name, as && stops at a false left side.
    // Press 1 therefore finds the second layer of that name, whatever lies between. A missing
    // layer throws, which fails the test.
    SceneObject& Layer(const std::string& name, int press = 0) {
        int seen = 0;
        for (const auto& child : preview->Owner().Children()) {
            if (child->Name() == name && seen++ == press) return *child;
        }
        throw std::runtime_error("no layer " + name);
    }
    // The flat height of a part's mesh, in world space.
    float MeshHeight(SceneObject& part) {
        std::vector<platform::Renderer*> renderers;
        part.GetComponentsInChildren(renderers);
        // Far below the expected heights, so a part without a mesh fails the comparison instead of
        // dereferencing null.
        if (renderers.empty() || !renderers.front()->SharedMesh) return -1000.0f;
        // World height less local height leaves the parent's height, as long as the parent is
        // neither turned nor scaled. The part's own offset thus drops out, and the first vertex
        // stands for the whole flat mesh.
        return part.GetTransform().Position().y - part.GetTransform().LocalPosition().y +
               renderers.front()->SharedMesh->Positions.front().y;
    }

    platform::Engine engine;
    platform::Engine::Scope scope;
    platform::LogCapture log;
    DelaunayTerrain* preview = nullptr;
    std::string data = (std::filesystem::path(::testing::TempDir()) /
                        ("golfview-delaunay-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                           .string();
    std::string folder = data + "/course";
};

TEST_F(DelaunayTerrainTest, ShapesTheTerrainFirstAndLaysTheLayersOnIt) {
    preview->HandleRenderButtonClick();
    // The ground rises 20 m over the 200 m: the terrain holds it, its base at the lowest point,
    // 200 m across in spherical-Mercator units (1 / cos(latitude) of a metre each).
    const auto* terrain = preview->GroundTerrain.Get()->GetComponent<platform::Terrain>();
    EXPECT_NEAR(terrain->Data->Size.y, 20.0f, 0.01f);
    EXPECT_NEAR(terrain->Data->Size.x, 200.0f / std::cos(kLat * 0.017453292519943), 1.0f);

    // The green's flat mesh sits 0.6 above the terrain at its first point (east 150: 15 m up).
    SceneObject& green = *Layer("green").Children().front();
    EXPECT_EQ(green.Name(), "Record_1_Part1");
    EXPECT_FLOAT_EQ(green.GetTransform().LocalPosition().y, 0.6f);
    EXPECT_NEAR(MeshHeight(green), 15.0f + 0.6f, 0.6f);

    // Sand: the first part of the first record is not meshed; the others sit 0.3 above.
    std::set<std::string> sand;
    for (const auto& part : Layer("sand").Children()) sand.insert(part->Name());
    EXPECT_EQ(sand, (std::set<std::string>{"Record_1_Part2", "Record_2_Part1"}));
    for (const auto& part : Layer("sand").Children()) {
        // The targets are 6.3 at east 60 and 10.3 at east 100, too far apart for swapped parts to
        // pass.
        const double east = part->Name() == "Record_1_Part2" ? 60.0 : 100.0;
        EXPECT_NEAR(MeshHeight(*part), Ground(east) - 10.0 + 0.3, 0.6) << part->Name();
    }
    // Trees come before the terrain in the folder but stand on it.
    SceneObject& trees = Layer("3dtreepoint");
    ASSERT_EQ(trees.Children().size(), 2u);
    const Vector3 tree = trees.Children().front()->Children().front()->GetTransform().Position();
    // Ground(50) is 15, so the target is 4.6, give or take 0.6.
    EXPECT_NEAR(tree.y, Ground(50) - 10.0 + 0.1 - 0.5, 0.6);
    // A capitalised "Green" gets its object and nothing else.
    EXPECT_TRUE(Layer("Green").Children().empty());
}

TEST_F(DelaunayTerrainTest, EachPressPlantsOneModelPickedAtRandom) {
    std::set<std::size_t> models;
    for (int press = 0; press < 24; ++press) {
        preview->HandleRenderButtonClick();
        std::set<std::string> names;
        // Layers of earlier presses stay, so the press number picks the newest. A single name
        // means the trees of one press share a model.
        for (const auto& record : Layer("3dtreepoint", press).Children()) {
            for (const auto& tree : record->Children()) names.insert(tree->Name());
        }
        ASSERT_EQ(names.size(), 1u);
        models.insert(*preview->LastTreeModel);
        EXPECT_EQ(*names.begin(), "Tree" + std::to_string(*preview->LastTreeModel));
    }
    EXPECT_GT(models.size(), 1u);  // 24 presses on one model: odds of 1 in 3^23
}

TEST_F(DelaunayTerrainTest, AScaleFactorOfTwoDoublesDistancesHeightsAndTreesButNotLayerOffsets) {
    preview->HandleRenderButtonClick();
    // What the first press built survives the second, so this reference stays good and tree1 can
    // still be read at the end.
    SceneObject& trees1 = *Layer("3dtreepoint").Children().back();
    const Vector3 record1 = trees1.GetTransform().LocalPosition();
    const SceneObject& tree1 = *trees1.Children().front();
    const Vector3 green1 = Layer("green").GetTransform().LocalPosition();

    preview->ScaleFactor = 2.0f;
    preview->HandleRenderButtonClick();
    SceneObject& trees2 = *Layer("3dtreepoint", 1).Children().back();
    const SceneObject& tree2 = *trees2.Children().front();
    const Vector3 green2 = Layer("green", 1).GetTransform().LocalPosition();
    EXPECT_NEAR(green2.x, 2.0f * green1.x, 0.01f);
    EXPECT_NEAR(green2.z, 2.0f * green1.z, 0.01f);
    EXPECT_NEAR(trees2.GetTransform().LocalPosition().x, 2.0f * record1.x, 0.01f);
    EXPECT_FLOAT_EQ(trees2.GetTransform().LocalPosition().y, 0.1f);  // the layer offset stays
    EXPECT_EQ(tree1.GetTransform().LocalScale(), Vector3(1.0f));
    EXPECT_EQ(tree2.GetTransform().LocalScale(), Vector3(2.0f));
    EXPECT_FLOAT_EQ(Layer("green", 1).Children().front()->GetTransform().LocalPosition().y, 0.6f);
}

// The capture starts with the fixture, so a single line also means SetUp logged nothing. The
// folder name changes after the scene has loaded, and the press must use the new one.
TEST_F(DelaunayTerrainTest, AMissingFolderLogsOneLineAndBuildsNothing) {
    preview->FolderName = "nowhere";
    preview->HandleRenderButtonClick();
    EXPECT_TRUE(preview->Owner().Children().empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines().front().find("nowhere"), std::string::npos);
}

}  // namespace
}  // namespace golfview
