/*
 * Compiles and links the GLSL sources into the programs the passes draw with, and makes the depth
 * texture and framebuffer for the sun's shadow map. Build runs each vertex and fragment pair
 * through Link, which calls Compile for both stages; one shared error string gathers failures, and
 * Build judges it once at the end. A counting set swaps fragment stages but goes through the same
 * steps. Free gives everything back and needs the same context current.
 */
#include "platform/render/GlPrograms.h"

#include "ShaderSources.h"

#include <string>
#include <string_view>

namespace golfview::platform {
namespace {

GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        // Overwrites an earlier message, so when both stages fail the fragment stage's log is the
        // one kept.
        error = std::string("shader: ") + log;
    }
    return shader;
}

GLuint Link(const char* vertex, const char* fragment, std::string& error) {
    GLuint program = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only flagged here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // A stage that failed to compile also fails the link, and its own log says more, so it is
    // kept.
    if (!ok && error.empty()) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
    }
    return program;
}

}  // namespace

bool GlPrograms::Build(std::string& error, bool counting) {
    auto fragment = [counting](const char* own) { return counting ? shaders::kCountFrag : own; };
    auto variantOf = [](const char* source, std::string defines) {
        // GLSL wants the version line first, so the defines go in just behind it. The source must
        // begin with exactly these 16 characters, as they are replaced unchecked.
        return std::string(source).replace(0, std::string_view("#version 300 es\n").size(),
                                           "#version 300 es\n" + defines);
    };
    auto variant = [&](std::string defines) {
        return variantOf(shaders::kTerrainFrag, std::move(defines));
    };
    mesh = Link(shaders::kMeshVert, fragment(shaders::kMeshFrag), error);
    // The variant's temporary string lives until the end of the full expression, so the pointer
    // stays valid throughout Link.
    meshTextured =
        Link(shaders::kMeshVert,
             fragment(variantOf(shaders::kMeshFrag, "#define GV_TEXTURED 1\n").c_str()), error);
    terrain = Link(shaders::kTerrainVert, fragment(shaders::kTerrainFrag), error);
    terrainUnshadowed =
        Link(shaders::kTerrainVert, fragment(variant("#define GV_UNSHADOWED 1\n").c_str()), error);
    // Index 0 looks shadows up, index 1 is for unshadowed ground.
    const char* shades[2] = {"", "#define GV_UNSHADOWED 1\n"};
    for (int i = 0; i < 2; ++i) {
        terrainSingle[i] = Link(
            shaders::kTerrainVert,
            fragment(variant(std::string("#define GV_SINGLE 1\n") + shades[i]).c_str()), error);
        terrainPair[i] =
            Link(shaders::kTerrainVert,
                 fragment(variant(std::string("#define GV_PAIR 1\n") + shades[i]).c_str()), error);
    }
    sky = Link(shaders::kSkyVert, fragment(shaders::kSkyFrag), error);
    text = Link(shaders::kMeshVert, fragment(shaders::kTextFrag), error);
    // Not passed through `fragment`: the depth program stays the same in a counting set.
    depth = Link(shaders::kMeshVert, shaders::kDepthFrag, error);
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Lookups return the result of a depth comparison: 1 where the reference is at most the stored
    // depth, otherwise 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    // The framebuffer has depth only, so colour output and reading are switched off.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // `error` must come in empty, or a good build also returns false.
    if (!error.empty()) return false;
    glGenVertexArrays(1, &skyVao);
    return true;
}

// GL ignores zero names, so members never created do no harm. The reset to zeros lets a caller
// test `mesh` to see whether a set is built.
void GlPrograms::Free() {
    for (GLuint program : {mesh, meshTextured, terrain, terrainUnshadowed, terrainSingle[0],
                           terrainSingle[1], terrainPair[0], terrainPair[1], sky, text, depth})
        glDeleteProgram(program);
    glDeleteVertexArrays(1, &skyVao);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowMap);
    *this = {};
}

}  // namespace golfview::platform
