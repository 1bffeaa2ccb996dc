#pragma once

#include <cstddef>

namespace golfview::platform {

class Engine;

// What the loaded scenes keep on this side, in bytes by owner, each shared record counted once:
// what a renderer uploads from (and uploads again for a new context), and what ray casts,
// distances and paints read.
struct SceneMemory {
    std::size_t TerrainHeights = 0;
    std::size_t TerrainSplat = 0;  // as kept: packed into runs, or whole
    std::size_t TerrainLooks = 0;  // the layers' pictures
    std::size_t Meshes = 0;        // drawn and collided with
    std::size_t Pictures = 0;      // the materials'
    std::size_t Total() const {
        return TerrainHeights + TerrainSplat + TerrainLooks + Meshes + Pictures;
    }
};

SceneMemory MeasureSceneMemory(const Engine& engine);

}  // namespace golfview::platform
