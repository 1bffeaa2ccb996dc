#pragma once

#include <cstddef>

namespace golfview::platform {

// What the renderer holds in the GL, in bytes by owner, as asked for (a driver adds its own
// copies, padding and compiled code), and the programs it compiled.
struct GpuMemory {
    std::size_t TerrainVertices = 0, TerrainSplat = 0, TerrainIndices = 0;
    std::size_t MeshBuffers = 0;  // vertices, indices and the instances' matrices
    std::size_t Pictures = 0;     // with their mip chains
    std::size_t FontAtlases = 0;
    std::size_t PaintTargets = 0;  // framebuffers of cameras that paint into textures
    std::size_t MainView = 0, ShadowMap = 0, CountTarget = 0;
    int Programs = 0;
    std::size_t Total() const {
        return TerrainVertices + TerrainSplat + TerrainIndices + MeshBuffers + Pictures +
               FontAtlases + PaintTargets + MainView + ShadowMap + CountTarget;
    }
};

}  // namespace golfview::platform
