#pragma once

#include "platform/base/Math.h"
#include "platform/render/GlPrograms.h"
#include "platform/render/GlResources.h"

#include <vector>

// What the passes of a camera's frame share: sky, the sun's shadow casters, terrains, meshes and
// world text each have a file of their own (SceneView, ShadowPass, TerrainPass, MeshPasses).
namespace golfview::platform::passes {

// What a frame submitted.
struct FrameStats {
    int DrawCalls = 0;
    long long Triangles = 0;
    int TerrainChunks = 0;
    // Fragments shaded per pixel of the view, when the frame was counted.
    double FragmentsPerPixel = 0.0;
};

// What the passes draw with.
struct PassContext {
    const GlPrograms& Programs;
    GlResources& Resources;
    FrameStats& Stats;
    // Counting fragments: every pass blends by addition.
    bool Counting = false;
    // A software rasterizer starts on what is flushed while this thread sets up what follows:
    // each terrain is flushed as it is drawn. (A tiling GPU would store and reload its tiles.)
    bool FlushTerrains = false;
};

// A matrix uniform of the program in use.
void SetMatrix(GLint location, const Matrix4& m);

// Streams one model matrix per instance into the mesh's instance buffer and draws them all.
void DrawInstances(const PassContext& context, const GpuMesh& gpu,
                   const std::vector<Matrix4>& models);

}  // namespace golfview::platform::passes
