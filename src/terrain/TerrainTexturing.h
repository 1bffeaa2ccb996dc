#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Terrain.h"
#include "scene/CourseSceneInfo.h"

namespace golfview::terrain {

inline constexpr int SplatMapIndexRough = 0;
inline constexpr int SplatMapIndexFairway = 1;
inline constexpr int SplatMapIndexGreen = 2;
inline constexpr int SplatMapIndexBunker = 3;
inline constexpr int SplatMapIndexWater = 4;
inline constexpr int SplatMapIndexTeebox = 5;
inline constexpr int SplatMapIndexSand = 6;
// The golfer's view only: the band of semi-rough around fairways and greens.
inline constexpr int SplatMapIndexFirstCut = 7;

// Every texel to the base layer (rough, or sand in desert mode).
void ApplyTerrainBaseTexture(platform::TerrainData& terrainData, bool isDesert);

// Decodes the layer camera's picture (RGBA8, rows from the bottom, north up) into the splat
// map by colour: white sand, cyan teebox, magenta water, blue bunker, green green, red fairway;
// black leaves a texel as it was. A missing picture changes nothing.
void ApplyTerrainTexture(platform::TerrainData& terrainData,
                         const platform::RenderTexture* layerTexture, int textureIndex,
                         bool isDesert);

// Places the layer camera above the terrain's centre, lets it render for one frame, then decodes
// its picture into the terrain's splat map and disables it again.
platform::Routine ApplyTextureForLayer(platform::Terrain& terrain, TerrainLayerInfo& data,
                                       int index, bool isDesert);

// Lowers the terrain 0.1 m wherever the bunker weight exceeds 0.99.
void SetTerrainBunkerHeight(platform::TerrainData& terrainData, int bunkerSplatIndex);

// Paints its terrain by height and steepness once, when it starts.
class AssignSplatMap : public platform::Component {
public:
    platform::ObjectRef terrain;

protected:
    void Start() override;
};

void PaintByHeightAndSteepness(platform::TerrainData& data);

}  // namespace golfview::terrain
