#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Terrain.h"
#include "platform/engine/TextureImage.h"
#include "platform/render/GpuMemory.h"
#include "platform/render/SdfFont.h"
#include "platform/render/TerrainChunks.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <map>
#include <memory>

namespace golfview::platform {

struct GpuMesh {
    std::weak_ptr<const Mesh> Source;
    GLuint Vao = 0, Vbo = 0, Ibo = 0, Instances = 0;
    GLsizei Count = 0;
};

// A terrain's chunks: their vertices one block after another. The chunks a frame draws are drawn a
// few at once: their levels' indices, each offset to its chunk's block, one run after another in
// one index buffer, kept while the same chunks are drawn the same way (DrawKey).
struct GpuTerrain {
    std::weak_ptr<TerrainData> Source;
    unsigned HeightsVersion = ~0u, SplatVersion = ~0u;
    GLuint Vao = 0, Vbo = 0, Splat0 = 0, Splat1 = 0, Indices = 0;
    std::vector<std::uint32_t> DrawKey;
    lod::ChunkGrid Grid;
    std::vector<std::uint8_t> Layers;  // per chunk, as lod::ChunkLayers
    int SplatSide = 0;                 // texels a side of each splat plane
};

// A framebuffer with colour and depth renderbuffers.
struct GlTarget {
    GLuint Fbo = 0, Color = 0, Depth = 0;
    int Width = 0, Height = 0;
};
// Makes (or remakes at a new size) a target; a target of that size stays as it is.
void MakeTarget(GlTarget& target, int width, int height);
// Its colour and depth: four bytes a pixel each.
std::size_t TargetBytes(const GlTarget& target);
void FreeTarget(GlTarget& target);

// What the GPU holds for the scene's meshes, terrains, pictures, fonts and render textures,
// uploaded on first use (again when a terrain changes) and freed once their source is gone.
// Uploads go through texture unit 0, so they never replace what a draw bound on another unit.
class GlResources {
public:
    GlResources() = default;
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh);
    GpuTerrain& Upload(const std::shared_ptr<TerrainData>& data);
    // A 2D texture, or a 2D array for an image of several layers. Null gives a white one.
    GLuint Texture(const std::shared_ptr<const TextureImage>& image, bool array);
    GLuint FontAtlas(const std::shared_ptr<const SdfFont>& font);
    // The framebuffer a camera's render texture is drawn into, at the texture's size.
    GlTarget& TargetFor(const std::shared_ptr<RenderTexture>& texture);
    int TargetCount() const { return static_cast<int>(_targets.size()); }
    // Adds what it holds to `memory`, with the context current.
    void AddMemory(GpuMemory& memory) const;

    // Frees what belongs to sources that no longer exist (a rebuilt scene makes new ones), and
    // the framebuffers of render textures not drawn since the last sweep.
    void Sweep();
    // Frees the framebuffers of render textures that none of `painting` draws into, before a
    // frame draws: a load's first frame of its hole would otherwise hold the layer camera's
    // beside the hole's uploads.
    void FreeTargetsBut(const std::vector<const RenderTexture*>& painting);
    // Frees everything, with the context current.
    void FreeAll();

private:
    struct Picture {
        std::weak_ptr<const TextureImage> Source;
        GLuint Texture = 0;
        std::size_t Bytes = 0;
    };
    struct Atlas {
        std::weak_ptr<const SdfFont> Source;
        GLuint Texture = 0;
        std::size_t Bytes = 0;
    };
    struct TextureTarget {
        GlTarget Target;
        std::weak_ptr<RenderTexture> Source;
        bool Used = false;  // since the last sweep
    };
    GLuint White(bool array);

    std::map<const Mesh*, GpuMesh> _meshes;
    std::map<const TerrainData*, GpuTerrain> _terrains;
    std::map<std::pair<const TextureImage*, bool>, Picture> _pictures;
    std::map<const SdfFont*, Atlas> _atlases;
    std::map<const RenderTexture*, TextureTarget> _targets;
    GLuint _white = 0, _whiteArray = 0;
    // Since the last sweep a terrain was uploaded; freed memory waits for the next sweep.
    bool _terrainUploaded = false, _trimDue = false, _trimDeferred = false;
};

}  // namespace golfview::platform
