// The golfer's view's ground of a hole: the steps a hole build adds to the described ones.
#include "holeview/CourseTerrainLoader.h"

#include "geo/ProjectionHelper.h"
#include "terrain/GolferGround.h"
#include "terrain/LineShapes.h"
#include "terrain/TerrainReads.h"

namespace golfview {

using platform::Vector3;

namespace {

terrain::TerrainRef RefOf(const platform::Terrain* terrain) {
    if (terrain == nullptr || !terrain->Enabled()) return {};
    return {terrain->Data.get(), terrain->Owner().GetTransform().Position()};
}

bool Over(const terrain::TerrainRef& ground, const Vector3& p) {
    const Vector3 lo = ground.Position, hi = ground.Position + ground.Data->Size;
    return lo.x <= p.x && p.x <= hi.x && lo.z <= p.z && p.z <= hi.z;
}

float HeightOver(const terrain::TerrainRef& ground, const Vector3& p) {
    const Vector3 size = ground.Data->Size;
    return ground.Position.y +
           ground.Data->GetInterpolatedHeight((p.x - ground.Position.x) / size.x,
                                              (p.z - ground.Position.z) / size.z);
}

}  // namespace

void CourseTerrainLoader::ShapeGolferGround(platform::Terrain& hole, const HoleShapeInfo& hs,
                                            const GeoFrame& base) {
    const Vector3 corner = hole.Owner().GetTransform().Position();
    terrain::FitToCourseGround(*hole.Data, corner, RefOf(terrain::TerrainOf(CourseTerrain)));
    if (hs.TeeboxShapeRecords)
        terrain::RaiseTeePlates(*hole.Data, corner, *hs.TeeboxShapeRecords, base);
}

void CourseTerrainLoader::PaintGolferGround(platform::Terrain& hole) {
    terrain::PaintFirstCut(*hole.Data);
    terrain::DishBunkers(*hole.Data);
}

void CourseTerrainLoader::EdgeWater(const platform::Terrain& hole, const CourseShapeInfo& shapes) {
    if (!shapes.WaterShapeRecords) return;
    const terrain::TerrainRef holeGround = RefOf(&hole);
    const terrain::TerrainRef courseGround = RefOf(terrain::TerrainOf(CourseTerrain));
    if (holeGround.Data == nullptr) return;
    // A water's edge lies on the hole terrain where it runs over it and on the course terrain
    // beyond, so the water of the hole's neighbours keeps its edge too.
    const terrain::GroundHeight ground = [&](const Vector3& p) {
        if (Over(holeGround, p) || courseGround.Data == nullptr || !Over(courseGround, p))
            return HeightOver(holeGround, p);
        return HeightOver(courseGround, p);
    };
    const GeoFrame& base = shapes.BasePoint;
    const Vector3 lo = holeGround.Position, hi = holeGround.Position + holeGround.Data->Size;
    std::vector<ShapePart> plain, lateral;
    const RecordList& water = *shapes.WaterShapeRecords;
    for (std::size_t i = 0; i < water.size(); ++i) {
        const ShapeFileRecord& record = *water[i];
        // Only the water the hole terrain reaches: the record's box against the terrain's.
        const platform::Vector2 sw =
            ProjectionHelper::ConvertTo(record.XMin - base.x, record.YMin - base.y, base);
        const platform::Vector2 ne =
            ProjectionHelper::ConvertTo(record.XMax - base.x, record.YMax - base.y, base);
        if (ne.x < lo.x || sw.x > hi.x || ne.y < lo.z || sw.y > hi.z) continue;
        std::vector<ShapePart>& parts = shapes.LateralWater.contains(i) ? lateral : plain;
        parts.insert(parts.end(), record.Parts.begin(), record.Parts.end());
    }
    // As wide as a fairway's outline: seen from the tee, a hazard's edge across the hole must
    // show as clearly as the fairway's.
    auto edge = [&](const std::vector<ShapePart>& parts, const platform::ObjectTemplate& look) {
        for (platform::SceneObject* o : terrain::CreateLineShapeOnGround(
                 parts, base, 0.6f, look, true, 0.12f, ground, Owner())) {
            HoleItemRefs.emplace_back(o);
        }
    };
    edge(plain, WaterEdgeTemplate);
    edge(lateral, LateralWaterEdgeTemplate);
}

}  // namespace golfview
