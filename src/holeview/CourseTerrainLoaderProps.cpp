// The hole's props: trees from the pool, the flag's fly path for the rig, the walls that keep
// the rig over the hole terrain, and the outlines on the painted ground.
#include "camera/MovementController.h"
#include "geo/ProjectionHelper.h"
#include "geo/Utilities.h"
#include "holeview/CourseTerrainLoader.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "scene/CourseSceneDataLoader.h"
#include "terrain/LineShapes.h"
#include "terrain/TerrainReads.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace golfview {

using platform::Vector3;

// ---- Props ------------------------------------------------------------------------------------

void CourseTerrainLoader::FreeUsedTrees() {
    // Trees are switched off and kept for the next hole instead of being destroyed. A reference
    // whose object is gone moves over too; GetTreeInstance discards it when it comes up.
    for (const platform::ObjectRef& tree : _treesUsed) {
        if (platform::SceneObject* o = tree.Get()) o->SetActive(false);
        _treesNotUsed.push_back(tree);
    }
    _treesUsed.clear();
}

// Takes the oldest pooled tree that still exists and instantiates a new one only when the pool
// runs out. A pooled tree comes back inactive and still at its old place, so the caller must
// activate and position it. Returns null when there is no template or instantiation fails.
platform::SceneObject* CourseTerrainLoader::GetTreeInstance() {
    platform::SceneObject* tree = nullptr;
    while (!_treesNotUsed.empty() && tree == nullptr) {
        tree = _treesNotUsed.front().Get();
        _treesNotUsed.erase(_treesNotUsed.begin());
    }
    if (tree == nullptr) {
        if (TreeTemplates.empty()) return nullptr;
        std::size_t k = 0;
        if (TreeTemplates.size() > 1) {
            _treeSeed = _treeSeed * 1103515245u + 12345u;  // uniform enough for picking a model
            // The low bits of this kind of generator repeat after a few steps, so the index comes
            // from the higher ones. A shifted value of 7 with three templates picks index 1.
            k = (_treeSeed >> 16) % TreeTemplates.size();
        }
        tree = platform::Instantiate(TreeTemplates[k], Owner());
        if (tree == nullptr) return nullptr;
    }
    _treesUsed.emplace_back(tree);
    return tree;
}

// Groups the markers under one parent at the smallest x and y of the points. The group is not
// entered in HoleItemRefs here, so ClearHoleItems does not remove it unless the caller records it.
platform::SceneObject* CourseTerrainLoader::PlaceObjectsForPoints(
    const std::vector<ShapePoint>& heightPoints, const GeoFrame& referencePoint) {
    if (heightPoints.empty()) return nullptr;
    double minX = heightPoints.front().x, minY = heightPoints.front().y;
    for (const ShapePoint& p : heightPoints) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    platform::SceneObject& points = Owner().CreateChild("Points");
    const platform::Vector2 c = ProjectionHelper::ConvertTo(
        minX - referencePoint.x, minY - referencePoint.y, referencePoint);
    points.GetTransform().SetLocalPosition({c.x, 0.0f, c.y});
    for (const ShapePoint& p : heightPoints) {
        platform::SceneObject* marker = platform::Instantiate(PointTemplate, points);
        // A failed instantiation ends the loop, but the parent is still returned with the markers
        // placed so far.
        if (marker == nullptr) break;
        // Measured from the same minimum corner as the parent, because the result is a local
        // position; using referencePoint's origin would count the corner's offset twice.
        const platform::Vector2 q =
            ProjectionHelper::ConvertTo(p.x - minX, p.y - minY, referencePoint);
        marker->GetTransform().SetLocalPosition(
            {q.x, ProjectionHelper::UnitScaleFactor * static_cast<float>(p.z), q.y});
        marker->GetTransform().SetLocalScale(Vector3(ProjectionHelper::UnitScaleFactor));
    }
    return &points;
}

void CourseTerrainLoader::PlacePlayerPositionMarker(const Vector3& pos) {
    position::PlacePlayerPositionMarker(*this, Owner(), pos);
}

void CourseTerrainLoader::ClearHoleItems() {
    // Trees go back to the pool, while the objects in HoleItemRefs are destroyed. The label and
    // flag references below are only reset, nothing is destroyed through them.
    FreeUsedTrees();
    for (const platform::ObjectRef& item : HoleItemRefs) {
        if (platform::SceneObject* o = item.Get()) GetEngine().Destroy(*o);
    }
    HoleItemRefs.clear();
    BunkerLabelRefs.clear();
    CarryLabelRefs.clear();
    GreenFrontLabelRef = GreenBackLabelRef = GreenCenterLabelRef = FlagRef = platform::ObjectRef{};
    FrontDistance.reset();
    CenterDistance.reset();
    BackDistance.reset();
}

void CourseTerrainLoader::PlaceHoleProps(const HoleSceneInfo& holeSceneData,
                                         const GeoFrame& referencePoint) {
    // This destroys whatever HoleItemRefs holds, including outlines from OutlineHole and
    // EdgeWater, so those must be made after this call for the same hole.
    ClearHoleItems();

    Vector3 green = GetActiveGreenCenter(holeSceneData, referencePoint);
    // Heights are sampled from HoleTerrain here and for the path and trees below, so the hole's
    // terrain must be in place first.
    green.y = GetTerrainHeight(green, HoleTerrain);
    Vector3 tee = holeSceneData.TeeCenterPoint;
    tee.y = GetTerrainHeight(tee, HoleTerrain);
    CourseSceneDataLoader* sceneLoader = CourseSceneDataLoader::Instance();
    float step = sceneLoader ? sceneLoader->CamPathDistanceStep : 1.0f;
    // Written as a negation so that NaN is caught as well. A zero or negative step would keep the
    // loops below from ever reaching their end.
    if (!(step > 0.0f)) {
        if (!_stepLogged) {
            platform::AppLog().Write(
                fmt::format("CamPathDistanceStep {} is not positive; the fly path uses 1 m", step));
            _stepLogged = true;
        }
        step = 1.0f;
    }
    if (MovementController* rig = MovementController::Instance()) {
        if (holeSceneData.FairWayBounds && !holeSceneData.FairWayBounds->empty() &&
            holeSceneData.FairwayPathPoints && holeSceneData.FairwayPathPoints->size() > 1) {
            std::vector<Vector3> path;
            for (Vector3 p : *holeSceneData.FairwayPathPoints) {
                p.y = GetTerrainHeight(p, HoleTerrain);
                path.push_back(p);
            }
            // Copies, not references: the insertions below shift or reallocate the vector's
            // elements.
            const Vector3 first = path.front();
            const Vector3 last = path.back();
            // Stretches longer than any course (damaged coordinates) are not stepped along.
            auto steppable = [step](float d) {
                // The last test rejects a step too small to change a float of this size, which
                // would stall the loop: 1000 + 0.00001 is still 1000. A zero distance is refused
                // too, as it would be divided by.
                return d > 0.0f && d <= kMaxCourseExtentMetres && d + step != d;
            };
            const float d1 = glm::distance(first, tee);
            if (steppable(d1)) {
                // Walks from the fairway's first point back to the tee, inserting at the front so
                // the path still runs tee to green. With d1 = 25 and step = 10, t is 0, 0.4 and
                // 0.8: the first point is repeated and the tee itself is left out. Heights are
                // interpolated between the two ends, not sampled.
                for (float s = 0.0f; s < d1; s += step) {
                    const float t = s / d1;
                    path.insert(path.begin(), tee * t + first * (1.0f - t));
                }
            }
            const float d2 = glm::distance(last, green);
            if (steppable(d2)) {
                // The same walk towards the green, appended in order, so the path stops up to one
                // step short of the green's centre.
                for (float s = 0.0f; s < d2; s += step) {
                    const float t = s / d2;
                    path.push_back(green * t + last * (1.0f - t));
                }
            }
            // The golfer's view stands behind the tee, on the line of play.
            rig->PlaceAt(path, green, GolferView ? tee : first);
        } else {
            // Without fairway bounds or at least two path points, the flight is a straight line
            // through the midpoint, whose height is the mean of both ends.
            rig->PlaceAt({tee, (tee + green) * 0.5f, green}, green, tee);
        }
        if (GolferView) {
            rig->FrameAfterFlight = [this] { return FrameGreenAfterFlight(); };
            // Must follow PlaceAt, since the framing takes the rig's position as its anchor. The
            // empty player position asks for the view from the tee.
            FrameGolferView(std::nullopt);
        }
    }
    if (holeSceneData.TreePoints) {
        for (const Vector3& p : *holeSceneData.TreePoints) {
            const float h = GetTerrainHeight(p, HoleTerrain);
            platform::SceneObject* tree = GetTreeInstance();
            // No tree can be supplied, so the remaining points are skipped; the side walls are
            // still placed.
            if (tree == nullptr) break;
            tree->SetActive(true);
            // Only x and z come from the point. The tree's origin is set half a scaled unit below
            // the sampled ground.
            tree->GetTransform().SetPosition(
                {p.x, h - 0.5f * ProjectionHelper::UnitScaleFactor, p.z});
            tree->GetTransform().SetLocalScale(Vector3(ProjectionHelper::UnitScaleFactor));
        }
    }
    PlaceSideColliders();
}

// The walls that keep the rig over the hole terrain, 30 m beyond its edges; off when the view
// follows the player.
void CourseTerrainLoader::PlaceSideColliders() {
    platform::Terrain* hole = terrain::TerrainOf(HoleTerrain);
    if (hole == nullptr) return;
    const Vector3 size = hole->Data->Size;
    // Adds 30 m on both sides. For a terrain 400 m wide, x is 460, the centre is 460 * 0.5 - 30 =
    // 200, and the far wall stands at 460 - 30 = 430.
    const float x = size.x + 60.0f, y = size.y + 60.0f, z = size.z + 60.0f;
    struct Wall {
        const platform::ObjectRef* ref;
        Vector3 position, scale;
    };
    // The first two walls run along x at the low and high z edges, the other two along z at the
    // low and high x edges.
    const Wall walls[] = {{&SideCollider1, {x * 0.5f - 30.0f, 0, -30.0f}, {x, y, 2}},
                          {&SideCollider2, {x * 0.5f - 30.0f, 0, z - 30.0f}, {x, y, 2}},
                          {&SideCollider3, {-30.0f, 0, z * 0.5f - 30.0f}, {2, y, z}},
                          {&SideCollider4, {x - 30.0f, 0, z * 0.5f - 30.0f}, {2, y, z}}};
    if (platform::SceneObject* parent = SideCollidersParent.Get()) {
        // The wall positions count from the terrain's corner, so their parent is moved there.
        parent->GetTransform().SetPosition(hole->Owner().GetTransform().Position());
    }
    // Both preferences must be on to switch the walls off; with no Preferences they stay active.
    const bool inactive = Preferences && Preferences->GPSEnabled && Preferences->AutoZoomEnabled;
    for (const Wall& wall : walls) {
        if (platform::SceneObject* o = wall.ref->Get()) {
            o->GetTransform().SetLocalPosition(wall.position);
            o->GetTransform().SetLocalScale(wall.scale);
            o->SetActive(!inactive);
        }
    }
}

// The outlines of the hole's fairways, greens and tee boxes, and of the course's bunkers whose
// first point lies over the hole terrain, laid on the painted ground.
void CourseTerrainLoader::OutlineHole(const platform::Terrain& hole, const HoleShapeInfo& hs,
                                      const CourseShapeInfo& shapes) {
    const GeoFrame& base = shapes.BasePoint;
    const terrain::TerrainRef ground{hole.Data.get(), hole.Owner().GetTransform().Position()};
    auto outline = [&](const auto& parts, float width, float offset) {
        for (platform::SceneObject* o : terrain::CreateLineShape(parts, base, width, BorderTemplate,
                                                                 true, offset, ground, Owner())) {
            // Recorded so that the next ClearHoleItems destroys the outline with the hole's other
            // items.
            HoleItemRefs.emplace_back(o);
        }
    };
    if (hs.FairwayShapeRecords) outline(*hs.FairwayShapeRecords, 0.6f, 0.2f);
    if (hs.GreenShapeRecords) outline(*hs.GreenShapeRecords, 0.3f, 0.1f);
    if (hs.TeeboxShapeRecords) outline(*hs.TeeboxShapeRecords, 0.5f, 0.1f);
    if (!shapes.BunkerShapeRecords) return;
    const Vector3 corner = hole.Owner().GetTransform().Position();
    const Vector3 size = hole.Data->Size;
    std::vector<ShapePart> parts;
    for (const auto& bunker : *shapes.BunkerShapeRecords) {
        for (const ShapePart& part : bunker->Parts) {
            // An empty part has no first point to test, and front() on it would be undefined.
            if (part.Points.empty()) continue;
            const platform::Vector2 en = ProjectionHelper::ConvertTo(
                part.Points.front().x - base.x, part.Points.front().y - base.y, base);
            // The converted point's y is compared with the terrain's z. Both edges count as
            // inside: with corner.x = 100 and size.x = 400, a point at 500 is kept and one at 501
            // is not.
            if (corner.x <= en.x && en.x <= corner.x + size.x && corner.z <= en.y &&
                en.y <= corner.z + size.z) {
                parts.push_back(part);
            }
        }
    }
    outline(parts, 0.5f, 0.15f);
}

}  // namespace golfview
