#include "platform/render/GlRenderer.h"

#include "platform/engine/Light.h"
#include "platform/base/Memory.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/SdfFont.h"
#include "platform/engine/Terrain.h"
#include "platform/ui/Ui.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

// Last: Xlib's macros (None, Bool, Status) must not meet the headers above.
#include <X11/Xlib.h>

#include <cstdint>
#pragma GCC diagnostic pop

namespace golfview::platform {
namespace {

constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in mat4 aModel;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vUv = aUv;
    gl_Position = uViewProj * world;
})";

// Shadow lookup shared by the lit shaders: 3 x 3 filtered samples of the light's depth map.
constexpr const char* kShadowGlsl = R"(
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uLightViewProj;
uniform int uShadows;
float Lit(vec3 world, float bias) {
    if (uShadows == 0) return 1.0;
    vec4 p = uLightViewProj * vec4(world, 1.0);
    vec3 q = p.xyz / p.w * 0.5 + 0.5;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture(uShadowMap, vec3(q.xy + vec2(x, y) * texel, q.z - bias));
    return sum / 9.0;
})";

constexpr const char* kMeshFragmentHead = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec2 vUv;
uniform vec4 uColor;
uniform int uUnlit;
uniform int uTextured;
uniform int uReceive;
uniform sampler2D uTexture;
uniform vec2 uTiling;
uniform vec3 uLight;
out vec4 fragColor;
)";
constexpr const char* kMeshFragmentBody = R"(
void main() {
    vec4 colour = uColor;
    if (uTextured == 1) colour *= texture(uTexture, vUv * uTiling);
    if (uUnlit == 1) { fragColor = colour; return; }
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    float shade = uReceive == 1 ? Lit(vWorld, 0.002) : 1.0;
    float diffuse = abs(dot(n, -uLight)) * shade;
    fragColor = vec4(colour.rgb * (0.45 + 0.65 * diffuse), colour.a);
})";

constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); })";

constexpr const char* kTextFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec2 vUv;
uniform sampler2D uAtlas;
uniform vec4 uColor;
uniform vec3 uOutline;
out vec4 fragColor;
void main() {
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d), 0.001) * 0.75;
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float edge = smoothstep(0.32 - w, 0.32 + w, d);
    float alpha = edge * uColor.a;
    if (alpha < 0.01) discard;
    fragColor = vec4(mix(uOutline, uColor.rgb, fill), alpha);
})";

constexpr const char* kTerrainVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = aNormal;
    vUv = aUv;
    gl_Position = uViewProj * world;
})";

constexpr const char* kTerrainFragmentHead = R"(#version 300 es
precision highp float;
precision highp sampler2DArray;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uSplat0;
uniform sampler2D uSplat1;
uniform sampler2DArray uLayers;
uniform float uTile[7];
uniform vec3 uLight;
out vec4 fragColor;
)";
constexpr const char* kTerrainFragmentBody = R"(
void main() {
    vec4 a = texture(uSplat0, vUv);
    vec4 b = texture(uSplat1, vUv);
    float w[7] = float[7](a.r, a.g, a.b, a.a, b.r, b.g, b.b);
    vec3 colour = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < 7; ++i) {
        colour += w[i] * texture(uLayers, vec3(vWorld.xz / uTile[i], float(i))).rgb;
        total += w[i];
    }
    colour /= max(total, 0.0001);
    float diffuse = max(dot(normalize(vNormal), -uLight), 0.0) * Lit(vWorld, 0.0015);
    fragColor = vec4(colour * (0.5 + 0.6 * diffuse), 1.0);
})";

constexpr const char* kSkyVertex = R"(#version 300 es
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
})";

constexpr const char* kSkyFragment = R"(#version 300 es
precision mediump float;
in float vHeight;
out vec4 fragColor;
void main() {
    vec3 horizon = vec3(0.80, 0.88, 0.95);
    vec3 zenith = vec3(0.33, 0.56, 0.86);
    fragColor = vec4(mix(horizon, zenith, smoothstep(0.0, 1.0, vHeight)), 1.0);
})";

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

GLuint Link(const char* vertex, const char* fragment, std::string& error) {
    GLuint program = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok && error.empty()) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
    }
    return program;
}

// Procedural layer textures: grain everywhere, mowing stripes on the short grass.
struct LayerLook {
    Vector3 colour;
    float grain;
    float stripes;  // contrast of the stripes across the texture, 0 for none
    float tile;     // metres per texture repeat
};
constexpr LayerLook kLooks[7] = {
    {{0.26f, 0.42f, 0.17f}, 0.10f, 0.00f, 9.0f},   // rough
    {{0.35f, 0.60f, 0.24f}, 0.05f, 0.07f, 24.0f},  // fairway: 12 m stripes
    {{0.38f, 0.70f, 0.29f}, 0.03f, 0.05f, 8.0f},   // green: 4 m stripes
    {{0.87f, 0.80f, 0.60f}, 0.08f, 0.00f, 3.0f},   // bunker
    {{0.18f, 0.38f, 0.62f}, 0.06f, 0.03f, 14.0f},  // water
    {{0.36f, 0.64f, 0.27f}, 0.04f, 0.06f, 6.0f},   // teebox
    {{0.80f, 0.73f, 0.54f}, 0.09f, 0.00f, 4.0f},   // sand
};
constexpr int kLayerTextureSize = 256;

std::vector<std::uint8_t> LayerPixels() {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(7) * kLayerTextureSize * kLayerTextureSize * 4);
    std::mt19937 random(20261223);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (const LayerLook& look : kLooks) {
        for (int y = 0; y < kLayerTextureSize; ++y) {
            for (int x = 0; x < kLayerTextureSize; ++x) {
                const float stripe = look.stripes * (x < kLayerTextureSize / 2 ? 1.0f : -1.0f);
                const float ripple = look.colour.b > 0.5f
                                         ? 0.03f * std::sin(y * 0.2f + std::sin(x * 0.05f) * 3.0f)
                                         : 0.0f;
                const float f = 1.0f + look.grain * noise(random) + stripe + ripple;
                for (float c : {look.colour.r, look.colour.g, look.colour.b}) {
                    pixels.push_back(
                        static_cast<std::uint8_t>(std::clamp(c * f, 0.0f, 1.0f) * 255.0f + 0.5f));
                }
                pixels.push_back(255);
            }
        }
    }
    return pixels;
}

// Textures a material may name: "border" (a line bright in the middle, soft at its edges,
// across u) and "gravel" (a grey grain for paths).
constexpr int kMeshTextureSize = 128;
std::vector<std::uint8_t> MeshTexturePixels(const std::string& name) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(kMeshTextureSize) * kMeshTextureSize * 4);
    std::mt19937 random(name == "gravel" ? 11u : 7u);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int y = 0; y < kMeshTextureSize; ++y) {
        for (int x = 0; x < kMeshTextureSize; ++x) {
            float value = 1.0f;
            if (name == "border") {
                const float u = (static_cast<float>(x) + 0.5f) / kMeshTextureSize;
                value = 0.75f + 0.25f * std::sin(u * 3.14159f);
            } else {
                value = 0.85f + 0.15f * noise(random);
            }
            const auto v = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
            pixels.insert(pixels.end(), {v, v, v, 255});
        }
    }
    return pixels;
}

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei count = 0;
};

struct GpuTerrain {
    std::weak_ptr<TerrainData> source;
    unsigned version = ~0u;
    GLuint vao = 0, vbo = 0, ibo = 0, splat0 = 0, splat1 = 0;
    GLsizei count = 0;
};

struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

void FreeTarget(Target& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteRenderbuffers(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

void MakeTarget(Target& t, int width, int height) {
    if (t.fbo != 0 && t.width == width && t.height == height) return;
    if (t.fbo != 0) FreeTarget(t);
    t.width = width;
    t.height = height;
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
}

}  // namespace

struct GlRenderer::State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // A window the host made: its EGL surface, and on X11 our own connection to its display.
    EGLSurface surface = EGL_NO_SURFACE;
    Display* x11 = nullptr;
    GLFWwindow* window = nullptr;
    Target main;
    GLuint meshProgram = 0, terrainProgram = 0, skyProgram = 0, textProgram = 0, depthProgram = 0,
           skyVao = 0, layers = 0;
    GLuint shadowFbo = 0, shadowMap = 0;
    static constexpr int kShadowSize = 2048;
    std::map<const SdfFont*, std::pair<std::weak_ptr<const SdfFont>, GLuint>> atlases;
    std::map<std::string, GLuint> meshTextures;

    GLuint MeshTexture(const std::string& name) {
        auto it = meshTextures.find(name);
        if (it != meshTextures.end()) return it->second;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        const auto pixels = MeshTexturePixels(name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kMeshTextureSize, kMeshTextureSize, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        meshTextures.emplace(name, texture);
        return texture;
    }
    ImGuiContext* ui = nullptr;
    Vector2 pointer{-1.0f};
    bool pointerDown = false;
    bool scriptedPointer = false;
    bool captureWindow = false;
    std::vector<std::uint8_t> windowPixels;
    int windowWidth = 0, windowHeight = 0;
    bool drewMain = false;
    std::map<const Mesh*, GpuMesh> meshes;
    std::map<const TerrainData*, GpuTerrain> terrains;
    struct TextureTarget {
        Target target;
        std::weak_ptr<RenderTexture> source;
    };
    std::map<const RenderTexture*, TextureTarget> targets;
    int drawCalls = 0;

    ~State() {
        if (window != nullptr) {
            glfwMakeContextCurrent(window);
            FreeGl();
            glfwDestroyWindow(window);
            glfwTerminate();
            return;
        }
        if (display != EGL_NO_DISPLAY) {
            if (context != EGL_NO_CONTEXT) {
                eglMakeCurrent(display, surface, surface, context);
                FreeGl();
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                eglDestroyContext(display, context);
            }
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            eglTerminate(display);
        }
        if (x11 != nullptr) XCloseDisplay(x11);
    }

    static void Free(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteBuffers(1, &m.instances);
    }
    static void Free(GpuTerrain& t) {
        glDeleteVertexArrays(1, &t.vao);
        glDeleteBuffers(1, &t.vbo);
        glDeleteBuffers(1, &t.ibo);
        glDeleteTextures(1, &t.splat0);
        glDeleteTextures(1, &t.splat1);
    }

    // What the GPU holds for meshes, terrains and render textures that no longer exist: every
    // course load makes new ones, and their buffers would otherwise stay until the renderer goes.
    void Sweep() {
        bool large = false;
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                Free(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = terrains.begin(); it != terrains.end();) {
            if (it->second.source.expired()) {
                Free(it->second);
                it = terrains.erase(it);
                large = true;
            } else {
                ++it;
            }
        }
        for (auto it = targets.begin(); it != targets.end();) {
            if (it->second.source.expired()) {
                FreeTarget(it->second.target);
                it = targets.erase(it);
                large = true;
            } else {
                ++it;
            }
        }
        if (large) ReleaseFreeMemory();
    }

    void FreeGl() {
        {
            for (auto& [key, m] : meshes) Free(m);
            for (auto& [key, t] : terrains) Free(t);
            for (auto& [key, t] : targets) FreeTarget(t.target);
            for (auto& [key, atlas] : atlases) glDeleteTextures(1, &atlas.second);
            for (auto& [key, texture] : meshTextures) glDeleteTextures(1, &texture);
            if (ui != nullptr) {
                ImGui::SetCurrentContext(ui);
                ImGui_ImplOpenGL3_Shutdown();
                ImGui::DestroyContext(ui);
            }
            glDeleteFramebuffers(1, &shadowFbo);
            glDeleteTextures(1, &shadowMap);
            FreeTarget(main);
        }
    }

    void Current() const {
        if (window != nullptr) {
            glfwMakeContextCurrent(window);
        } else {
            eglMakeCurrent(display, surface, surface, context);
        }
    }

    // Programs, textures and targets, once a context is current.
    bool Setup(int width, int height, std::string& error);

    GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh) {
        GpuMesh& gpu = meshes[mesh.get()];
        if (gpu.vao != 0 && gpu.source.lock() == mesh) return gpu;
        if (gpu.vao == 0) {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vbo);
            glGenBuffers(1, &gpu.ibo);
            glGenBuffers(1, &gpu.instances);
        }
        gpu.source = mesh;
        std::vector<float> interleaved;
        interleaved.reserve(mesh->Positions.size() * 5);
        for (std::size_t i = 0; i < mesh->Positions.size(); ++i) {
            const Vector3& p = mesh->Positions[i];
            const Vector2 uv = i < mesh->TexCoords.size() ? mesh->TexCoords[i] : Vector2(0.0f);
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, std::isfinite(uv.x) ? uv.x : 0.0f,
                                                   std::isfinite(uv.y) ? uv.y : 0.0f});
        }
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                     interleaved.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        // One model matrix per instance, in four attribute columns.
        glBindBuffer(GL_ARRAY_BUFFER, gpu.instances);
        for (GLuint column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(2 + column);
            glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4),
                                  reinterpret_cast<void*>(column * sizeof(glm::vec4)));
            glVertexAttribDivisor(2 + column, 1);
        }
        // Indices beyond the positions would read out of the buffer: leave such triangles out.
        std::vector<std::uint32_t> indices;
        indices.reserve(mesh->Triangles.size());
        for (std::size_t t = 0; t + 2 < mesh->Triangles.size(); t += 3) {
            const auto n = mesh->Positions.size();
            if (mesh->Triangles[t] < n && mesh->Triangles[t + 1] < n &&
                mesh->Triangles[t + 2] < n) {
                indices.insert(indices.end(), mesh->Triangles.begin() + static_cast<long>(t),
                               mesh->Triangles.begin() + static_cast<long>(t) + 3);
            }
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        gpu.count = static_cast<GLsizei>(indices.size());
        glBindVertexArray(0);
        return gpu;
    }

    GpuTerrain& Upload(const std::shared_ptr<TerrainData>& data) {
        GpuTerrain& gpu = terrains[data.get()];
        if (gpu.vao != 0 && gpu.source.lock() == data && gpu.version == data->Version()) return gpu;
        if (gpu.vao == 0) {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vbo);
            glGenBuffers(1, &gpu.ibo);
            glGenTextures(1, &gpu.splat0);
            glGenTextures(1, &gpu.splat1);
        }
        gpu.source = data;
        gpu.version = data->Version();
        const int res = data->HeightmapResolution();
        const float last = static_cast<float>(res - 1);
        std::vector<float> vertices;
        vertices.reserve(static_cast<std::size_t>(res) * res * 8);
        for (int row = 0; row < res; ++row) {
            for (int col = 0; col < res; ++col) {
                const float fx = col / last;
                const float fy = row / last;
                const Vector3 n = data->GetInterpolatedNormal(fx, fy);
                vertices.insert(vertices.end(), {fx * data->Size.x, data->GetHeight(col, row),
                                                 fy * data->Size.z, n.x, n.y, n.z, fx, fy});
            }
        }
        std::vector<std::uint32_t> indices;
        indices.reserve(static_cast<std::size_t>(res - 1) * (res - 1) * 6);
        for (int row = 0; row + 1 < res; ++row) {
            for (int col = 0; col + 1 < res; ++col) {
                const auto a = static_cast<std::uint32_t>(row * res + col);
                const auto b = a + 1;
                const auto c = a + static_cast<std::uint32_t>(res);
                const auto d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        }
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                     vertices.data(), GL_STATIC_DRAW);
        for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>(6 * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        gpu.count = static_cast<GLsizei>(indices.size());
        glBindVertexArray(0);

        // The splat map as two RGBA textures: layers 0-3 and 4-6. Uploads go through unit 0 so
        // they never replace what a draw has bound on another unit.
        glActiveTexture(GL_TEXTURE0);
        const int a = data->AlphamapResolution();
        const int layers = data->AlphamapLayers();
        std::vector<std::uint8_t> first(static_cast<std::size_t>(a) * a * 4, 0);
        std::vector<std::uint8_t> second(static_cast<std::size_t>(a) * a * 4, 0);
        for (int row = 0; row < a; ++row) {
            for (int col = 0; col < a; ++col) {
                for (int l = 0; l < std::min(layers, 8); ++l) {
                    auto& target = l < 4 ? first : second;
                    target[(static_cast<std::size_t>(row) * a + col) * 4 +
                           static_cast<std::size_t>(l % 4)] =
                        static_cast<std::uint8_t>(
                            std::clamp(data->Alpha(row, col, l), 0.0f, 1.0f) * 255.0f + 0.5f);
                }
            }
        }
        for (auto [texture, pixels] :
             {std::pair{gpu.splat0, &first}, std::pair{gpu.splat1, &second}}) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, a, a, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels->data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        return gpu;
    }
};

bool GlRenderer::State::Setup(int width, int height, std::string& error) {
    const std::string meshFragment =
        std::string(kMeshFragmentHead) + kShadowGlsl + kMeshFragmentBody;
    const std::string terrainFragment =
        std::string(kTerrainFragmentHead) + kShadowGlsl + kTerrainFragmentBody;
    meshProgram = Link(kMeshVertex, meshFragment.c_str(), error);
    terrainProgram = Link(kTerrainVertex, terrainFragment.c_str(), error);
    skyProgram = Link(kSkyVertex, kSkyFragment, error);
    textProgram = Link(kMeshVertex, kTextFragment, error);
    depthProgram = Link(kMeshVertex, kDepthFragment, error);
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (!error.empty()) return false;
    glGenVertexArrays(1, &skyVao);
    glGenTextures(1, &layers);
    glBindTexture(GL_TEXTURE_2D_ARRAY, layers);
    const auto pixels = LayerPixels();
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kLayerTextureSize, kLayerTextureSize, 7, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    MakeTarget(main, std::max(1, width), std::max(1, height));
    ui = ImGui::CreateContext();
    ImGui::SetCurrentContext(ui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(static_cast<float>(main.width), static_cast<float>(main.height));
    io.Fonts->AddFontFromFileTTF(SdfFont::DefaultPath(), 24.0f);
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 8.0f;
    ImGui::GetStyle().FrameRounding = 6.0f;
    if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
        error = "the on-screen interface could not be set up";
        return false;
    }
    if (glGetError() != GL_NO_ERROR) {
        error = "OpenGL ES set-up failed";
        return false;
    }
    return true;
}

GlRenderer::GlRenderer(std::unique_ptr<State> state) : _state(std::move(state)) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::CreateHeadless(int width, int height, std::string& error) {
    auto state = std::make_unique<State>();
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT: no headless OpenGL ES";
        return nullptr;
    }
    state->display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (state->display == EGL_NO_DISPLAY || !eglInitialize(state->display, &major, &minor)) {
        error = "EGL's surfaceless platform is not available (is Mesa installed?)";
        state->display = EGL_NO_DISPLAY;
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(state->display, configAttributes, &config, 1, &count);
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    state->context = eglCreateContext(state->display, count > 0 ? config : EGL_NO_CONFIG_KHR,
                                      EGL_NO_CONTEXT, contextAttributes);
    if (state->context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(state->display, EGL_NO_SURFACE, EGL_NO_SURFACE, state->context)) {
        error = "no OpenGL ES 3 context could be made";
        return nullptr;
    }
    if (!state->Setup(width, height, error)) return nullptr;
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state)));
}

std::unique_ptr<GlRenderer> GlRenderer::CreateWindowed(int width, int height,
                                                       const std::string& title,
                                                       std::string& error) {
    if (!glfwInit()) {
        error = "no display for a window (is DISPLAY set?)";
        return nullptr;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    GLFWwindow* window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        error = "no OpenGL ES 3 window could be made";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->window = window;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    if (!state->Setup(width, height, error)) return nullptr;
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state)));
}

std::unique_ptr<GlRenderer> GlRenderer::CreateForNativeWindow(void* nativeWindow, int width,
                                                              int height, std::string& error) {
    if (nativeWindow == nullptr) {
        error = "no window to draw into";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    state->x11 = XOpenDisplay(nullptr);
    if (state->x11 == nullptr || getPlatformDisplay == nullptr) {
        error = "no X display for the host's window (is DISPLAY set?)";
        return nullptr;
    }
    state->display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, state->x11, nullptr);
    EGLint major = 0, minor = 0;
    if (state->display == EGL_NO_DISPLAY || !eglInitialize(state->display, &major, &minor)) {
        state->display = EGL_NO_DISPLAY;
        error = "EGL cannot use the X display";
        return nullptr;
    }
    // The window must exist on that display; EGL would otherwise fail in the X server's hands.
    const auto window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeWindow));
    XWindowAttributes attributes{};
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Status found = XGetWindowAttributes(state->x11, window, &attributes);
    XSync(state->x11, False);
    XSetErrorHandler(previous);
    if (found == 0) {
        error = "the handle is not a window on this display";
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_WINDOW_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(state->display, configAttributes, &config, 1, &count) || count < 1) {
        error = "no OpenGL ES 3 configuration for a window";
        return nullptr;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    state->surface = eglCreateWindowSurface(state->display, config, window, nullptr);
    if (state->surface == EGL_NO_SURFACE) {
        error = "no drawing surface for the host's window";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    state->context = eglCreateContext(state->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (state->context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(state->display, state->surface, state->surface, state->context)) {
        error = "no OpenGL ES 3 context could be made";
        return nullptr;
    }
    if (!state->Setup(width, height, error)) return nullptr;
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state)));
}

bool GlRenderer::Present() {
    State& s = *_state;
    if (s.surface != EGL_NO_SURFACE) {
        s.Current();
        EGLint w = 0, h = 0;
        eglQuerySurface(s.display, s.surface, EGL_WIDTH, &w);
        eglQuerySurface(s.display, s.surface, EGL_HEIGHT, &h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.main.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, s.main.width, s.main.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return eglSwapBuffers(s.display, s.surface) == EGL_TRUE;
    }
    if (s.window == nullptr) return false;
    s.Current();
    int w = 0, h = 0;
    glfwGetFramebufferSize(s.window, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.main.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, s.main.width, s.main.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (s.captureWindow && w > 0 && h > 0) {
        // What the window shows, read from its own surface before the swap.
        s.captureWindow = false;
        std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        s.windowPixels.resize(bottomUp.size());
        const std::size_t stride = static_cast<std::size_t>(w) * 4;
        for (int y = 0; y < h; ++y) {
            std::memcpy(&s.windowPixels[static_cast<std::size_t>(y) * stride],
                        &bottomUp[static_cast<std::size_t>(h - 1 - y) * stride], stride);
        }
        s.windowWidth = w;
        s.windowHeight = h;
    }
    glfwSwapBuffers(s.window);
    glfwPollEvents();
    int ww = 1, wh = 1;
    glfwGetWindowSize(s.window, &ww, &wh);
    if (!s.scriptedPointer) {
        double x = 0, y = 0;
        glfwGetCursorPos(s.window, &x, &y);
        // The pointer in main-view pixels, whatever the window's size.
        s.pointer = {static_cast<float>(x) * s.main.width / std::max(ww, 1),
                     static_cast<float>(y) * s.main.height / std::max(wh, 1)};
        s.pointerDown = glfwGetMouseButton(s.window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    }
    // A resized window gets a main view of its new size from the next frame on.
    glfwGetFramebufferSize(s.window, &w, &h);
    if (w > 0 && h > 0 && (w != s.main.width || h != s.main.height)) Resize(w, h);
    return !glfwWindowShouldClose(s.window);
}

void GlRenderer::FeedInput(Input& input) const {
    const State& s = *_state;
    if (s.window == nullptr) return;
    input.SetScreenSize(s.main.width, s.main.height);
    input.MouseMove({s.pointer.x, static_cast<float>(s.main.height) - s.pointer.y});
    input.MouseButton(0, s.pointerDown);
    input.MouseButton(1, glfwGetMouseButton(s.window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS);
    input.MouseButton(2, glfwGetMouseButton(s.window, GLFW_MOUSE_BUTTON_MIDDLE) == GLFW_PRESS);
}

int GlRenderer::Width() const { return _state->main.width; }
int GlRenderer::Height() const { return _state->main.height; }
int GlRenderer::DrawCalls() const { return _state->drawCalls; }

void GlRenderer::SetPointer(const Vector2& position, bool down) {
    _state->pointer = position;
    _state->pointerDown = down;
    _state->scriptedPointer = true;
}

void GlRenderer::ReleasePointer() { _state->scriptedPointer = false; }

void GlRenderer::Resize(int width, int height) {
    State& s = *_state;
    s.Current();
    MakeTarget(s.main, std::max(1, width), std::max(1, height));
}

void GlRenderer::CaptureWindowOnPresent() { _state->captureWindow = true; }

void GlRenderer::ResizeWindow(int width, int height) {
    if (_state->window != nullptr)
        glfwSetWindowSize(_state->window, std::max(1, width), std::max(1, height));
}

const std::vector<std::uint8_t>& GlRenderer::WindowPixels(int& width, int& height) const {
    width = _state->windowWidth;
    height = _state->windowHeight;
    return _state->windowPixels;
}

void GlRenderer::DrawUi(Engine& engine) {
    State& s = *_state;
    s.Current();
    std::vector<UiText*> texts;
    std::vector<UiButton*> buttons;
    std::vector<UiPanel*> panels;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            root->GetComponentsInChildren(texts);
            root->GetComponentsInChildren(buttons);
            root->GetComponentsInChildren(panels);
        }
    }
    auto shown = [](const Component& c) {
        return c.Enabled() && !c.IsDestroyed() && c.Owner().ActiveInHierarchy();
    };
    ImGui::SetCurrentContext(s.ui);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(s.main.width), static_cast<float>(s.main.height));
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(s.pointer.x, s.pointer.y);
    io.MouseDown[0] = s.pointerDown;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    const ImGuiWindowFlags bare =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
        ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
    int index = 0;
    auto place = [&](const Vector2& anchor) {
        ImGui::SetNextWindowPos(ImVec2(anchor.x * io.DisplaySize.x, anchor.y * io.DisplaySize.y),
                                ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    };
    std::vector<std::function<void()>> clicked;
    for (UiPanel* panel : panels) {
        if (!shown(*panel)) continue;
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::SetNextWindowBgAlpha(0.55f);
        ImGui::Begin(("##panel" + std::to_string(index++)).c_str(), nullptr,
                     bare & ~ImGuiWindowFlags_AlwaysAutoResize);
        const ImVec2 size = ImGui::CalcTextSize(panel->Text.c_str());
        ImGui::SetCursorPos(
            ImVec2((io.DisplaySize.x - size.x) * 0.5f, (io.DisplaySize.y - size.y) * 0.5f));
        ImGui::TextUnformatted(panel->Text.c_str());
        ImGui::End();
    }
    for (UiText* text : texts) {
        if (!shown(*text) || text->Text.empty()) continue;
        place(text->Anchor);
        ImGui::SetNextWindowBgAlpha(text->Background ? 0.6f : 0.0f);
        ImGui::Begin(("##text" + std::to_string(index++)).c_str(), nullptr, bare);
        ImGui::SetWindowFontScale(text->Scale);
        ImGui::TextColored(ImVec4(text->Color.r, text->Color.g, text->Color.b, 1.0f), "%s",
                           text->Text.c_str());
        ImGui::End();
    }
    for (UiButton* button : buttons) {
        if (!shown(*button)) continue;
        place(button->Anchor);
        ImGui::SetNextWindowBgAlpha(0.0f);
        ImGui::Begin(("##button" + std::to_string(index++)).c_str(), nullptr, bare);
        if (ImGui::Button(button->Label.c_str(), ImVec2(0, 0)) && button->OnClick)
            clicked.push_back(button->OnClick);
        ImGui::End();
    }
    ImGui::Render();
    glBindFramebuffer(GL_FRAMEBUFFER, s.main.fbo);
    glViewport(0, 0, s.main.width, s.main.height);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Actions run after the frame's drawing, so they may change the scene freely.
    for (const auto& action : clicked) action();
}

void GlRenderer::RenderCameras(Engine& engine) {
    std::vector<Camera*> cameras;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) root->GetComponentsInChildren(cameras);
    }
    bool main = false;
    for (Camera* camera : cameras) {
        if (camera->Enabled() && !camera->IsDestroyed() && camera->Owner().ActiveInHierarchy()) {
            RenderCamera(engine, *camera);
            main = main || !camera->TargetTexture;
        }
    }
    if (main) DrawUi(engine);
    _state->Current();
    _state->Sweep();
}

void GlRenderer::RenderCamera(Engine& engine, Camera& camera) {
    State& s = *_state;
    s.Current();
    s.drawCalls = 0;
    Target* target = &s.main;
    if (camera.TargetTexture) {
        RenderTexture& texture = *camera.TargetTexture;
        State::TextureTarget& entry = s.targets[&texture];
        // A new texture at a freed one's address gets a target of its own size.
        if (entry.source.lock() != camera.TargetTexture) {
            if (entry.target.fbo != 0) FreeTarget(entry.target);
            entry.source = camera.TargetTexture;
        }
        target = &entry.target;
        MakeTarget(*target, std::max(1, texture.Width), std::max(1, texture.Height));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    glViewport(0, 0, target->width, target->height);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glClearColor(camera.ClearColor.r, camera.ClearColor.g, camera.ClearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera.ClearToSky) {
        glDisable(GL_DEPTH_TEST);
        glUseProgram(s.skyProgram);
        glBindVertexArray(s.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++s.drawCalls;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    // The world is left-handed and GL right-handed: flipping z in view space turns one into
    // the other, so east stays on the right when looking north.
    const Matrix4 view = glm::scale(Matrix4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) *
                         glm::inverse(camera.Owner().GetTransform().LocalToWorld());
    const float aspect = static_cast<float>(target->width) / static_cast<float>(target->height);
    const Matrix4 projection =
        camera.Orthographic ? glm::ortho(-camera.OrthographicSize * aspect,
                                         camera.OrthographicSize * aspect, -camera.OrthographicSize,
                                         camera.OrthographicSize, camera.NearClip, camera.FarClip)
                            : glm::perspective(glm::radians(camera.FieldOfView), aspect,
                                               camera.NearClip, camera.FarClip);
    const Matrix4 viewProjection = projection * view;

    std::vector<Terrain*> terrains;
    std::vector<Renderer*> renderers;
    std::vector<DirectionalLight*> lights;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            root->GetComponentsInChildren(terrains);
            root->GetComponentsInChildren(renderers);
            root->GetComponentsInChildren(lights);
        }
    }
    auto visible = [&](const Component& c) {
        return c.Enabled() && !c.IsDestroyed() && c.Owner().ActiveInHierarchy() &&
               (camera.CullingMask & (1u << c.Owner().Layer())) != 0;
    };
    const DirectionalLight* sun = nullptr;
    for (const DirectionalLight* l : lights) {
        if (l->Enabled() && !l->IsDestroyed() && l->Owner().ActiveInHierarchy()) {
            sun = l;
            break;
        }
    }
    const Vector3 light =
        glm::normalize(sun ? sun->Owner().GetTransform().Forward() : LightDirection);

    // Shadows for views into the main picture: the depth of the casters seen from the sun over
    // a square around the point the camera looks at.
    const bool shadows = sun != nullptr && sun->Shadows && !camera.TargetTexture;
    Matrix4 lightViewProjection(1.0f);
    if (shadows) {
        const Transform& eye = camera.Owner().GetTransform();
        const Vector3 forward = eye.Forward();
        const Vector3 flat = glm::length(Vector3(forward.x, 0, forward.z)) > 1e-3f
                                 ? glm::normalize(Vector3(forward.x, 0, forward.z))
                                 : Vector3(0, 0, 1);
        const float half = sun->ShadowArea * 0.5f;
        const Vector3 focus = eye.Position() + flat * half * 0.8f;
        const Vector3 up = std::abs(light.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        const Matrix4 lightView = glm::lookAt(focus - light * 500.0f, focus, up);
        lightViewProjection = glm::ortho(-half, half, -half, half, 1.0f, 1000.0f) * lightView;
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
        glViewport(0, 0, State::kShadowSize, State::kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glUseProgram(s.depthProgram);
        glUniformMatrix4fv(glGetUniformLocation(s.depthProgram, "uViewProj"), 1, GL_FALSE,
                           &lightViewProjection[0][0]);
        std::map<const Mesh*, std::vector<Matrix4>> casters;
        for (Renderer* renderer : renderers) {
            if (!visible(*renderer) || !renderer->SharedMesh || !renderer->CastShadows) continue;
            if (renderer->SharedMaterial &&
                (renderer->SharedMaterial->Font || renderer->SharedMaterial->Unlit))
                continue;
            casters[renderer->SharedMesh.get()].push_back(
                renderer->Owner().GetTransform().LocalToWorld());
        }
        for (Renderer* renderer : renderers) {
            auto it = casters.find(renderer->SharedMesh.get());
            if (it == casters.end()) continue;
            GpuMesh& gpu = s.Upload(renderer->SharedMesh);
            glBindVertexArray(gpu.vao);
            glBindBuffer(GL_ARRAY_BUFFER, gpu.instances);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(it->second.size() * sizeof(Matrix4)),
                         it->second.data(), GL_STREAM_DRAW);
            glDrawElementsInstanced(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(it->second.size()));
            ++s.drawCalls;
            casters.erase(it);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
        glViewport(0, 0, target->width, target->height);
    }
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, s.shadowMap);
    for (GLuint program : {s.terrainProgram, s.meshProgram}) {
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uShadowMap"), 3);
        glUniform1i(glGetUniformLocation(program, "uShadows"), shadows ? 1 : 0);
        glUniformMatrix4fv(glGetUniformLocation(program, "uLightViewProj"), 1, GL_FALSE,
                           &lightViewProjection[0][0]);
    }

    glUseProgram(s.terrainProgram);
    glUniformMatrix4fv(glGetUniformLocation(s.terrainProgram, "uViewProj"), 1, GL_FALSE,
                       &viewProjection[0][0]);
    glUniform3fv(glGetUniformLocation(s.terrainProgram, "uLight"), 1, &light[0]);
    float tiles[7];
    for (int i = 0; i < 7; ++i) tiles[i] = kLooks[i].tile;
    glUniform1fv(glGetUniformLocation(s.terrainProgram, "uTile"), 7, tiles);
    glUniform1i(glGetUniformLocation(s.terrainProgram, "uSplat0"), 0);
    glUniform1i(glGetUniformLocation(s.terrainProgram, "uSplat1"), 1);
    glUniform1i(glGetUniformLocation(s.terrainProgram, "uLayers"), 2);
    for (Terrain* terrain : terrains) {
        if (!visible(*terrain) || !terrain->Data) continue;
        GpuTerrain& gpu = s.Upload(terrain->Data);
        const Matrix4 model =
            glm::translate(Matrix4(1.0f), terrain->Owner().GetTransform().Position());
        glUniformMatrix4fv(glGetUniformLocation(s.terrainProgram, "uModel"), 1, GL_FALSE,
                           &model[0][0]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gpu.splat0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, gpu.splat1);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D_ARRAY, s.layers);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, s.shadowMap);
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr);
        ++s.drawCalls;
    }
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, s.shadowMap);
    glActiveTexture(GL_TEXTURE0);

    glUseProgram(s.meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(s.meshProgram, "uViewProj"), 1, GL_FALSE,
                       &viewProjection[0][0]);
    glUniform3fv(glGetUniformLocation(s.meshProgram, "uLight"), 1, &light[0]);
    const GLint colorLocation = glGetUniformLocation(s.meshProgram, "uColor");
    const GLint unlitLocation = glGetUniformLocation(s.meshProgram, "uUnlit");
    // Renderers that share a mesh and a material are drawn together, one instance each.
    std::map<std::pair<const Mesh*, const Material*>, std::vector<Renderer*>> batches;
    std::vector<std::pair<const Mesh*, const Material*>> order;
    for (Renderer* renderer : renderers) {
        if (!visible(*renderer) || !renderer->SharedMesh) continue;
        const auto key = std::make_pair(renderer->SharedMesh.get(), renderer->SharedMaterial.get());
        auto& batch = batches[key];
        if (batch.empty()) order.push_back(key);
        batch.push_back(renderer);
    }
    std::vector<Matrix4> models;
    std::vector<std::pair<const Mesh*, const Material*>> texts;
    for (const auto& key : order) {
        if (key.second != nullptr && key.second->Font) {
            texts.push_back(key);
            continue;
        }
        const auto& batch = batches[key];
        GpuMesh& gpu = s.Upload(batch.front()->SharedMesh);
        if (gpu.count == 0) continue;
        models.clear();
        for (Renderer* renderer : batch)
            models.push_back(renderer->Owner().GetTransform().LocalToWorld());
        const Material fallback;
        const Material& material = key.second ? *key.second : fallback;
        glUniform4f(colorLocation, material.Color.r, material.Color.g, material.Color.b,
                    material.Alpha);
        glUniform1i(unlitLocation, material.Unlit ? 1 : 0);
        glUniform1i(glGetUniformLocation(s.meshProgram, "uReceive"),
                    batch.front()->ReceiveShadows ? 1 : 0);
        const bool textured = !material.Texture.empty();
        glUniform1i(glGetUniformLocation(s.meshProgram, "uTextured"), textured ? 1 : 0);
        if (textured) {
            const GLuint texture = s.MeshTexture(material.Texture);
            glActiveTexture(GL_TEXTURE4);
            glBindTexture(GL_TEXTURE_2D, texture);
            glUniform1i(glGetUniformLocation(s.meshProgram, "uTexture"), 4);
            glUniform2f(glGetUniformLocation(s.meshProgram, "uTiling"), material.Tiling.x,
                        material.Tiling.y);
            glActiveTexture(GL_TEXTURE0);
        }
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.instances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(Matrix4)),
                     models.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(models.size()));
        ++s.drawCalls;
    }
    // Text last, blended over what is drawn, without writing depth.
    if (!texts.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glUseProgram(s.textProgram);
        glUniformMatrix4fv(glGetUniformLocation(s.textProgram, "uViewProj"), 1, GL_FALSE,
                           &viewProjection[0][0]);
        glUniform1i(glGetUniformLocation(s.textProgram, "uAtlas"), 0);
        for (const auto& key : texts) {
            const auto& batch = batches[key];
            GpuMesh& gpu = s.Upload(batch.front()->SharedMesh);
            if (gpu.count == 0) continue;
            const Material& material = *key.second;
            auto& atlas = s.atlases[material.Font.get()];
            glActiveTexture(GL_TEXTURE0);
            if (atlas.second == 0 || atlas.first.lock() != material.Font) {
                if (atlas.second == 0) glGenTextures(1, &atlas.second);
                atlas.first = material.Font;
                glBindTexture(GL_TEXTURE_2D, atlas.second);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, material.Font->AtlasWidth(),
                             material.Font->AtlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                             material.Font->Atlas().data());
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            models.clear();
            for (Renderer* renderer : batch)
                models.push_back(renderer->Owner().GetTransform().LocalToWorld());
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, atlas.second);
            glUniform4f(glGetUniformLocation(s.textProgram, "uColor"), material.Color.r,
                        material.Color.g, material.Color.b, material.Alpha);
            glUniform3fv(glGetUniformLocation(s.textProgram, "uOutline"), 1,
                         &material.OutlineColor[0]);
            glBindVertexArray(gpu.vao);
            glBindBuffer(GL_ARRAY_BUFFER, gpu.instances);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(Matrix4)),
                         models.data(), GL_STREAM_DRAW);
            glDrawElementsInstanced(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(models.size()));
            ++s.drawCalls;
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);

    if (camera.TargetTexture) {
        RenderTexture& texture = *camera.TargetTexture;
        texture.Width = target->width;
        texture.Height = target->height;
        texture.Pixels.resize(static_cast<std::size_t>(target->width) * target->height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, target->width, target->height, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture.Pixels.data());
    }
}

std::vector<std::uint8_t> GlRenderer::ReadMainView() const {
    const State& s = *_state;
    s.Current();
    const int w = s.main.width;
    const int h = s.main.height;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, s.main.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        std::memcpy(&topDown[static_cast<std::size_t>(y) * stride],
                    &bottomUp[static_cast<std::size_t>(h - 1 - y) * stride], stride);
    }
    return topDown;
}

bool GlRenderer::WritePng(const std::string& path, std::string& error) const {
    const auto pixels = ReadMainView();
    if (!stbi_write_png(path.c_str(), Width(), Height(), 4, pixels.data(), Width() * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool GlRenderer::WritePng(const std::string& path, int width, int height,
                          const std::vector<std::uint8_t>& rgba, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        error = "no picture to write to " + path;
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool GlRenderer::WritePng(const RenderTexture& texture, const std::string& path,
                          std::string& error) {
    const std::size_t stride = static_cast<std::size_t>(texture.Width) * 4;
    if (texture.Width <= 0 || texture.Height <= 0 ||
        texture.Pixels.size() < stride * texture.Height) {
        error = "the render texture holds no picture";
        return false;
    }
    std::vector<std::uint8_t> topDown(stride * texture.Height);
    for (int y = 0; y < texture.Height; ++y) {
        std::memcpy(&topDown[static_cast<std::size_t>(y) * stride],
                    &texture.Pixels[static_cast<std::size_t>(texture.Height - 1 - y) * stride],
                    stride);
    }
    if (!stbi_write_png(path.c_str(), texture.Width, texture.Height, 4, topDown.data(),
                        static_cast<int>(stride))) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace golfview::platform
