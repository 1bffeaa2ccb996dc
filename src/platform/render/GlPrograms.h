#pragma once

#include <GLES3/gl3.h>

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
// map that the lit ones read.
struct GlPrograms {
    static constexpr int kShadowSize = 2048;
    // The texture units the programs' samplers read, set when they are linked.
    static constexpr GLint kSplat0Unit = 0, kSplat1Unit = 1, kLayersUnit = 2, kShadowMapUnit = 3,
                           kTextureUnit = 4, kAtlasUnit = 0;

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

    // With a context current. False, with the compiler's or linker's words, when one fails.
    // Counting programs keep the vertex stages and only count the fragments they shade.
    bool Build(std::string& error, bool counting = false);
    void Free();
};

}  // namespace golfview::platform
