#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace golfview::platform {

// The shader programs of the passes, built from the GLSL files of shaders/, and the sun's depth
// map that the lit ones read.
struct GlPrograms {
    static constexpr int kShadowSize = 2048;

    GLuint mesh = 0, terrain = 0, sky = 0, text = 0, depth = 0;
    GLuint meshTextured = 0;  // meshes whose material has a picture
    // The terrain's program for ground no shadow reaches (no shadow lookup).
    GLuint terrainUnshadowed = 0;
    // The same two for ground of one layer, which reads neither the splat map nor a second
    // layer (shadowed, unshadowed), and for two layers of the first splat plane.
    GLuint terrainSingle[2] = {};
    GLuint terrainPair[2] = {};
    GLuint skyVao = 0;
    GLuint shadowFbo = 0, shadowMap = 0;

    // With a context current. False, with the compiler's or linker's words, when one fails.
    // Counting programs keep the vertex stages and only count the fragments they shade.
    bool Build(std::string& error, bool counting = false);
    void Free();
};

}  // namespace golfview::platform
