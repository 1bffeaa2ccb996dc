/*
 * Builds the renderer's shader programs in sets, on demand, together with the sky's vertex array
 * and the shadow map's texture and framebuffer. Require works out which requested sets are
 * missing, links their programs and records each outcome in bit masks, so later calls return at
 * once. The counting mode swaps the fragment shaders when a set is built, so it has to be settled
 * before the first Require. Building and Free both issue GL calls and need the context current.
 */
#include "platform/render/GlPrograms.h"

#include "ShaderSources.h"
#include "platform/engine/Terrain.h"

#include <string>
#include <string_view>

namespace golfview::platform {
namespace {

// Returns the shader even when it did not compile; the caller learns of it from `error`, or from
// the link that then fails. The driver's log is cut to the buffer's 1023 characters.
GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
    }
    return shader;
}

// One table serves every program: a uniform that a program lacks gets location -1, which glUniform
// calls silently ignore.
constexpr struct {
    GLint GlProgram::*Location;
    const char* Name;
} kUniforms[] = {
    {&GlProgram::ViewProj, "uViewProj"},
    {&GlProgram::Model, "uModel"},
    {&GlProgram::LightViewProj, "uLightViewProj"},
    {&GlProgram::Light, "uLight"},
    {&GlProgram::Shadows, "uShadows"},
    {&GlProgram::ShadowClip, "uShadowClip"},
    {&GlProgram::Color, "uColor"},
    {&GlProgram::Unlit, "uUnlit"},
    {&GlProgram::Receive, "uReceive"},
    {&GlProgram::Tiling, "uTiling"},
    {&GlProgram::Outline, "uOutline"},
    {&GlProgram::Tile, "uTile"},
    {&GlProgram::Size, "uSize"},
    {&GlProgram::Step, "uStep"},
    {&GlProgram::LastSample, "uLastSample"},
    {&GlProgram::Columns, "uColumns"},
    {&GlProgram::Layer, "uLayer"},
    {&GlProgram::LayerTile, "uLayerTile"},
    {&GlProgram::LayerB, "uLayerB"},
    {&GlProgram::LayerTileB, "uLayerTileB"},
    {&GlProgram::Pick, "uPick"},
    {&GlProgram::PickB, "uPickB"},
};

// Samplers read the same unit in every frame: set once.
constexpr struct {
    const char* Name;
    GLint Unit;
} kSamplers[] = {
    {"uSplat0", GlPrograms::kSplat0Unit},   {"uSplat1", GlPrograms::kSplat1Unit},
    {"uLayers", GlPrograms::kLayersUnit},   {"uShadowMap", GlPrograms::kShadowMapUnit},
    {"uTexture", GlPrograms::kTextureUnit}, {"uAtlas", GlPrograms::kAtlasUnit},
};

// Linked, with its uniforms' locations and its samplers' units when it links.
GlProgram Link(const char* vertex, const char* fragment, std::string& error) {
    // The Id is set before linking, so a program that fails to link still carries one, and Free
    // can delete it.
    GlProgram program;
    program.Id = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    glAttachShader(program.Id, vs);
    glAttachShader(program.Id, fs);
    glLinkProgram(program.Id);
    // Only flags the shaders: GL keeps them while they are attached, and they go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program.Id, GL_LINK_STATUS, &ok);
    if (!ok) {
        // An earlier message is kept, since a shader that did not compile makes the link fail as
        // well and its own log names the cause.
        if (error.empty()) {
            char log[1024] = {};
            glGetProgramInfoLog(program.Id, sizeof log, nullptr, log);
            error = std::string("program: ") + log;
        }
        return program;
    }
    for (const auto& [location, name] : kUniforms)
        program.*location = glGetUniformLocation(program.Id, name);
    // glUniform1i writes to the program in use, so this one is bound for it. No program is bound
    // afterwards: callers select theirs after Require.
    glUseProgram(program.Id);
    for (const auto& [name, unit] : kSamplers)
        glUniform1i(glGetUniformLocation(program.Id, name), unit);
    glUseProgram(0);
    return program;
}

}  // namespace

bool GlPrograms::Require(unsigned sets, std::string& error) {
    // One failed set among those asked for refuses the whole request before anything is built,
    // with the first failure ever recorded.
    if ((sets & _failed) != 0) {
        error = _failure;
        return false;
    }
    // Bits outside kAll are dropped. With sets 0b011 and _built 0b001, both bits within kAll,
    // 0b010 is left to build.
    const unsigned missing = sets & kAll & ~_built;
    if (missing == 0) return true;
    auto fragment = [this](const char* own) { return _counting ? shaders::kCountFrag : own; };
    // GLSL wants #version ahead of everything else, so the defines go in just after it. The first
    // 16 characters are replaced unchecked: each source must begin with exactly that line.
    auto variantOf = [](const char* source, std::string defines) {
        return std::string(source).replace(0, std::string_view("#version 300 es\n").size(),
                                           "#version 300 es\n" + defines);
    };
    // The terrain's ground layers, as the engine counts them.
    const std::string layers = "#define GV_TERRAIN_LAYERS " + std::to_string(kTerrainLayers) + "\n";
    auto variant = [&](const std::string& defines) {
        return variantOf(shaders::kTerrainFrag, layers + defines);
    };
    std::string failed;
    // A set counts as built only when all of its programs linked; one that failed is not
    // compiled again (a frame would spend a compile on it every time).
    auto done = [&](Set set) {
        // Set on failure too, which keeps the set out of `missing`; `_failed`, tested first in
        // Require, is what refuses it.
        _built |= set;
        if (failed.empty()) return;
        _failed |= set;
        if (_failure.empty()) _failure = failed;
        if (error.empty()) error = failed;
        failed.clear();
    };
    if (missing & kMeshes) {
        Mesh = Link(shaders::kMeshVert, fragment(shaders::kMeshFrag), failed);
        MeshTextured = Link(
            shaders::kMeshVert,
            fragment(variantOf(shaders::kMeshFrag, "#define GV_TEXTURED 1\n").c_str()), failed);
        done(kMeshes);
    }
    if (missing & kTerrains) {
        // The variant's text is a temporary that lives until Link returns; glShaderSource has
        // copied it by then.
        Terrain = Link(shaders::kTerrainVert, fragment(variant("").c_str()), failed);
        TerrainUnshadowed = Link(shaders::kTerrainVert,
                                 fragment(variant("#define GV_UNSHADOWED 1\n").c_str()), failed);
        const char* shades[2] = {"", "#define GV_UNSHADOWED 1\n"};
        // Index 0 is the shadowed variant, 1 the unshadowed one, in both arrays.
        for (int i = 0; i < 2; ++i) {
            TerrainSingle[i] =
                Link(shaders::kTerrainVert,
                     fragment(variant(std::string("#define GV_SINGLE 1\n") + shades[i]).c_str()),
                     failed);
            TerrainPair[i] = Link(
                shaders::kTerrainVert,
                fragment(variant(std::string("#define GV_PAIR 1\n") + shades[i]).c_str()), failed);
        }
        done(kTerrains);
    }
    if (missing & kSky) {
        Sky = Link(shaders::kSkyVert, fragment(shaders::kSkyFrag), failed);
        if (failed.empty()) glGenVertexArrays(1, &SkyVao);
        done(kSky);
    }
    if (missing & kText) {
        Text = Link(shaders::kMeshVert, fragment(shaders::kTextFrag), failed);
        done(kText);
    }
    if (missing & kShadows) {
        // Bypasses `fragment`, so the depth program keeps its own shader while counting.
        Depth = Link(shaders::kMeshVert, shaders::kDepthFrag, failed);
        if (failed.empty()) {
            // Built within a frame: the frame's target stays bound, uploads' unit 0 is the one
            // touched.
            GLint frame = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
            glActiveTexture(GL_TEXTURE0);
            glGenTextures(1, &ShadowMap);
            glBindTexture(GL_TEXTURE_2D, ShadowMap);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0,
                         GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // A lookup returns the comparison, not the depth: with 0.5 stored, a reference of 0.4
            // passes and 0.6 does not. ES 3 allows linear filtering of a depth texture only in
            // this mode.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glGenFramebuffers(1, &ShadowFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowMap,
                                   0);
            // The framebuffer has no colour attachment, so colour output and reads are switched
            // off.
            const GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frame));
        }
        done(kShadows);
    }
    // `error` has to come in empty: text left in it would count as a failure here and hide a new
    // message.
    return error.empty();
}

int GlPrograms::Count() const {
    int count = 0;
    for (const GlProgram& program :
         {Mesh, MeshTextured, Terrain, TerrainUnshadowed, TerrainSingle[0], TerrainSingle[1],
          TerrainPair[0], TerrainPair[1], Sky, Text, Depth})
        count += program.Id != 0 ? 1 : 0;
    return count;
}

// Ends by assigning a fresh object with the same counting mode, which resets the ids and set masks
// so that Require can build again.
void GlPrograms::Free() {
    for (const GlProgram& program :
         {Mesh, MeshTextured, Terrain, TerrainUnshadowed, TerrainSingle[0], TerrainSingle[1],
          TerrainPair[0], TerrainPair[1], Sky, Text, Depth})
        if (program.Id != 0) glDeleteProgram(program.Id);
    if (SkyVao != 0) glDeleteVertexArrays(1, &SkyVao);
    if (ShadowFbo != 0) glDeleteFramebuffers(1, &ShadowFbo);
    if (ShadowMap != 0) glDeleteTextures(1, &ShadowMap);
    *this = GlPrograms(_counting);
}

}  // namespace golfview::platform
