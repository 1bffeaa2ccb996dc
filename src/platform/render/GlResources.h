#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Terrain.h"
#include "platform/engine/TextureImage.h"
#include "platform/render/SdfFont.h"
#include "platform/render/TerrainChunks.h"

#include <GLES3/gl3.h>

#include <map>
#include <memory>

namespace golfview::platform {

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei count = 0;
};

// A terrain's chunks: their vertices one block after another, drawn with the shared indices of
// a chunk's levels.
struct GpuTerrain {
    std::weak_ptr<TerrainData> source;
    unsigned heightsVersion = ~0u, splatVersion = ~0u;
    GLuint vao = 0, vbo = 0, splat0 = 0, splat1 = 0;
    lod::ChunkGrid grid;
    std::vector<std::uint8_t> layers;  // per chunk, as lod::ChunkLayers
};

// A framebuffer with colour and depth renderbuffers.
struct GlTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};
// Makes (or remakes at a new size) a target; a target of that size stays as it is.
void MakeTarget(GlTarget& target, int width, int height);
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

    // Frees what belongs to sources that no longer exist (every course load makes new ones), and
    // the framebuffers of render textures not drawn since the last sweep.
    void Sweep();
    // Frees everything, with the context current.
    void FreeAll();

private:
    struct Picture {
        std::weak_ptr<const TextureImage> source;
        GLuint texture = 0;
    };
    struct Atlas {
        std::weak_ptr<const SdfFont> source;
        GLuint texture = 0;
    };
    struct TextureTarget {
        GlTarget target;
        std::weak_ptr<RenderTexture> source;
        bool used = false;  // since the last sweep
    };
    GLuint White(bool array);
    GLuint ChunkIndexBuffer();

    std::map<const Mesh*, GpuMesh> _meshes;
    std::map<const TerrainData*, GpuTerrain> _terrains;
    std::map<std::pair<const TextureImage*, bool>, Picture> _pictures;
    std::map<const SdfFont*, Atlas> _atlases;
    std::map<const RenderTexture*, TextureTarget> _targets;
    GLuint _white = 0, _whiteArray = 0, _chunkIndices = 0;
};

}  // namespace golfview::platform
