#include "platform/render/GlResources.h"

#include "platform/base/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace golfview::platform {
namespace {

void FreeMesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.Vao);
    glDeleteBuffers(1, &m.Vbo);
    glDeleteBuffers(1, &m.Ibo);
    glDeleteBuffers(1, &m.Instances);
}

void FreeTerrain(GpuTerrain& t) {
    glDeleteVertexArrays(1, &t.Vao);
    glDeleteBuffers(1, &t.Vbo);
    glDeleteTextures(1, &t.Splat0);
    glDeleteTextures(1, &t.Splat1);
    glDeleteBuffers(1, &t.Indices);
}

// Erases the entries whose source is gone, freeing each; true when any went.
template <typename Map, typename Free>
bool SweepExpired(Map& map, Free free) {
    bool any = false;
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.Source.expired()) {
            free(it->second);
            it = map.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

// Interleaved position and texture coordinate, five floats a vertex.
std::vector<float> MeshVertices(const Mesh& mesh) {
    std::vector<float> interleaved;
    interleaved.reserve(mesh.Positions.size() * 5);
    for (std::size_t i = 0; i < mesh.Positions.size(); ++i) {
        const Vector3& p = mesh.Positions[i];
        // A mesh may have fewer texture coordinates than positions, or none. Missing, NaN and
        // infinite ones become 0, so a vertex still takes five floats and the stride set in Upload
        // holds.
        const Vector2 uv = i < mesh.TexCoords.size() ? mesh.TexCoords[i] : Vector2(0.0f);
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, std::isfinite(uv.x) ? uv.x : 0.0f,
                                               std::isfinite(uv.y) ? uv.y : 0.0f});
    }
    return interleaved;
}

// Indices beyond the positions would read out of the buffer: such triangles are left out.
std::vector<std::uint32_t> MeshIndices(const Mesh& mesh) {
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.Triangles.size());
    const auto n = mesh.Positions.size();
    // A trailing incomplete triangle is ignored: 8 indices give the triangles at 0 and 3, and the
    // last two are dropped.
    for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
        if (mesh.Triangles[t] < n && mesh.Triangles[t + 1] < n && mesh.Triangles[t + 2] < n) {
            indices.insert(indices.end(), mesh.Triangles.begin() + static_cast<long>(t),
                           mesh.Triangles.begin() + static_cast<long>(t) + 3);
        }
    }
    return indices;
}

// Leaves the buffer bound, which the mesh Upload relies on: its attribute pointers refer to
// whatever GL_ARRAY_BUFFER is bound when they are set.
template <typename T>
void BufferData(GLenum target, GLuint buffer, const std::vector<T>& data) {
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(),
                 GL_STATIC_DRAW);
}

// The splat map as two RGBA textures, layers 0-3 and 4-7: the terrain keeps it in that form. It
// goes up in strips of rows read from the map as it is kept, so a packed map is never unpacked.
static_assert(kSplatPlaneLayers == 4 && kTerrainLayers <= 2 * kSplatPlaneLayers,
              "the terrain shaders read two RGBA planes of the splat map");
// Textures that already hold a map of this size keep their storage: only their texels change.
void UploadSplat(const TerrainData& data, GLuint splat0, GLuint splat1, bool allocate) {
    glActiveTexture(GL_TEXTURE0);
    const int a = data.AlphamapResolution();
    const int strip = std::min(a, 64);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(strip) * a * 4, 0);
    const GLuint textures[2] = {splat0, splat1};
    for (int plane = 0; plane < 2; ++plane) {
        glBindTexture(GL_TEXTURE_2D, textures[plane]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (allocate)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, a, a, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        for (int row = 0; row < a; row += strip) {
            const int count = std::min(strip, a - row);
            if (plane < data.SplatPlanes()) {
                data.ReadSplat((static_cast<std::size_t>(plane) * a + row) * a,
                               static_cast<std::size_t>(count) * a, rows.data());
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, a, count, GL_RGBA, GL_UNSIGNED_BYTE,
                            rows.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

// A mipmapped, repeating texture of RGBA8 pixels: 2D, or an array of `layers`.
GLuint MakeTexture(int width, int height, int layers, const std::uint8_t* pixels, bool array) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    const GLenum kind = array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    glBindTexture(kind, texture);
    if (array) {
        glTexImage3D(kind, 0, GL_RGBA8, width, height, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    } else {
        // The layer count plays no part here: GL reads width * height * 4 bytes, which is the
        // first layer of a layered image.
        glTexImage2D(kind, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    // The mip levels are computed from level 0, so this has to follow the pixel upload.
    glGenerateMipmap(kind);
    // The terrain's layers pick the nearer mip level: blending two of them costs a fifth of a
    // terrain frame on a software rasterizer and shows no difference on ground.
    glTexParameteri(kind, GL_TEXTURE_MIN_FILTER,
                    array ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(kind, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(kind, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(kind, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

// RGBA8 texels of a mipmapped picture: every level down to 1 x 1.
std::size_t MippedBytes(int width, int height, int layers) {
    std::size_t bytes = 0;
    for (int w = width, h = height;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        bytes += static_cast<std::size_t>(w) * h * layers * 4;
        if (w == 1 && h == 1) break;
    }
    return bytes;
}

// The size the GL gave a buffer; read through the copy target, which no vertex array records.
std::size_t BufferBytes(GLuint buffer) {
    if (buffer == 0) return 0;
    GLint bytes = 0;
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &bytes);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return static_cast<std::size_t>(std::max(bytes, 0));
}

}  // namespace

std::size_t TargetBytes(const GlTarget& t) {
    return t.Fbo == 0 ? 0 : static_cast<std::size_t>(t.Width) * t.Height * 8;
}

void FreeTarget(GlTarget& t) {
    glDeleteFramebuffers(1, &t.Fbo);
    glDeleteRenderbuffers(1, &t.Color);
    glDeleteRenderbuffers(1, &t.Depth);
    t = {};
}

void MakeTarget(GlTarget& t, int width, int height) {
    if (t.Fbo != 0 && t.Width == width && t.Height == height) return;
    if (t.Fbo != 0) FreeTarget(t);
    t.Width = width;
    t.Height = height;
    glGenFramebuffers(1, &t.Fbo);
    glGenRenderbuffers(1, &t.Color);
    glGenRenderbuffers(1, &t.Depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.Color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, t.Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.Fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.Color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.Depth);
}

GpuMesh& GlResources::Upload(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& gpu = _meshes[mesh.get()];
    if (gpu.Vao != 0 && gpu.Source.lock() == mesh) return gpu;
    if (gpu.Vao == 0) {
        glGenVertexArrays(1, &gpu.Vao);
        glGenBuffers(1, &gpu.Vbo);
        glGenBuffers(1, &gpu.Ibo);
        glGenBuffers(1, &gpu.Instances);
    }
    gpu.Source = mesh;
    glBindVertexArray(gpu.Vao);
    BufferData(GL_ARRAY_BUFFER, gpu.Vbo, MeshVertices(*mesh));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    // One model matrix per instance, in four attribute columns.
    glBindBuffer(GL_ARRAY_BUFFER, gpu.Instances);
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(2 + column);
        glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4),
                              reinterpret_cast<void*>(column * sizeof(glm::vec4)));
        glVertexAttribDivisor(2 + column, 1);
    }
    const std::vector<std::uint32_t> indices = MeshIndices(*mesh);
    BufferData(GL_ELEMENT_ARRAY_BUFFER, gpu.Ibo, indices);
    gpu.Count = static_cast<GLsizei>(indices.size());
    glBindVertexArray(0);
    return gpu;
}

GpuTerrain& GlResources::Upload(const std::shared_ptr<TerrainData>& data) {
    GpuTerrain& gpu = _terrains[data.get()];
    const bool same = gpu.Vao != 0 && gpu.Source.lock() == data;
    if (same && gpu.HeightsVersion == data->HeightsVersion() &&
        gpu.SplatVersion == data->SplatVersion())
        return gpu;
    _terrainUploaded = true;
    if (gpu.Vao == 0) {
        glGenVertexArrays(1, &gpu.Vao);
        glGenBuffers(1, &gpu.Vbo);
        glGenTextures(1, &gpu.Splat0);
        glGenTextures(1, &gpu.Splat1);
        glGenBuffers(1, &gpu.Indices);
    }
    if (!same || gpu.HeightsVersion != data->HeightsVersion()) {
        const int side = lod::ChunksPerSide(data->HeightmapResolution());
        const std::size_t count = static_cast<std::size_t>(side) * side * lod::kChunkVertices;
        const auto bytes = static_cast<GLsizeiptr>(count * sizeof(lod::Vertex));
        glBindVertexArray(gpu.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.Vbo);
        // The same terrain with new heights keeps its buffer's storage.
        if (!same || gpu.Grid.VertexCount() != count)
            glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
        // The chunk builder's threads write into the buffer itself: no copy of it on the side.
        void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes,
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (mapped != nullptr) {
            gpu.Grid = lod::BuildChunks(*data, static_cast<lod::Vertex*>(mapped));
        }
        // A driver that cannot map, or lost the mapping, gets the vertices copied in.
        if (mapped == nullptr || glUnmapBuffer(GL_ARRAY_BUFFER) == GL_FALSE) {
            const std::unique_ptr<lod::Vertex[]> vertices(new lod::Vertex[count]);
            gpu.Grid = lod::BuildChunks(*data, vertices.get());
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.get());
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Indices);
        gpu.DrawKey.clear();
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, sizeof(lod::Vertex),
                              reinterpret_cast<void*>(offsetof(lod::Vertex, Nx)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(lod::Vertex),
                              reinterpret_cast<void*>(offsetof(lod::Vertex, Height)));
        glBindVertexArray(0);
    }
    if (!same || gpu.SplatVersion != data->SplatVersion() ||
        gpu.Layers.size() != gpu.Grid.Chunks.size()) {
        UploadSplat(*data, gpu.Splat0, gpu.Splat1, gpu.SplatSide != data->AlphamapResolution());
        gpu.SplatSide = data->AlphamapResolution();
        gpu.Layers = lod::ChunkLayers(*data, gpu.Grid);
        // Nothing reads the map on this side again before it changes.
        data->PackSplat();
    }
    gpu.Source = data;
    gpu.HeightsVersion = data->HeightsVersion();
    gpu.SplatVersion = data->SplatVersion();
    return gpu;
}

// One texel of 255s per layer. The array form has 8 layers, the most that ChunkLayers reports.
GLuint GlResources::White(bool array) {
    GLuint& white = array ? _whiteArray : _white;
    if (white == 0) {
        const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(array ? 8 : 1) * 4, 255);
        white = MakeTexture(1, 1, array ? 8 : 1, pixels.data(), array);
    }
    return white;
}

GLuint GlResources::Texture(const std::shared_ptr<const TextureImage>& image, bool array) {
    if (!image || image->Width <= 0 || image->Height <= 0 ||
        image->Pixels.size() <
            static_cast<std::size_t>(image->Width) * image->Height * 4 * image->Layers) {
        return White(array);
    }
    Picture& picture = _pictures[{image.get(), array}];
    if (picture.Texture != 0 && picture.Source.lock() == image) return picture.Texture;
    if (picture.Texture != 0) glDeleteTextures(1, &picture.Texture);
    picture.Source = image;
    picture.Texture =
        MakeTexture(image->Width, image->Height, image->Layers, image->Pixels.data(), array);
    picture.Bytes = MippedBytes(image->Width, image->Height, image->Layers);
    return picture.Texture;
}

GLuint GlResources::FontAtlas(const std::shared_ptr<const SdfFont>& font) {
    Atlas& atlas = _atlases[font.get()];
    glActiveTexture(GL_TEXTURE0);
    if (atlas.Texture == 0 || atlas.Source.lock() != font) {
        if (atlas.Texture == 0) glGenTextures(1, &atlas.Texture);
        atlas.Source = font;
        atlas.Bytes = static_cast<std::size_t>(font->AtlasWidth()) * font->AtlasHeight();
        glBindTexture(GL_TEXTURE_2D, atlas.Texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->AtlasWidth(), font->AtlasHeight(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, font->Atlas().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return atlas.Texture;
}

GlTarget& GlResources::TargetFor(const std::shared_ptr<RenderTexture>& texture) {
    TextureTarget& entry = _targets[texture.get()];
    // A new texture at a freed one's address gets a target of its own size.
    if (entry.Source.lock() != texture) {
        if (entry.Target.Fbo != 0) FreeTarget(entry.Target);
        entry.Source = texture;
    }
    MakeTarget(entry.Target, std::max(1, texture->Width), std::max(1, texture->Height));
    entry.Used = true;
    return entry.Target;
}

void GlResources::Sweep() {
    SweepExpired(_meshes, FreeMesh);
    bool large = SweepExpired(_terrains, FreeTerrain);
    large = SweepExpired(_targets, [](TextureTarget& t) { FreeTarget(t.Target); }) || large;
    // A camera that paints now and then (once a scene build, say) holds its framebuffer
    // only to the frame after it draws: freed at once, Mesa would keep it referenced until the
    // next draw elsewhere, and a paint in the next frame would make a second one.
    for (auto it = _targets.begin(); it != _targets.end();) {
        if (!it->second.Used) {
            FreeTarget(it->second.Target);
            it = _targets.erase(it);
            large = true;
        } else {
            it->second.Used = false;
            ++it;
        }
    }
    SweepExpired(_pictures, [](Picture& p) { glDeleteTextures(1, &p.Texture); });
    // A frame that uploaded a terrain shows a new hole, which the host waits for: its pages go
    // back with the next frame's.
    _trimDue = _trimDue || large;
    if (_trimDue && (!_terrainUploaded || _trimDeferred)) {
        ReleaseFreeMemory();
        _trimDue = _trimDeferred = false;
    } else if (_trimDue) {
        _trimDeferred = true;
    }
    _terrainUploaded = false;
}

void GlResources::AddMemory(GpuMemory& memory) const {
    for (const auto& [key, t] : _terrains) {
        memory.TerrainVertices += BufferBytes(t.Vbo);
        memory.TerrainIndices += BufferBytes(t.Indices);
        memory.TerrainSplat += static_cast<std::size_t>(t.SplatSide) * t.SplatSide * 4 * 2;
    }
    for (const auto& [key, m] : _meshes)
        memory.MeshBuffers += BufferBytes(m.Vbo) + BufferBytes(m.Ibo) + BufferBytes(m.Instances);
    for (const auto& [key, p] : _pictures) memory.Pictures += p.Bytes;
    if (_white != 0) memory.Pictures += 4;
    if (_whiteArray != 0) memory.Pictures += 8 * 4;
    for (const auto& [key, a] : _atlases) memory.FontAtlases += a.Bytes;
    for (const auto& [key, t] : _targets) memory.PaintTargets += TargetBytes(t.Target);
}

void GlResources::FreeTargetsBut(const std::vector<const RenderTexture*>& painting) {
    bool freed = false;
    for (auto it = _targets.begin(); it != _targets.end();) {
        if (std::find(painting.begin(), painting.end(), it->first) == painting.end()) {
            FreeTarget(it->second.Target);
            it = _targets.erase(it);
            freed = true;
        } else {
            ++it;
        }
    }
    // Their pages go back with the frame's sweep.
    if (freed) _trimDue = true;
}

void GlResources::FreeAll() {
    for (auto& [key, m] : _meshes) FreeMesh(m);
    for (auto& [key, t] : _terrains) FreeTerrain(t);
    for (auto& [key, t] : _targets) FreeTarget(t.Target);
    for (auto& [key, p] : _pictures) glDeleteTextures(1, &p.Texture);
    for (auto& [key, a] : _atlases) glDeleteTextures(1, &a.Texture);
    glDeleteTextures(1, &_white);
    glDeleteTextures(1, &_whiteArray);
    _meshes.clear();
    _terrains.clear();
    _targets.clear();
    _pictures.clear();
    _atlases.clear();
    _white = _whiteArray = 0;
}

}  // namespace golfview::platform
