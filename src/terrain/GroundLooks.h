#pragma once

#include "platform/engine/Terrain.h"
#include "platform/engine/TextureImage.h"

#include <memory>

// What the course's ground looks like to the renderer: the seven splat layers (indexed as
// SplatMapIndex*) and the line textures of outlines and paths. Made once and shared read-only.
namespace golfview::terrain {

// Grain everywhere, mowing stripes on the short grass, a ripple on water and sand.
std::shared_ptr<const platform::TerrainLayerLooks> CourseLayerLooks();
// The golfer's view: eight layers (the seven and the first cut, SplatMapIndexFirstCut), each
// surface in a look of its own.
std::shared_ptr<const platform::TerrainLayerLooks> GolferLayerLooks();
// The golfer's view's rough as a picture of its own, for ground that is no terrain; it repeats
// every GolferLayerLooks()->Tiles[SplatMapIndexRough] metres.
std::shared_ptr<const platform::TextureImage> GolferRoughTexture();
// A line bright in the middle and soft at its edges, across u: the outlines of the hole.
std::shared_ptr<const platform::TextureImage> BorderTexture();
// A grey grain: the cart paths.
std::shared_ptr<const platform::TextureImage> GravelTexture();

}  // namespace golfview::terrain
