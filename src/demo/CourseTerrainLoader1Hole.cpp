// The pieces of the course viewer's hole build: the layer meshes and their borders, the flag,
// the distance labels, the course's water, bridges and paths, the trees and the fly path.
#include "demo/CourseTerrainLoader1.h"

#include "coursedata/CourseShapeInfo.h"
#include "geo/ProjectionHelper.h"
#include "holeview/CourseTerrainLoader.h"
#include "platform/engine/Terrain.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"
#include "terrain/LineShapes.h"
#include "terrain/TerrainHeightMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace golfview {

using platform::Vector2;
using platform::Vector3;
namespace layers = CourseShapeName;

namespace {

constexpr int kLayer1 = CourseSceneDataLoader::kLayerIndex;  // hole layers, painted by set 1
constexpr int kLayer2 = 10;                                  // course layers, painted by set 2

// The layer is set on the object and then on its whole subtree, so renderers held by children of a
// path line end up on the same layer as the line.
void SetLayerRecursively(platform::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (const auto& child : object.Children()) SetLayerRecursively(*child, layer);
}

// The distance BorderRing moves a vertex. Teeboxes have no case of their own and take the final
// 1.0.
float BorderWidth(std::string_view layer) {
    if (layer == layers::Fairway) return 1.5f;
    if (layer == layers::Bunker) return 0.75f;
    return 1.0f;
}

// Shape x and y become scene x and z. The base is subtracted first, so ConvertTo receives an
// offset and not an absolute coordinate. The height stays 0, and callers that need one sample
// TerrainHeight themselves.
Vector3 GroundPoint(const ShapePoint& p, const GeoFrame& base) {
    const Vector2 en = ProjectionHelper::ConvertTo(p.x - base.x, p.y - base.y, base);
    return {en.x, 0.0f, en.y};
}

// Fixes the unit to metres, which is also the unit MakeLabel formats. Callers give p the tee's own
// y, so a difference in height cannot enter the result.
float MetresFromTee(const Vector3& tee, const Vector3& p, const GeoFrame& base) {
    return ProjectionHelper::DistanceBetweenPoints(tee, p, base, DistanceUnitType::Meter);
}

}  // namespace

// ---- Geometry ---------------------------------------------------------------------------------

std::vector<Vector2> CourseTerrainLoader1::BorderRing(const std::vector<Vector2>& points,
                                                      float width) {
    // Each vertex is pushed sideways from the edge that arrives at it, to the left of the
    // direction of travel, so a clockwise outline grows and a counter-clockwise one shrinks. For
    // an edge from (0, 0) to (10, 0) the cross product is (0, 0, 10) and n is (0, 0, 1), so width
    // 1.5 moves the vertex to (10, 1.5). The ring keeps the count and order of the input.
    std::vector<Vector2> ring;
    ring.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The first vertex uses the last one as its predecessor, which treats the outline as
        // closed.
        const Vector2 prev = points[i == 0 ? points.size() - 1 : i - 1];
        const Vector3 d(points[i].x - prev.x, 0.0f, points[i].y - prev.y);
        const Vector3 side = glm::cross(d, Vector3(0.0f, 1.0f, 0.0f));
        const float length = glm::length(side);
        // Two equal neighbours give a zero-length edge. The zero normal then leaves the vertex
        // where it is, where a division would spread NaN into the mesh.
        const Vector3 n = length > 0.0f ? side / length : Vector3(0.0f);
        ring.push_back({points[i].x + width * n.x, points[i].y + width * n.z});
    }
    return ring;
}

// The front is the outline vertex nearest to the last path point, measured on the ground plane.
// The back is picked by angle as seen from that front. With the front at (0, 0) and the centre at
// (0, 10) in x and z, the point (1, 20) has a signed angle of about 2.9 degrees and beats (5, 15)
// at about 18.4, while (-1, 20) comes out negative and is passed over.
std::pair<Vector3, Vector3> CourseTerrainLoader1::GreenFrontBack(
    const std::vector<Vector3>& outline, const Vector3& lastPathPoint, const Vector3& greenCenter) {
    // A missing outline still yields a usable pair, so LabelGreen has two positions to label.
    if (outline.empty()) return {greenCenter, greenCenter};
    Vector3 front = outline.front();
    float best = std::numeric_limits<float>::infinity();
    for (const Vector3& p : outline) {
        const float d = glm::length(Vector2(p.x - lastPathPoint.x, p.z - lastPathPoint.z));
        if (d < best) best = d, front = p;
    }
    // The back point: the smallest positive signed angle (about up) from the way to the centre.
    const Vector2 toCenter(greenCenter.x - front.x, greenCenter.z - front.z);
    // If no vertex has a positive angle, the back stays equal to the front.
    Vector3 back = front;
    float smallest = std::numeric_limits<float>::infinity();
    for (const Vector3& p : outline) {
        const Vector2 toPoint(p.x - front.x, p.z - front.z);
        // The front vertex itself, or a repeat of it, has no direction to measure. A centre that
        // coincides with the front rules out every vertex.
        if (glm::length(toPoint) <= 0.0f || glm::length(toCenter) <= 0.0f) continue;
        // Signed angle from the centre direction to the point direction, clockwise seen from above.
        const float angle = glm::degrees(std::atan2(toCenter.x * toPoint.y - toCenter.y * toPoint.x,
                                                    glm::dot(toCenter, toPoint)));
        const float signedAngle = -angle;
        if (signedAngle > 0.0f && signedAngle < smallest) smallest = signedAngle, back = p;
    }
    return {front, back};
}

// Gives each part with an area its own border mesh under the parent. It relies on the
// CourseSceneDataLoader instance and adds nothing when there is none.
void CourseTerrainLoader1::MakeBorders(const RecordList& records, std::string_view layer,
                                       const GeoFrame& base, platform::SceneObject& parent) {
    CourseSceneDataLoader* meshes = CourseSceneDataLoader::Instance();
    if (meshes == nullptr) return;
    const float width = BorderWidth(layer);
    // Two units under the layer's own height offset, which leaves room for the shape to lie above
    // its border where they overlap.
    const float height = CourseSceneDataLoader::GetHeightOffsetForLayer(layer) - 2.0f;
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (std::size_t q = 0; q < records[r]->Parts.size(); ++q) {
            const ShapePart& part = records[r]->Parts[q];
            // Fewer than three points enclose no area to mesh.
            if (part.Points.size() < 3) continue;
            std::vector<Vector2> points;
            for (const ShapePoint& p : part.Points) {
                points.push_back(ProjectionHelper::ConvertTo(p.x - base.x, p.y - base.y, base));
            }
            // Record and part numbers count from one in the name, so r = 0 and q = 1 give
            // "Record_1_Part2_Border".
            platform::SceneObject& holder =
                parent.CreateChild(fmt::format("Record_{0}_Part{1}_Border", r + 1, q + 1));
            holder.GetTransform().SetLocalPosition({0.0f, height, 0.0f});
            holder.SetLayer(parent.Layer());
            const std::vector<Vector2> ring = BorderRing(points, width);
            // The vertex heights are all zero because the holder's local position already carries
            // the height.
            meshes->MakeMesh(ring, std::vector<float>(ring.size(), 0.0f),
                             std::string(layer) + "_Border", holder);
            std::vector<platform::Renderer*> renderers;
            // The search covers the holder and its children, so the material is replaced wherever
            // MakeMesh put its renderer.
            holder.GetComponentsInChildren(renderers);
            for (platform::Renderer* renderer : renderers) {
                renderer->SharedMaterial = BorderMat;
                renderer->CastShadows = false;
                renderer->ReceiveShadows = false;
            }
        }
    }
}

// The distance must be in metres, since the text is formatted as such. The y of the given position
// is ignored in favour of the terrain height. When the template yields no object, the result is
// null and neither list grows.
platform::SceneObject* CourseTerrainLoader1::MakeLabel(const Vector3& at, float distance) {
    platform::SceneObject* object = platform::Instantiate(DistanceTemplate, Owner());
    if (object == nullptr) return nullptr;
    object->GetTransform().SetPosition({at.x, TerrainHeight(at), at.z});
    if (auto* label = object->GetComponent<SceneLabel>()) {
        label->SetText(CourseTerrainLoader::DistanceText(distance, DistanceUnitType::Meter));
    }
    // The same object goes into two lists: _holeItems, which also holds the flag and the trees,
    // and _labels, which LabelTexts reads and LabelGreen reorders.
    _holeItems.emplace_back(object);
    _labels.emplace_back(object);
    return object;
}

// References whose object is gone, or which carry no SceneLabel, are skipped, so the result can be
// shorter than _labels. The order is that of _labels.
std::vector<std::string> CourseTerrainLoader1::LabelTexts() const {
    std::vector<std::string> texts;
    for (const platform::ObjectRef& ref : _labels) {
        platform::SceneObject* o = ref.Get();
        const SceneLabel* label = o ? o->GetComponent<SceneLabel>() : nullptr;
        if (label != nullptr) texts.push_back(label->Text());
    }
    return texts;
}

// ---- The hole ---------------------------------------------------------------------------------

platform::SceneObject& CourseTerrainLoader1::MakeHoleLayers(CourseSceneDataLoader& meshes,
                                                            const RecordList& fairway,
                                                            const RecordList& green,
                                                            const GeoFrame& base,
                                                            HoleBoxes& boxes) {
    // The boxes of the fairway, the tees and the green are kept, because FarthestTee and
    // PlanFlight work from such boxes. Those of the bunkers and the sand are dropped. Green and
    // sand get no border.
    platform::SceneObject& rt1 = Owner().CreateChild("RT1Parent");
    rt1.SetLayer(kLayer1);
    boxes.Fairway =
        meshes.CreateMeshForParts(fairway, std::string(layers::Fairway), base, kLayer1, rt1);
    MakeBorders(fairway, layers::Fairway, base, rt1);
    const RecordList bunkers = HoleRecords(layers::Bunker);
    meshes.CreateMeshForParts(bunkers, std::string(layers::Bunker), base, kLayer1, rt1);
    MakeBorders(bunkers, layers::Bunker, base, rt1);
    const RecordList teeboxes = HoleRecords(layers::Teebox);
    boxes.Tee =
        meshes.CreateMeshForParts(teeboxes, std::string(layers::Teebox), base, kLayer1, rt1);
    MakeBorders(teeboxes, layers::Teebox, base, rt1);
    boxes.Green = meshes.CreateMeshForParts(green, std::string(layers::Green), base, kLayer1, rt1);
    if (const RecordList sand = HoleRecords(layers::Sand); !sand.empty()) {
        meshes.CreateMeshForParts(sand, std::string(layers::Sand), base, kLayer1, rt1);
    }
    return rt1;
}

// The pin's position may sit directly in the record or in its first part. The record's own points
// win when there are any, and a pin with neither gets no flag.
void CourseTerrainLoader1::PlaceFlag(const ShapeFileRecord& pin, const GeoFrame& base) {
    const std::vector<ShapePoint>& pinPoints =
        pin.Points.empty() && !pin.Parts.empty() ? pin.Parts.front().Points : pin.Points;
    if (pinPoints.empty()) return;
    if (platform::SceneObject* flag = platform::Instantiate(FlagTemplate, Owner())) {
        const Vector3 at = GroundPoint(pinPoints.front(), base);
        // The flag is sunk by half the scale factor: at a factor of 4 its origin lies 2 units
        // below the sampled ground.
        flag->GetTransform().SetPosition({at.x, TerrainHeight(at) - 0.5f * _scaleFactor, at.z});
        flag->GetTransform().SetLocalScale(Vector3(_scaleFactor));
        _holeItems.emplace_back(flag);
    }
}

// With no tee box the green's centre stands in for the tee, and a single box is taken as it is.
// From two upwards, the centre farthest from the green wins, and the earlier box keeps a tie.
Vector3 CourseTerrainLoader1::FarthestTee(const BoxList& teeBoxes,
                                          const Vector3& greenCenter) const {
    Vector3 tee = teeBoxes.empty() ? greenCenter : teeBoxes.front().Center;
    if (teeBoxes.size() >= 2) {
        // Starting below zero lets the first box win even if it lies exactly on the green's
        // centre.
        float farthest = -1.0f;
        for (const Box& box : teeBoxes) {
            const float d = glm::distance(box.Center, greenCenter);
            if (d > farthest) farthest = d, tee = box.Center;
        }
    }
    // The box centre's own height is replaced, so the tee stands on the terrain.
    tee.y = TerrainHeight(tee);
    return tee;
}

// One label per bunker part, placed at the outline point nearest to the tee on the ground plane.
void CourseTerrainLoader1::LabelBunkers(const Vector3& tee, const GeoFrame& base) {
    for (const RecordPtr& record : HoleRecords(layers::Bunker)) {
        for (const ShapePart& part : record->Parts) {
            // Stays empty for a part without points, which then gets no label.
            std::optional<Vector3> nearest;
            float best = std::numeric_limits<float>::infinity();
            for (const ShapePoint& p : part.Points) {
                const Vector3 at = GroundPoint(p, base);
                const float d = glm::length(Vector2(at.x - tee.x, at.z - tee.z));
                if (d < best) best = d, nearest = at;
            }
            if (nearest) {
                MakeLabel(*nearest, MetresFromTee(tee, {nearest->x, tee.y, nearest->z}, base));
            }
        }
    }
}

// Takes the records of the whole course, unlike MakeHoleLayers, which works from the hole's own.
platform::SceneObject& CourseTerrainLoader1::MakeCourseLayers(CourseSceneDataLoader& meshes,
                                                              platform::Terrain& hole,
                                                              const GeoFrame& base) {
    platform::SceneObject& rt2 = Owner().CreateChild("RT2Parent");
    rt2.SetLayer(kLayer2);
    meshes.CreateMeshForParts(AllRecords(layers::Water), std::string(layers::Water), base, kLayer2,
                              rt2);
    meshes.CreateMeshForParts(AllRecords(layers::Bridge), std::string(layers::Bridge), base,
                              kLayer2, rt2);
    std::vector<ShapePart> paths;
    for (const RecordPtr& record : AllRecords(layers::Path)) {
        for (const ShapePart& part : record->Parts) {
            if (part.Points.size() >= 3) paths.push_back(part);
        }
    }
    // The terrain's data goes along with its scene position, so that the line builder can relate
    // scene points to it.
    const terrain::TerrainRef ground{hole.Data.get(), hole.Owner().GetTransform().Position()};
    for (platform::SceneObject* line :
         terrain::CreateLineShape(paths, base, 2.0f, PathTemplate, false, 0.2f, ground, rt2)) {
        // CreateLineShape is not told the layer number, so the finished lines are moved to it
        // here, children included.
        SetLayerRecursively(*line, kLayer2);
    }
    return rt2;
}

void CourseTerrainLoader1::PlaceTrees(const GeoFrame& base) {
    // Seeding with the hole number makes a rebuild of the same hole pick the same models, as long
    // as the records and the templates are unchanged.
    std::mt19937 random(static_cast<std::uint32_t>(_holeNumber));
    const RecordList trees =
        RenderAllHoles ? AllRecords(layers::TreePoints) : HoleRecords(layers::TreePoints);
    for (const RecordPtr& record : trees) {
        for (const ShapePoint& p : record->Points) {
            // Also protects the modulo below from a zero divisor.
            if (TreeTemplates.empty()) break;
            const auto& model = TreeTemplates[random() % TreeTemplates.size()];
            if (platform::SceneObject* tree = platform::Instantiate(model, Owner())) {
                // The tree stands 0.1 above the sampled ground. Its model was drawn before this,
                // so a failed instantiation does not shift the choice for later trees.
                const Vector3 at = GroundPoint(p, base);
                tree->GetTransform().SetPosition({at.x, TerrainHeight(at) + 0.1f, at.z});
                _holeItems.emplace_back(tree);
            }
        }
    }
}

CourseTerrainLoader1::HoleFlight CourseTerrainLoader1::PlanFlight(const Vector3& tee,
                                                                  const Vector3& greenCenter,
                                                                  const RecordList& fairway,
                                                                  const HoleBoxes& boxes,
                                                                  const GeoFrame& base) const {
    // The fairway's midpoints 20 m apart on the terrain, run out to tee and green.
    const std::optional<Box> greenBox =
        boxes.Green.empty() ? std::nullopt : std::optional<Box>(boxes.Green.front());
    auto midpoints = fairwaypath::Midpoints(tee, fairway, base, boxes.Fairway);
    // A stable sort keeps midpoints at equal distance in the order Midpoints returned them.
    std::stable_sort(
        midpoints.begin(), midpoints.end(),
        [](const PointDistance& a, const PointDistance& b) { return a.Distance < b.Distance; });
    PointList path = fairwaypath::ResamplePath(fairwaypath::ChoosePathPoints(midpoints, greenBox),
                                               _camPathDistanceStep);
    // Heights are sampled after the resampling, because it can create points that were not among
    // the midpoints.
    for (Vector3& p : path) p.y = TerrainHeight(p);
    // Without a path, the start falls back to the centre of the first fairway box, then to the
    // tee. Start and end are copies taken before the path grows below, so they still mark the ends
    // of the fairway stretch afterwards.
    const Vector3 start =
        path.empty() ? (boxes.Fairway.empty() ? tee : boxes.Fairway.front().Center) : path.front();
    const Vector3 end = path.empty() ? start : path.back();
    const float step = _camPathDistanceStep;
    const float toTee = glm::distance(start, tee);
    // Points are inserted at the front, so the one nearest the tee ends up first. With 50 to the
    // tee and a step of 20, s takes 0, 20 and 40, giving points 0, 40 and 80 percent of the way;
    // the tee itself is not reached. The step must be positive or the loop would not end. Heights
    // here are interpolated between both ends, not sampled.
    for (float s = 0.0f; s <= toTee; s += step) {
        path.insert(path.begin(), start + (tee - start) * (toTee > 0.0f ? s / toTee : 0.0f));
    }
    const float toGreen = glm::distance(end, greenCenter);
    // The same run towards the green, appended in travel order. At zero distance the loop still
    // runs once, and the inner test avoids 0 / 0.
    for (float s = 0.0f; s <= toGreen; s += step) {
        path.push_back(end + (greenCenter - end) * (toGreen > 0.0f ? s / toGreen : 0.0f));
    }
    return {std::move(path), start, end};
}

void CourseTerrainLoader1::LabelGreen(const ShapeFileRecord& green, const Vector3& lastPathPoint,
                                      const Vector3& greenCenter, const Vector3& tee,
                                      const GeoFrame& base) {
    // On the first part of the green's outline.
    std::vector<Vector3> outline;
    // A green without parts leaves the outline empty, and both labels then go to the green's
    // centre.
    if (!green.Parts.empty()) {
        for (const ShapePoint& p : green.Parts.front().Points)
            outline.push_back(GroundPoint(p, base));
    }
    const auto [front, back] = GreenFrontBack(outline, lastPathPoint, greenCenter);
    MakeLabel(front, MetresFromTee(tee, {front.x, tee.y, front.z}, base));
    MakeLabel(back, MetresFromTee(tee, {back.x, tee.y, back.z}, base));
    // Front and back first, then the bunkers, as LabelTexts promises.
    std::rotate(_labels.begin(), _labels.end() - 2, _labels.end());
}

}  // namespace golfview
