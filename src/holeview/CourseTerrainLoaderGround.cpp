// The golfer's view's ground of a hole: the steps a hole build adds to the described ones.
#include "holeview/CourseTerrainLoader.h"

#include "terrain/GolferGround.h"
#include "terrain/TerrainReads.h"

namespace golfview {

using platform::Vector3;

namespace {

terrain::TerrainRef RefOf(const platform::Terrain* terrain) {
    if (terrain == nullptr || !terrain->Enabled()) return {};
    return {terrain->Data.get(), terrain->Owner().GetTransform().Position()};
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

}  // namespace golfview
