#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Terrain.h"
#include "platform/render/GlPasses.h"
#include "platform/render/ShadowPass.h"
#include "platform/render/TerrainChunks.h"

#include <vector>

namespace golfview::platform::passes {

// The level-of-detail view of a camera drawing into a target of that size, as the engine's
// terrain settings ask.
lod::LodView LodViewOf(const Engine& engine, const Camera& camera, const Matrix4& viewProjection,
                       int height);
// The terrains' chunks at the levels `view` asks for, nearest first. Where terrains overlap, the
// coarser one's chunks that lie wholly under the finer one are left out.
// Chunks no shadow reaches (all of them without a cover) skip the shadow map.
void DrawTerrains(const PassContext& context, const std::vector<Terrain*>& terrains,
                  const lod::LodView& view, const Vector3& light, const ShadowCover* cover);

}  // namespace golfview::platform::passes
