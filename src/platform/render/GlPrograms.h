#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <string>

namespace golfview::platform {

// A linked program and where it keeps its uniforms, looked up once after linking. -1 for a
// uniform it lacks (its variant leaves it out, or a counting program's fragment stage), which
// setting ignores.
struct GlProgram {
    GLuint Id = 0;
    GLint ViewProj = -1, Model = -1, LightViewProj = -1, Light = -1, Shadows = -1;
    GLint ShadowClip = -1;
    // The meshes' and the text's.
    GLint Color = -1, Unlit = -1, Receive = -1, Tiling = -1, Outline = -1;
    // The terrain's, and the layer or two of its one- and two-layer variants.
    GLint Tile = -1, Size = -1, Step = -1, LastSample = -1, Columns = -1;
    GLint Layer = -1, LayerTile = -1, LayerB = -1, LayerTileB = -1, Pick = -1, PickB = -1;
};

// The shader programs of the passes, built from the GLSL files of shaders/, and the sun's depth
// map that the lit ones read. Each set is compiled on the first frame that draws with it: a
// software rasterizer keeps a program's compiled stages resident, and a host that shows no
// course (or no sun) needs none of the terrain's, the meshes' or the sun's.
struct GlPrograms {
    static constexpr int kShadowSize = 2048;
    // The texture units the programs' samplers read, set when they are linked.
    static constexpr GLint kSplat0Unit = 0, kSplat1Unit = 1, kLayersUnit = 2, kShadowMapUnit = 3,
                           kTextureUnit = 4, kAtlasUnit = 0;
    // The sets Require builds, as bits.
    enum Set : unsigned {
        kSky = 1u << 0,
        kText = 1u << 1,
        kMeshes = 1u << 2,    // Mesh, MeshTextured
        kTerrains = 1u << 3,  // Terrain and its variants
        kShadows = 1u << 4,   // Depth and the sun's map
        kAll = (1u << 5) - 1
    };

    GlProgram Mesh, Terrain, Sky, Text, Depth;
    GlProgram MeshTextured;  // meshes whose material has a picture
    // The terrain's program for ground no shadow reaches (no shadow lookup).
    GlProgram TerrainUnshadowed;
    // The same two for ground of one layer, which reads neither the splat map nor a second
    // layer (shadowed, unshadowed), and for two layers of the first splat plane.
    GlProgram TerrainSingle[2];
    GlProgram TerrainPair[2];
    GLuint SkyVao = 0;
    GLuint ShadowFbo = 0, ShadowMap = 0;

    // With a context current: what Require builds from then on. Counting programs keep the
    // vertex stages and only count the fragments they shade.
    explicit GlPrograms(bool counting = false) : _counting(counting) {}
    // Builds the sets of `sets` not built yet. False, with the compiler's or linker's words, when
    // one of them failed, now or before (a failed set is not compiled again).
    bool Require(unsigned sets, std::string& error);
    // The sets built (or tried) so far.
    unsigned Built() const { return _built; }
    // The programs linked, and the bytes of the sun's map when it is made.
    int Count() const;
    std::size_t ShadowMapBytes() const {
        return ShadowMap == 0 ? 0 : static_cast<std::size_t>(kShadowSize) * kShadowSize * 2;
    }
    // Frees every set built; the next Require builds them again.
    void Free();

private:
    bool _counting = false;
    unsigned _built = 0, _failed = 0;
    std::string _failure;
};

}  // namespace golfview::platform
