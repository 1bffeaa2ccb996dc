/*
 * Turns the polygons of one course layer into flat, coloured meshes with colliders.
 * CreateMeshForParts places a layer object, then one object per polygon part, and hands each
 * outline to MakeMesh, which triangulates it and attaches the mesh. The material and height come
 * from one table keyed by layer name. The world boxes are read last, once the mesh and its place
 * are set, and go back to the caller.
 */
#include "scene/CourseSceneDataLoader.h"

#include "geo/ProjectionHelper.h"
#include "platform/geometry/EvenOdd.h"
#include "platform/geometry/Triangulator.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace golfview {

using platform::Vector2;
using platform::Vector3;

namespace {

// The material is a pointer to a member, so the table can be constant while the materials
// themselves are set later on the loader object.
struct LayerRow {
    std::string_view name;
    std::shared_ptr<const platform::Material> CourseSceneDataLoader::*material;
    float heightOffset;
};

constexpr LayerRow kLayerTable[] = {
    {"green", &CourseSceneDataLoader::GreenMat, 5.0f},
    {"water", &CourseSceneDataLoader::WaterMat, 6.0f},
    {"path", &CourseSceneDataLoader::PathMat, 5.0f},
    {"bunker", &CourseSceneDataLoader::BunkerMat, 6.0f},
    {"teebox", &CourseSceneDataLoader::TeeBoxMat, 5.0f},
    {"sand", &CourseSceneDataLoader::SandMat, 3.0f},
    {"fairway", &CourseSceneDataLoader::FairwayMat, 4.0f},
    {"bridge", &CourseSceneDataLoader::BridgeMat, 7.0f},
};

}  // namespace

// Names must match the table exactly, including case. Any other name gets the rough material here
// and height 0 from GetHeightOffsetForLayer.
std::shared_ptr<const platform::Material> CourseSceneDataLoader::GetMaterialForLayer(
    std::string_view layerName) const {
    for (const LayerRow& row : kLayerTable) {
        if (row.name == layerName) return this->*row.material;
    }
    return RoughMat;
}

float CourseSceneDataLoader::GetHeightOffsetForLayer(std::string_view layerName) {
    for (const LayerRow& row : kLayerTable) {
        if (row.name == layerName) return row.heightOffset;
    }
    return 0.0f;
}

// Returns one box per renderer made. Skipped parts add none, so a box's index need not match its
// record or part.
BoxList CourseSceneDataLoader::CreateMeshForParts(const OptionalRecords& records,
                                                  const std::string& shapeName,
                                                  const GeoFrame& baseReference, int layerIndex,
                                                  platform::SceneObject& parent) {
    BoxList boxes;
    const auto material = GetMaterialForLayer(shapeName);
    const float h = GetHeightOffsetForLayer(shapeName);
    if (!records || records->empty()) return boxes;

    // The layer's lowest corner over all records. Differences are taken in double before
    // conversion to float, so large map coordinates don't cost precision.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double minZ = minX;
    for (const auto& record : *records) {
        if (record->XMin < minX) minX = record->XMin;
        if (record->YMin < minY) minY = record->YMin;
        if (record->ZMin < minZ) minZ = record->ZMin;
    }
    platform::SceneObject& layer = parent.CreateChild(shapeName);
    const Vector2 origin =
        ProjectionHelper::ConvertTo(minX - baseReference.x, minY - baseReference.y, baseReference);
    layer.GetTransform().SetLocalPosition({origin.x, 0.0f, origin.y});
    layer.SetLayer(layerIndex);

    // Positions are nested: layer from base, part from layer, points from their record. Before
    // conversion, with base x 100, minX 110, XMin 130 and a point at 135, the steps are 10, 20 and
    // 5, which add up to the 35 between point and base.
    for (std::size_t r = 0; r < records->size(); ++r) {
        const ShapeFileRecord& record = *(*records)[r];
        for (std::size_t p = 0; p < record.Parts.size(); ++p) {
            const ShapePart& part = record.Parts[p];
            // Fewer than three points enclose no area. The names below still count the skipped
            // part, so their numbers follow the source data.
            if (part.Points.size() < 3) continue;
            // The first sand polygon of a course is never meshed.
            if (shapeName == "sand" && r == 0 && p == 0) continue;
            platform::SceneObject& partObject =
                layer.CreateChild(fmt::format("Record_{0}_Part{1}", r + 1, p + 1));
            const Vector2 offset =
                ProjectionHelper::ConvertTo(record.XMin - minX, record.YMin - minY, baseReference);
            partObject.GetTransform().SetLocalPosition({offset.x, h, offset.y});
            partObject.SetLayer(layerIndex);
            std::vector<Vector2> points;
            std::vector<float> elevations;
            points.reserve(part.Points.size());
            elevations.reserve(part.Points.size());
            for (const ShapePoint& q : part.Points) {
                points.push_back(ProjectionHelper::ConvertTo(q.x - record.XMin, q.y - record.YMin,
                                                             baseReference));
                elevations.push_back(h + static_cast<float>(q.z - minZ));
            }
            MakeMesh(points, elevations, shapeName, partObject);
            // Searched for in the whole subtree, because the chunk made by MakeMesh is a child of
            // the part.
            std::vector<platform::Renderer*> renderers;
            partObject.GetComponentsInChildren(renderers);
            for (platform::Renderer* renderer : renderers) {
                renderer->SharedMaterial = material;
                renderer->CastShadows = false;
                renderer->ReceiveShadows = false;
                boxes.push_back(renderer->WorldBounds());
            }
        }
    }
    return boxes;
}

void CourseSceneDataLoader::MakeMesh(const std::vector<Vector2>& points,
                                     const std::vector<float>& elevations, const std::string& name,
                                     platform::SceneObject& parent) {
    float minX = std::numeric_limits<float>::infinity(), maxX = -minX;
    float minY = minX, maxY = -minX;
    for (const Vector2& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const float w = std::abs(maxX - minX);
    const float hgt = std::abs(maxY - minY);
    auto mesh = std::make_shared<platform::Mesh>();
    // The mesh is level: only the first point's elevation counts, and the others are ignored.
    const float y =
        elevations.empty() ? 0.0f : elevations.front() * ProjectionHelper::UnitScaleFactor;
    // A ring that crosses or doubles back on itself (a ditch mapped out and back) has no single
    // inside: it is filled by the even-odd rule, never beyond what its outline encloses.
    platform::EvenOddMesh evenOdd;
    const bool crossing = platform::CrossesItself(points);
    if (crossing) evenOdd = platform::TriangulateEvenOdd(points);
    // Triangle indices must refer to the list they were made from: the even-odd fill brings its
    // own vertices, the plain triangulation uses the outline's points.
    const std::vector<Vector2>& corners = crossing ? evenOdd.Vertices : points;
    mesh->Positions.reserve(corners.size());
    mesh->TexCoords.reserve(corners.size());
    for (const Vector2& p : corners) {
        mesh->Positions.push_back({p.x, y, p.y});
        // Points are measured from the record's corner but divided by this part's own size. A part
        // from x 20 to 30 has w 10, so its coordinate runs from 2 to 3, not from 0 to 1.
        mesh->TexCoords.push_back({p.x / w, p.y / hgt});
    }
    mesh->Triangles = crossing ? std::move(evenOdd.Triangles) : platform::Triangulate(points);

    platform::SceneObject* chunk = platform::Instantiate(chunkTemplate, parent);
    if (chunk == nullptr) {
        // Without a template set up, the part still gets its mesh on a plain object.
        chunk = &parent.CreateChild(name);
        chunk->AddComponent<platform::Renderer>();
        chunk->AddComponent<platform::MeshCollider>();
    }
    chunk->SetName(name);
    // The parent already carries the part's place, so an offset left by the template would shift
    // the mesh.
    chunk->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    chunk->SetLayer(parent.Layer());
    // Renderer and collider share one mesh, so what is drawn is also what is hit; a template
    // object may lack either.
    if (auto* renderer = chunk->GetComponent<platform::Renderer>()) renderer->SharedMesh = mesh;
    if (auto* collider = chunk->GetComponent<platform::MeshCollider>()) collider->SharedMesh = mesh;
}

}  // namespace golfview
