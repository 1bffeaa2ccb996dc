/*
 * Turns surveyed lines and four-cornered outlines into meshes that lie on the ground, and hangs
 * them under a parent object. A line part is projected to metres around the reference point,
 * resampled to points about a metre apart, widened into a flat strip at the ground's height plus
 * an offset, and given to the renderers of an object made from a template. Height comes from a
 * terrain or from a caller's own function, and both routes share the same strip builder. Bridges
 * skip the resampling and become a single quad.
 */
#include "terrain/LineShapes.h"

#include "geo/ProjectionHelper.h"
#include "geo/Utilities.h"
#include "terrain/TerrainHeightMap.h"

#include <cmath>

namespace golfview::terrain {

using platform::Vector2;
using platform::Vector3;

namespace {

// Without terrain data the ground counts as height 0, so shapes then lie flat at their offset.
float HeightAt(const TerrainRef& terrain, const Vector3& p) {
    return terrain.Data ? GetTerrainHeight(p, terrain.Position, *terrain.Data) : 0.0f;
}

// East goes to x and north to z; y stays 0 until a caller samples the ground there.
Vector3 Local(const ShapePoint& q, const GeoFrame& referencePoint) {
    const Vector2 en =
        ProjectionHelper::ConvertTo(q.x - referencePoint.x, q.y - referencePoint.y, referencePoint);
    return {en.x, 0.0f, en.y};
}

// When the template yields no object, a plain child with a bare renderer takes its place, so the
// mesh still has something to be drawn by.
platform::SceneObject* MakeObject(const platform::ObjectTemplate& objectTemplate,
                                  platform::SceneObject& parent, const char* fallbackName) {
    platform::SceneObject* object = platform::Instantiate(objectTemplate, parent);
    if (object == nullptr) {
        object = &parent.CreateChild(fallbackName);
        object->AddComponent<platform::Renderer>();
    }
    return object;
}

}  // namespace

// Fewer than two points give an empty result. A segment of zero length adds no steps, so a
// repeated point is not emitted twice in a row; that matters because the ribbon normalises the
// difference between neighbours, which has no direction when they coincide.
std::vector<Vector3> ResampleLine(const ShapePart& part, const GeoFrame& referencePoint) {
    std::vector<Vector3> out;
    bool havePrev = false;
    Vector3 prev{0.0f};
    const std::size_t count = part.Points.size();
    for (std::size_t k = 0; k < count; ++k) {
        const Vector3 cur = Local(part.Points[k], referencePoint);
        if (!havePrev) {
            prev = cur;
            havePrev = true;
            continue;
        }
        const float d = glm::distance(prev, cur);
        // Metre steps by count: a segment longer than any course (or not finite) is left out.
        const int steps =
            std::isfinite(d) && d <= kMaxCourseExtentMetres ? static_cast<int>(std::ceil(d)) : 0;
        // Steps start at the segment's first point and stop short of its end: for d = 2.5 there
        // are 3 steps, at 0, 1 and 2 m (t = 0, 0.4, 0.8). The next segment supplies the end point
        // as its own start.
        for (int i = 0; i < steps; ++i) {
            const float t = static_cast<float>(i) / d;
            out.push_back(cur * t + prev * (1.0f - t));
        }
        // No segment follows the last point, so it has to be added here.
        if (k == count - 1) out.push_back(cur);
        prev = cur;
    }
    return out;
}

namespace {

// `bWidth` is the half width: 0.5 makes a strip 1 m across. Each step adds the pair of vertices at
// its start, and the last step also adds the pair at the end, so n points give 2n vertices.
// `length` returns the sum of the steps, slopes included; with fewer than two points it is 0 and
// the mesh is empty.
platform::Mesh Ribbon(const std::vector<Vector3>& points, float bWidth, bool closeEnds,
                      float hOffset, const GroundHeight& ground, float& length) {
    platform::Mesh mesh;
    length = 0.0f;
    const std::size_t n = points.size();
    std::uint32_t i = 0;
    bool havePrev = false;
    Vector3 p{0.0f};
    for (std::size_t j = 0; j < n; ++j) {
        Vector3 c = points[j];
        // Height is sampled once on the centre line, so both edges of the strip share it and the
        // strip stays level from side to side.
        c.y = ground(points[j]) + hOffset;
        if (!havePrev) {
            p = c;
            havePrev = true;
            continue;
        }
        const float dist = glm::distance(p, c);
        const Vector3 dir = glm::normalize(c - p);
        // The cross product with up is horizontal and points left of the direction of travel:
        // heading north (+z) it gives -x. The left edge therefore gets u = 1 and the right edge u
        // = 0.
        const Vector3 side = glm::normalize(glm::cross(dir, Vector3(0.0f, 1.0f, 0.0f)));
        // v advances by point index, not by measured distance, which stays nearly even as the
        // points are about a metre apart. With n = 5 it runs 0.2, 0.4, 0.6, 0.8 and ends at 1.
        const float v = static_cast<float>(j) / static_cast<float>(n);
        mesh.Positions.push_back(p + side * bWidth);
        mesh.Positions.push_back(p - side * bWidth);
        mesh.TexCoords.push_back({1.0f, v});
        mesh.TexCoords.push_back({0.0f, v});
        // Vertices i + 2 and i + 3 do not exist yet: the next step adds them, or the closing block
        // below on the last one. Both triangles wind the same way, so they face the same side.
        mesh.Triangles.insert(mesh.Triangles.end(), {i, i + 2, i + 1, i + 3, i + 1, i + 2});
        p = c;
        length += dist;
        if (j == n - 1) {
            const float end = static_cast<float>(j + 1) / static_cast<float>(n);
            mesh.Positions.push_back(c + side * bWidth);
            mesh.Positions.push_back(c - side * bWidth);
            mesh.TexCoords.push_back({1.0f, end});
            mesh.TexCoords.push_back({0.0f, end});
            // Joins the end pair back to vertices 0 and 1. With 4 points, i is 4 here, so 6 and 7
            // are tied to 0 and 1 in the same winding as the strip.
            if (closeEnds)
                mesh.Triangles.insert(mesh.Triangles.end(), {i + 2, 0u, i + 3, 1u, i + 3, 0u});
        }
        i += 2;
    }
    return mesh;
}

}  // namespace

platform::Mesh BuildRibbon(const std::vector<Vector3>& points, float bWidth, bool closeEnds,
                           float hOffset, const TerrainRef& terrain, float& length) {
    return Ribbon(
        points, bWidth, closeEnds, hOffset,
        [&terrain](const Vector3& p) { return HeightAt(terrain, p); }, length);
}

std::vector<platform::SceneObject*> CreateLineShape(const std::vector<ShapePart>& shapeParts,
                                                    const GeoFrame& referencePoint, float bWidth,
                                                    const platform::ObjectTemplate& objectTemplate,
                                                    bool closeEnds, float hOffset,
                                                    const TerrainRef& terrain,
                                                    platform::SceneObject& parent) {
    // The lambda holds the terrain by reference, which is enough because the heights are all read
    // before this call returns.
    return CreateLineShapeOnGround(
        shapeParts, referencePoint, bWidth, objectTemplate, closeEnds, hOffset,
        [&terrain](const Vector3& p) { return HeightAt(terrain, p); }, parent);
}

// Makes one object per part, in order, even for a part too short to give any triangles, so the
// result lines up index by index with `shapeParts`.
std::vector<platform::SceneObject*> CreateLineShapeOnGround(
    const std::vector<ShapePart>& shapeParts, const GeoFrame& referencePoint, float bWidth,
    const platform::ObjectTemplate& objectTemplate, bool closeEnds, float hOffset,
    const GroundHeight& ground, platform::SceneObject& parent) {
    std::vector<platform::SceneObject*> made;
    for (const ShapePart& part : shapeParts) {
        float length = 0.0f;
        auto mesh = std::make_shared<platform::Mesh>(
            Ribbon(ResampleLine(part, referencePoint), bWidth, closeEnds, hOffset, ground, length));
        platform::SceneObject* object = MakeObject(objectTemplate, parent, "Line");
        std::vector<platform::Renderer*> renderers;
        object->GetComponentsInChildren(renderers);
        for (platform::Renderer* renderer : renderers) {
            renderer->SharedMesh = mesh;
            // The ribbon's own material, its texture repeating along it by its length.
            auto material = std::make_shared<platform::Material>(
                renderer->SharedMaterial ? *renderer->SharedMaterial : platform::Material{});
            // v covers roughly 0 to 1 over the whole ribbon, so the repeat count must grow with
            // length to keep the pattern's scale: a tiling of 0.5 on a 120 m line gives 60
            // repeats, one every 2 m. Since length differs by part, writing this into the
            // template's shared material would change other ribbons too.
            material->Tiling = {material->Tiling.x, length * material->Tiling.x};
            renderer->SharedMaterial = material;
        }
        made.push_back(object);
    }
    return made;
}

// Flattens the parts of the records into one list, so the objects come back in record order, then
// part order.
std::vector<platform::SceneObject*> CreateLineShape(const RecordList& shapeRecords,
                                                    const GeoFrame& referencePoint, float bWidth,
                                                    const platform::ObjectTemplate& objectTemplate,
                                                    bool closeEnds, float hOffset,
                                                    const TerrainRef& terrain,
                                                    platform::SceneObject& parent) {
    std::vector<ShapePart> parts;
    for (const auto& record : shapeRecords)
        parts.insert(parts.end(), record->Parts.begin(), record->Parts.end());
    return CreateLineShape(parts, referencePoint, bWidth, objectTemplate, closeEnds, hOffset,
                           terrain, parent);
}

// The four points must run in order round the outline, as the quad is split along the diagonal
// from corner 0 to corner 2. Parts with any other count are skipped, including a ring of five that
// repeats its first point, so the result may be shorter than the input.
std::vector<platform::SceneObject*> DrawBridges(const RecordList& shapeRecords,
                                                const GeoFrame& referencePoint,
                                                const platform::ObjectTemplate& bridgeTemplate,
                                                const TerrainRef& courseTerrain,
                                                platform::SceneObject& parent, float hOffset) {
    std::vector<platform::SceneObject*> made;
    for (const auto& record : shapeRecords) {
        for (const ShapePart& part : record->Parts) {
            if (part.Points.size() != 4) continue;
            auto mesh = std::make_shared<platform::Mesh>();
            for (const ShapePoint& q : part.Points) {
                Vector3 p = Local(q, referencePoint);
                // Each corner takes its own ground height, so the deck tilts with the banks it
                // rests on.
                p.y = HeightAt(courseTerrain, p) + hOffset;
                mesh->Positions.push_back(p);
            }
            mesh->TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            mesh->Triangles = {1, 2, 0, 3, 0, 2};
            platform::SceneObject* object = MakeObject(bridgeTemplate, parent, "Bridge");
            std::vector<platform::Renderer*> renderers;
            object->GetComponentsInChildren(renderers);
            // Only the mesh is replaced; the renderers keep the materials they came with, and the
            // texture spans the deck once unless those tile it.
            for (platform::Renderer* renderer : renderers) renderer->SharedMesh = mesh;
            made.push_back(object);
        }
    }
    return made;
}

}  // namespace golfview::terrain
