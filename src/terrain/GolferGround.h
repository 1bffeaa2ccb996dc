#pragma once

#include "coursedata/ShapeFile.h"
#include "geo/ProjectionHelper.h"
#include "platform/engine/Terrain.h"
#include "terrain/LineShapes.h"

namespace golfview::terrain {

// The golfer's view's ground: what it adds to a hole terrain shaped and painted as described,
// so that each surface reads at a glance from the tee. None of it runs with the setting off.

// How far the course terrain lies below the hole terrain in the golfer's view, and so how high the
// hole terrain's border stands over it: close enough that no step shows where they meet, enough
// that the depth test never mixes them.
inline constexpr float kGolferCourseDrop = 0.2f;

// How far the golfer's view raises a hole terrain over its measured ground: room under it for the
// bunkers' dish, which a terrain cannot sink below its base (where a course mapped without heights
// lies all over).
inline constexpr float kGolferHoleLift = 0.5f;

// Raises the hole terrain by kGolferHoleLift and lays its border onto the course terrain beyond
// it: over `margin` metres from each edge its heights ease to `kGolferCourseDrop` over the
// course's, so the edge shows neither a step nor a change of shade, and nowhere do they fall lower
// than that, so the course terrain never shows through. Ground the course terrain does not reach
// keeps its raised height.
void FitToCourseGround(platform::TerrainData& hole, const platform::Vector3& holeCorner,
                       const TerrainRef& course, float margin = 24.0f);

// Builds each tee box of `tees` up into a level plate a little above its highest ground, its top
// reaching past the outline (so the outline lies on it) and its sides battered down to the ground.
void RaiseTeePlates(platform::TerrainData& hole, const platform::Vector3& holeCorner,
                    const RecordList& tees, const GeoFrame& referencePoint);

// After the layer paint: the rough within a few metres of a fairway or a green becomes first cut
// (SplatMapIndexFirstCut), and rough or fairway round a bunker a narrow collar of it.
void PaintFirstCut(platform::TerrainData& data);

// Dishes every bunker: the sand falls 0.15 m away from its edge over a metre and a half, so its
// lip catches the light on one side and the shade on the other.
void DishBunkers(platform::TerrainData& data);

}  // namespace golfview::terrain
