/*
 * Checks how shape parts become flat meshes, layer by layer: which material and height offset a
 * layer name selects, how the objects are named and nested, and which parts are left out. The
 * records go through CreateMeshForParts, which builds a layer object under the given parent and
 * returns one box for each part it meshed. The tests compare those boxes with the scene objects,
 * so heights can be followed from the point through the vertex to the world position.
 */
#include "scene/CourseSceneDataLoader.h"

#include "platform/engine/Engine.h"
#include "support/MetreShapes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace golfview {
namespace {

using ::testing::ElementsAre;
using testing::MetreRecord;
using testing::Rect;

// Holds a loader whose materials carry the names of their layers, so a test can tell from a
// renderer which material was picked. Layers are built under a separate parent object, which
// starts empty.
class LayerMeshTest : public ::testing::Test {
protected:
    LayerMeshTest() : scope(engine) {
        engine.RegisterScene(0, "Test", [](platform::Scene& scene) {
            auto& dataLoader =
                scene.CreateRoot("CourseSceneDataLoader").AddComponent<CourseSceneDataLoader>();
            auto named = [](const char* name) {
                auto material = std::make_shared<platform::Material>();
                material->Name = name;
                return material;
            };
            dataLoader.GreenMat = named("green");
            dataLoader.WaterMat = named("water");
            dataLoader.PathMat = named("path");
            dataLoader.BunkerMat = named("bunker");
            dataLoader.TeeBoxMat = named("teebox");
            dataLoader.SandMat = named("sand");
            dataLoader.FairwayMat = named("fairway");
            dataLoader.BridgeMat = named("bridge");
            dataLoader.RoughMat = named("rough");
        });
        // The materials are set by the callback that runs here, so the loader must not be used
        // before this call.
        engine.LoadEntryScene(0);
        loader = CourseSceneDataLoader::Instance();
        parent = &loader->Owner().CreateChild("parent");
    }
    std::vector<std::string> ChildNames(const platform::SceneObject& object) {
        std::vector<std::string> names;
        for (const auto& child : object.Children()) names.push_back(child->Name());
        return names;
    }

    platform::Engine engine;
    platform::Engine::Scope scope;
    CourseSceneDataLoader* loader = nullptr;
    platform::SceneObject* parent = nullptr;
    // The frame sits at longitude and latitude 0 without true-shape scaling, so the metre values
    // of the test shapes come back as scene x and z.
    const GeoFrame base = GeoFrame::At({0.0, 0.0, 0.0}, false);
};

TEST_F(LayerMeshTest, LayerTableMatchesNamesExactly) {
    struct Row {
        const char* name;
        float offset;
        const char* material;
    };
    // The lookup is case-sensitive: a name that differs in case, or an empty one, falls back to
    // offset 0 and the rough material.
    const Row rows[] = {{"green", 5, "green"}, {"sand", 3, "sand"},   {"Green", 0, "rough"},
                        {"GREEN", 0, "rough"}, {"rough", 0, "rough"}, {"", 0, "rough"}};
    for (const Row& row : rows) {
        EXPECT_EQ(CourseSceneDataLoader::GetHeightOffsetForLayer(row.name), row.offset) << row.name;
        EXPECT_EQ(loader->GetMaterialForLayer(row.name)->Name, row.material) << row.name;
    }
    const std::pair<const char*, float> offsets[] = {{"water", 6},  {"path", 5},    {"bunker", 6},
                                                     {"teebox", 5}, {"fairway", 4}, {"bridge", 7}};
    for (const auto& [name, offset] : offsets)
        EXPECT_EQ(CourseSceneDataLoader::GetHeightOffsetForLayer(name), offset);
}

// A green 40 m square on the ground at latitude 60, turned off the axes: its mesh is
// square in the true-shape frame (bounds as wide as deep) and twice as wide at equator scale.
TEST_F(LayerMeshTest, ASquareGreenStaysSquareInTheTrueShapeFrame) {
    const ShapePoint at{10.0, 60.0, 0.0};
    // At latitude 60 a degree of longitude covers half the ground it covers at the equator, so
    // metres east are divided by this smaller number to get degrees.
    const double metresPerDegreeEast = testing::kMetresPerDegree * 0.5;  // cos 60
    auto record = std::make_shared<ShapeFileRecord>();
    record->ShapeType = 5;
    ShapePart square;
    for (int corner = 0; corner < 4; ++corner) {
        const double a = (30.0 + 90.0 * corner) * 0.017453292519943;
        // 28.28 is half the diagonal of a 40 m square. The first corner is at 30 degrees and the
        // others follow in steps of 90, so no side runs along an axis.
        const double east = 28.28 * std::cos(a), north = 28.28 * std::sin(a);
        square.Points.push_back({at.x + 0.001 + east / metresPerDegreeEast,
                                 at.y + 0.001 + north / testing::kMetresPerDegree, 0.0});
    }
    // The bounds start inside out, so the first point sets all four of them.
    record->XMin = record->YMin = 1e9;
    record->XMax = record->YMax = -1e9;
    for (const ShapePoint& p : square.Points) {
        record->XMin = std::min(record->XMin, p.x), record->XMax = std::max(record->XMax, p.x);
        record->YMin = std::min(record->YMin, p.y), record->YMax = std::max(record->YMax, p.y);
    }
    record->Parts.push_back(square);
    for (const bool trueShape : {true, false}) {
        SCOPED_TRACE(trueShape);
        // Each frame gets its own holder, because both passes build a layer with the same name.
        platform::SceneObject& holder = parent->CreateChild(trueShape ? "true" : "equator");
        const BoxList boxes = loader->CreateMeshForParts(RecordList{record}, "green",
                                                         GeoFrame::At(at, trueShape), 9, holder);
        ASSERT_EQ(boxes.size(), 1u);
        const float ratio = boxes[0].Extents.x / boxes[0].Extents.z;
        // The corners reach 28.28 x cos 30 = 24.49 m east and as far north, hence a ratio of 1.
        // Without the latitude correction the eastward size doubles and the ratio is 2.
        EXPECT_NEAR(ratio, trueShape ? 1.0f : 2.0f, 0.05f);
        // Its corners lie 28.28 m out at 30, 120, 210 and 300 degrees: 2 x 28.28 sin 120 north.
        EXPECT_NEAR(2.0f * boxes[0].Extents.z, 48.98f, 0.05f);
    }
}

TEST_F(LayerMeshTest, AGreenTriangleMakesOnePartObjectAtItsLayerHeight) {
    // The right angle is at (100, 200), with legs of 40 m east and 30 m north; the half-extents
    // below are therefore 20 and 15.
    const RecordList records = {MetreRecord({{{100, 200}, {100, 230}, {140, 200}}})};
    const BoxList boxes = loader->CreateMeshForParts(records, "green", base, 9, *parent);
    ASSERT_EQ(boxes.size(), 1u);
    platform::SceneObject* layer = parent->FindChild("green");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Layer(), 9);
    EXPECT_NEAR(layer->GetTransform().LocalPosition().x, 100.0f,
                1e-3f);  // the records' south-west corner
    EXPECT_NEAR(layer->GetTransform().LocalPosition().z, 200.0f, 1e-3f);
    EXPECT_THAT(ChildNames(*layer), ElementsAre("Record_1_Part1"));
    // The mesh object is a child of the part object and bears the layer's name again, so the path
    // has two steps below the layer.
    platform::SceneObject* mesh = layer->FindChild("Record_1_Part1/green");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Layer(), 9);
    auto* renderer = mesh->GetComponent<platform::Renderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->SharedMesh->Positions.size(), 3u);
    EXPECT_EQ(renderer->SharedMesh->Triangles.size(), 3u);
    // Physics rays and drawing use the same mesh object, so what is hit matches what is seen.
    EXPECT_EQ(mesh->GetComponent<platform::MeshCollider>()->SharedMesh, renderer->SharedMesh);
    EXPECT_FALSE(renderer->CastShadows);
    EXPECT_FALSE(renderer->ReceiveShadows);
    EXPECT_EQ(renderer->SharedMaterial->Name, "green");
    // Offset 5 on the part object and 5 in the vertex heights: the surface lies at 10.
    EXPECT_NEAR(boxes[0].Center.x, 120.0f, 1e-3f);
    EXPECT_NEAR(boxes[0].Center.y, 10.0f, 1e-6f);
    EXPECT_NEAR(boxes[0].Center.z, 215.0f, 1e-3f);
    EXPECT_NEAR(boxes[0].Extents.x, 20.0f, 1e-3f);
    // The surface is level, so its box has no thickness.
    EXPECT_EQ(boxes[0].Extents.y, 0.0f);
    EXPECT_NEAR(boxes[0].Extents.z, 15.0f, 1e-3f);
}

TEST_F(LayerMeshTest, SandSkipsTheCoursesFirstPolygon) {
    // Three rings of 40, 5 and 12 points. The angle steps add up to just under a full turn (40 x
    // 0.157 = 6.28), so the rings are left open, and the first runs the other way round from the
    // other two.
    std::vector<testing::Metre> forty, five, twelve;
    for (int i = 0; i < 40; ++i)
        forty.push_back({std::cos(i * 0.157) * 20, std::sin(i * 0.157) * 20});
    for (int i = 0; i < 5; ++i)
        five.push_back({50 + std::cos(i * 1.25) * 5, std::sin(-i * 1.25) * 5});
    for (int i = 0; i < 12; ++i)
        twelve.push_back({90 + std::cos(-i * 0.52) * 8, std::sin(-i * 0.52) * 8});
    const BoxList boxes = loader->CreateMeshForParts(RecordList{MetreRecord({forty, five, twelve})},
                                                     "sand", base, 9, *parent);
    // Three parts go in and two boxes come out; the numbering still starts from the part's place
    // in the record, so the first name ends in Part2.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_THAT(ChildNames(*parent->FindChild("sand")),
                ElementsAre("Record_1_Part2", "Record_1_Part3"));

    // When the first part is too small it is skipped for that, and the second is meshed.
    platform::SceneObject& other = loader->Owner().CreateChild("other");
    // Two points cannot span a triangle. The skip belongs to the first part by its position and is
    // not carried over to the next part that could be meshed.
    const BoxList second = loader->CreateMeshForParts(
        RecordList{MetreRecord({{{0, 0}, {1, 1}}, Rect(0, 0, 10, 10)})}, "sand", base, 9, other);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_THAT(ChildNames(*other.FindChild("sand")), ElementsAre("Record_1_Part2"));
}

TEST_F(LayerMeshTest, NumberingKeepsItsGapsAndMeshesAreFlat) {
    // The middle record has just two points and yields no mesh, yet it keeps its number, so the
    // third record is still called Record_3. The returned boxes have no such gap: index 1 is the
    // third record.
    const RecordList records = {
        MetreRecord({Rect(0, 0, 10, 10)}), MetreRecord({{{20, 0}, {25, 5}}}),
        MetreRecord({{{40, 0, 3.0}, {40, 10, 7.0}, {50, 10, 1.0}, {50, 0, 9.0}}})};
    const BoxList boxes = loader->CreateMeshForParts(records, "fairway", base, 9, *parent);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_THAT(ChildNames(*parent->FindChild("fairway")),
                ElementsAre("Record_1_Part1", "Record_3_Part1"));
    // Every vertex takes the first point's height: 4 + (3 - 0) above the part object at 4.
    const auto* mesh = parent->FindChild("fairway/Record_3_Part1/fairway")
                           ->GetComponent<platform::Renderer>()
                           ->SharedMesh.get();
    // The points' own heights are 3, 7, 1 and 9; following each of them would tilt the surface, so
    // the first one, 3, counts for the whole part.
    for (const auto& p : mesh->Positions) EXPECT_EQ(p.y, 7.0f);
    // The part object's 4 and the vertices' 7 add up to 11.
    EXPECT_NEAR(boxes[1].Center.y, 11.0f, 1e-6f);
    // Texture coordinates run 0..1 across the part.
    EXPECT_NEAR(mesh->TexCoords[2].x, 1.0f, 1e-5f);
    EXPECT_NEAR(mesh->TexCoords[2].y, 1.0f, 1e-5f);
}

TEST_F(LayerMeshTest, NoRecordsMakeNothing) {
    // A missing list and an empty one behave alike: no boxes are returned, and not even an empty
    // layer object is added to the parent.
    EXPECT_TRUE(loader->CreateMeshForParts(std::nullopt, "green", base, 9, *parent).empty());
    EXPECT_TRUE(loader->CreateMeshForParts(RecordList{}, "green", base, 9, *parent).empty());
    EXPECT_TRUE(parent->Children().empty());
}

}  // namespace
}  // namespace golfview
