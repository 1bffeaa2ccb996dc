#include "platform/render/GlPasses.h"

#include "platform/render/SdfFont.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

namespace golfview::platform::passes {
namespace {

bool IsText(const Batches::Key& key) { return key.second != nullptr && key.second->Font; }

void Uniform(GLuint program, const char* name, const Matrix4& m) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, &m[0][0]);
}

// Streams one model matrix per member into the mesh's instance buffer and draws them all.
void DrawInstances(const PassContext& context, const GpuMesh& gpu,
                   const std::vector<Matrix4>& models) {
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(Matrix4)),
                 models.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(models.size()));
    ++context.stats.drawCalls;
    context.stats.triangles +=
        static_cast<long long>(gpu.count / 3) * static_cast<long long>(models.size());
}

void ModelsOf(const std::vector<Renderer*>& batch, std::vector<Matrix4>& models) {
    models.clear();
    for (Renderer* renderer : batch)
        models.push_back(renderer->Owner().GetTransform().LocalToWorld());
}

}  // namespace

SceneView Collect(Engine& engine, const Camera& camera) {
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
    SceneView view;
    for (Terrain* terrain : terrains) {
        if (visible(*terrain) && terrain->Data) view.terrains.push_back(terrain);
    }
    for (Renderer* renderer : renderers) {
        if (visible(*renderer) && renderer->SharedMesh) view.renderers.push_back(renderer);
    }
    for (const DirectionalLight* l : lights) {
        if (l->Enabled() && !l->IsDestroyed() && l->Owner().ActiveInHierarchy()) {
            view.sun = l;
            break;
        }
    }
    return view;
}

void AddViewKey(ViewKey& key, Engine& engine, const Camera& camera, const Vector3& fallbackLight) {
    key.Add(&camera);
    key.Add(camera.Owner().GetTransform().LocalToWorld());
    key.Add(camera.Orthographic);
    key.Add(camera.OrthographicSize);
    key.Add(camera.FieldOfView);
    key.Add(camera.NearClip);
    key.Add(camera.FarClip);
    key.Add(camera.ClearColor);
    key.Add(camera.ClearToSky);
    key.Add(engine.TerrainFullDetail);
    key.Add(engine.TerrainErrorScale);
    const SceneView view = Collect(engine, camera);
    key.Add(view.sun != nullptr);
    if (view.sun != nullptr) {
        key.Add(view.sun->Owner().GetTransform().LocalToWorld());
        key.Add(view.sun->Shadows);
        key.Add(view.sun->ShadowArea);
        key.Add(view.sun->Intensity);
    } else {
        key.Add(fallbackLight);
    }
    key.Add(view.terrains.size());
    for (const Terrain* terrain : view.terrains) {
        const TerrainData& data = *terrain->Data;
        key.Add(terrain->Data);
        key.Add(data.HeightsVersion());
        key.Add(data.SplatVersion());
        key.Add(data.Size);
        key.Add(terrain->Looks);
        key.Add(terrain->Owner().GetTransform().LocalToWorld());
    }
    key.Add(view.renderers.size());
    for (const Renderer* renderer : view.renderers) {
        key.Add(renderer->SharedMesh);
        key.Add(renderer->Owner().GetTransform().LocalToWorld());
        key.Add(renderer->CastShadows);
        key.Add(renderer->ReceiveShadows);
        // By what it holds as well: the passes read a material's values every frame.
        key.Add(renderer->SharedMaterial);
        if (const Material* m = renderer->SharedMaterial.get()) {
            key.Add(m->Color);
            key.Add(m->Alpha);
            key.Add(m->Texture);
            key.Add(m->Tiling);
            key.Add(m->Unlit);
            key.Add(m->Font);
            key.Add(m->OutlineColor);
        }
    }
}

Batches MakeBatches(const std::vector<Renderer*>& renderers) {
    Batches batches;
    for (Renderer* renderer : renderers) {
        const auto key = std::make_pair(renderer->SharedMesh.get(), renderer->SharedMaterial.get());
        auto& batch = batches.members[key];
        if (batch.empty()) batches.order.push_back(key);
        batch.push_back(renderer);
    }
    return batches;
}

Matrix4 ViewProjection(const Camera& camera, float aspect) {
    // The world is left-handed and GL right-handed: flipping z in view space turns one into the
    // other, so east stays on the right when looking north.
    const Matrix4 view = glm::scale(Matrix4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) *
                         glm::inverse(camera.Owner().GetTransform().LocalToWorld());
    const Matrix4 projection =
        camera.Orthographic ? glm::ortho(-camera.OrthographicSize * aspect,
                                         camera.OrthographicSize * aspect, -camera.OrthographicSize,
                                         camera.OrthographicSize, camera.NearClip, camera.FarClip)
                            : glm::perspective(glm::radians(camera.FieldOfView), aspect,
                                               camera.NearClip, camera.FarClip);
    return projection * view;
}

Matrix4 LightViewProjection(const Camera& camera, const DirectionalLight& sun,
                            const Vector3& light) {
    const Transform& eye = camera.Owner().GetTransform();
    const Vector3 forward = eye.Forward();
    const Vector3 flat = glm::length(Vector3(forward.x, 0, forward.z)) > 1e-3f
                             ? glm::normalize(Vector3(forward.x, 0, forward.z))
                             : Vector3(0, 0, 1);
    const float half = sun.ShadowArea * 0.5f;
    const Vector3 focus = eye.Position() + flat * half * 0.8f;
    const Vector3 up = std::abs(light.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const Matrix4 lightView = glm::lookAt(focus - light * 500.0f, focus, up);
    return glm::ortho(-half, half, -half, half, 1.0f, 1000.0f) * lightView;
}

void DrawSky(const PassContext& context) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(context.programs.sky);
    glBindVertexArray(context.programs.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++context.stats.drawCalls;
    ++context.stats.triangles;
}

bool ShadowCover::Cells(const Vector3& lo, const Vector3& hi, int (&cells)[4]) const {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 p = _light * glm::vec4(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                               corner & 4 ? hi.z : lo.z, 1.0f);
        x0 = std::min(x0, p.x / p.w);
        x1 = std::max(x1, p.x / p.w);
        y0 = std::min(y0, p.y / p.w);
        y1 = std::max(y1, p.y / p.w);
    }
    if (!(x1 >= -1.0f && x0 <= 1.0f && y1 >= -1.0f && y0 <= 1.0f)) return false;
    // A cell of margin: the filter reads a texel beyond the point.
    auto cell = [](float ndc) {
        return static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * static_cast<float>(kCells)));
    };
    cells[0] = std::clamp(cell(x0) - 1, 0, kCells - 1);
    cells[1] = std::clamp(cell(y0) - 1, 0, kCells - 1);
    cells[2] = std::clamp(cell(x1) + 1, 0, kCells - 1);
    cells[3] = std::clamp(cell(y1) + 1, 0, kCells - 1);
    return true;
}

void ShadowCover::Mark(const Bounds& world) {
    int c[4];
    if (!Cells(world.Min(), world.Max(), c)) return;
    for (int y = c[1]; y <= c[3]; ++y)
        for (int x = c[0]; x <= c[2]; ++x) _marked[static_cast<std::size_t>(y * kCells + x)] = true;
}

bool ShadowCover::Reaches(const Vector3& lo, const Vector3& hi) const {
    int c[4];
    if (!Cells(lo, hi, c)) return false;
    for (int y = c[1]; y <= c[3]; ++y) {
        for (int x = c[0]; x <= c[2]; ++x) {
            if (_marked[static_cast<std::size_t>(y * kCells + x)]) return true;
        }
    }
    return false;
}

ShadowCasters CollectShadowCasters(const std::vector<Renderer*>& renderers, ShadowCover& cover) {
    ShadowCasters casters;
    casters.light = cover.Light();
    std::map<const Mesh*, std::size_t> slot;
    for (Renderer* renderer : renderers) {
        if (!renderer->CastShadows) continue;
        if (renderer->SharedMaterial &&
            (renderer->SharedMaterial->Font || renderer->SharedMaterial->Unlit))
            continue;
        const auto [at, added] =
            slot.try_emplace(renderer->SharedMesh.get(), casters.meshes.size());
        if (added) casters.meshes.emplace_back(renderer->SharedMesh, std::vector<Matrix4>{});
        casters.meshes[at->second].second.push_back(
            renderer->Owner().GetTransform().LocalToWorld());
        cover.Mark(renderer->WorldBounds());
    }
    casters.key.Add(casters.light);
    for (const auto& [mesh, models] : casters.meshes) {
        casters.key.Add(mesh.lock());
        casters.key.Add(models.size());
        for (const Matrix4& model : models) casters.key.Add(model);
    }
    return casters;
}

void DrawShadowCasters(const PassContext& context, const ShadowCasters& casters) {
    const GlPrograms& programs = context.programs;
    glBindFramebuffer(GL_FRAMEBUFFER, programs.shadowFbo);
    glViewport(0, 0, GlPrograms::kShadowSize, GlPrograms::kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(programs.depth);
    Uniform(programs.depth, "uViewProj", casters.light);
    for (const auto& [weak, models] : casters.meshes) {
        if (const std::shared_ptr<const Mesh> mesh = weak.lock())
            DrawInstances(context, context.resources.Upload(mesh), models);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void BindShadows(const PassContext& context, bool shadows, const Matrix4& lightViewProjection) {
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, context.programs.shadowMap);
    for (GLuint program :
         {context.programs.terrain, context.programs.terrainSingle[0],
          context.programs.terrainPair[0], context.programs.mesh, context.programs.meshTextured}) {
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uShadowMap"), 3);
        glUniform1i(glGetUniformLocation(program, "uShadows"), shadows ? 1 : 0);
        Uniform(program, "uLightViewProj", lightViewProjection);
    }
}

lod::LodView LodViewOf(const Engine& engine, const Camera& camera, const Matrix4& viewProjection,
                       int height) {
    lod::LodView view;
    view.viewProjection = viewProjection;
    view.eye = camera.Owner().GetTransform().Position();
    view.orthographic = camera.Orthographic;
    view.pixelsPerMetre =
        camera.Orthographic
            ? static_cast<float>(height) / (2.0f * std::max(camera.OrthographicSize, 1e-6f))
            : static_cast<float>(height) /
                  (2.0f * std::tan(glm::radians(camera.FieldOfView) * 0.5f));
    view.fullDetail = engine.TerrainFullDetail;
    view.maxPixelError *= engine.TerrainErrorScale;
    return view;
}

void DrawTerrains(const PassContext& context, const std::vector<Terrain*>& terrains,
                  const lod::LodView& view, const Vector3& light, const ShadowCover* cover) {
    struct Planned {
        Terrain* terrain;
        GpuTerrain* gpu;
        std::vector<lod::ChunkDraw> draws;
    };
    std::vector<Planned> planned;
    for (Terrain* terrain : terrains)
        planned.push_back({terrain, &context.resources.Upload(terrain->Data), {}});
    for (Planned& p : planned) {
        std::vector<lod::Cover> covers;
        for (const Planned& other : planned) {
            if (other.terrain == p.terrain || other.gpu->grid.spacing.x >= p.gpu->grid.spacing.x)
                continue;
            covers.push_back({&other.gpu->grid, other.terrain->Owner().GetTransform().Position()});
        }
        p.draws = lod::SelectChunks(p.gpu->grid, p.terrain->Owner().GetTransform().Position(), view,
                                    covers);
    }
    // The terrain with the nearest ground first, so the depth test spares what lies behind it.
    if (!view.fullDetail) {
        auto nearest = [](const Planned& p) {
            return p.draws.empty() ? INFINITY : p.draws.front().distance;
        };
        std::stable_sort(planned.begin(), planned.end(), [&](const Planned& a, const Planned& b) {
            return nearest(a) < nearest(b);
        });
    }

    const lod::LevelIndices& levels = lod::ChunkIndices();
    enum class Shade { Shadowed, Unshadowed };
    auto shade = [&](const Vector3& corner, const lod::Chunk& box) {
        return cover != nullptr && cover->Reaches(corner + box.min, corner + box.max)
                   ? Shade::Shadowed
                   : Shade::Unshadowed;
    };
    // How a chunk's ground is painted: one layer, two layers of the first splat plane (layers
    // 0 to 3, where the fairway, green and bunker edges on the rough lie), or the whole blend.
    enum class Paint { Single, Pair, Blend };
    auto mask = [](const Planned& p, const lod::ChunkDraw& chunk) -> unsigned {
        const auto i = static_cast<std::size_t>(chunk.chunk);
        return i < p.gpu->layers.size() ? p.gpu->layers[i] : 0u;
    };
    auto paint = [](unsigned layers) {
        if (std::has_single_bit(layers)) return Paint::Single;
        return std::popcount(layers) == 2 && layers < 16u ? Paint::Pair : Paint::Blend;
    };
    float tiles[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    auto draw = [&](GLuint program, const Planned& p, const std::vector<Shade>& shades, Shade kind,
                    Paint how) {
        const Terrain* terrain = p.terrain;
        const Vector3 corner = terrain->Owner().GetTransform().Position();
        bool first = true;
        GLint sampleAt = -1;
        for (std::size_t i = 0; i < p.draws.size(); ++i) {
            const lod::ChunkDraw& chunk = p.draws[i];
            const unsigned layers = mask(p, chunk);
            if (shades[i] != kind || paint(layers) != how) continue;
            if (first) {
                first = false;
                glUseProgram(program);
                Uniform(program, "uViewProj", view.viewProjection);
                glUniform3fv(glGetUniformLocation(program, "uLight"), 1, &light[0]);
                glUniform1i(glGetUniformLocation(program, "uSplat0"), 0);
                glUniform1i(glGetUniformLocation(program, "uSplat1"), 1);
                glUniform1i(glGetUniformLocation(program, "uLayers"), 2);
                const TerrainLayerLooks* looks = terrain->Looks.get();
                const GLuint layers = context.resources.Texture(
                    looks ? std::shared_ptr<const TextureImage>(terrain->Looks, &looks->Images)
                          : nullptr,
                    true);
                std::fill(std::begin(tiles), std::end(tiles), 1.0f);
                for (std::size_t i = 0; looks != nullptr && i < 8 && i < looks->Tiles.size(); ++i)
                    tiles[i] = looks->Tiles[i];
                glUniform1fv(glGetUniformLocation(program, "uTile"), 8, tiles);
                glUniform2f(glGetUniformLocation(program, "uSize"), terrain->Data->Size.x,
                            terrain->Data->Size.z);
                const float last =
                    static_cast<float>(std::max(1, terrain->Data->HeightmapResolution() - 1));
                glUniform2f(glGetUniformLocation(program, "uStep"), terrain->Data->Size.x / last,
                            terrain->Data->Size.z / last);
                glUniform1i(glGetUniformLocation(program, "uLastSample"),
                            terrain->Data->HeightmapResolution() - 1);
                sampleAt = glGetUniformLocation(program, "uChunkSample");
                Uniform(program, "uModel", glm::translate(Matrix4(1.0f), corner));
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, p.gpu->splat0);
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, p.gpu->splat1);
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D_ARRAY, layers);
                glActiveTexture(GL_TEXTURE3);
                glBindTexture(GL_TEXTURE_2D, context.programs.shadowMap);
                glBindVertexArray(p.gpu->vao);
                glBindBuffer(GL_ARRAY_BUFFER, p.gpu->vbo);
            }
            if (how != Paint::Blend) {
                const int layer = std::countr_zero(layers);
                glUniform1f(glGetUniformLocation(program, "uLayer"), static_cast<float>(layer));
                glUniform1f(glGetUniformLocation(program, "uLayerTile"),
                            layer < 8 ? tiles[layer] : 1.0f);
                if (how == Paint::Pair) {
                    const int second = std::countr_zero(layers & (layers - 1));
                    glUniform1f(glGetUniformLocation(program, "uLayerB"),
                                static_cast<float>(second));
                    glUniform1f(glGetUniformLocation(program, "uLayerTileB"), tiles[second]);
                    float pick[4] = {0, 0, 0, 0}, pickB[4] = {0, 0, 0, 0};
                    pick[layer] = pickB[second] = 1.0f;
                    glUniform4fv(glGetUniformLocation(program, "uPick"), 1, pick);
                    glUniform4fv(glGetUniformLocation(program, "uPickB"), 1, pickB);
                }
            }
            // Each chunk's vertices start a block of their own; the indices count within it.
            const std::size_t base =
                static_cast<std::size_t>(chunk.chunk) * lod::kChunkVertices * sizeof(lod::Vertex);
            const int columns = std::max(1, p.gpu->grid.columns);
            glUniform2i(sampleAt, chunk.chunk % columns * lod::kChunkQuads,
                        chunk.chunk / columns * lod::kChunkQuads);
            glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, sizeof(lod::Vertex),
                                  reinterpret_cast<void*>(base + offsetof(lod::Vertex, nx)));
            glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(lod::Vertex),
                                  reinterpret_cast<void*>(base + offsetof(lod::Vertex, height)));
            const auto level = static_cast<std::size_t>(chunk.level);
            const auto skirts = static_cast<std::size_t>(chunk.skirts);
            const int count = levels.count[level][skirts];
            glDrawElements(
                GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                reinterpret_cast<void*>(static_cast<std::size_t>(levels.first[level][skirts]) *
                                        sizeof(std::uint16_t)));
            ++context.stats.drawCalls;
            ++context.stats.terrainChunks;
            context.stats.triangles += count / 3;
        }
    };
    for (const Planned& p : planned) {
        // Ground under the casters first: it is nearest the eye more often than not.
        std::vector<Shade> shades;
        shades.reserve(p.draws.size());
        const Vector3 corner = p.terrain->Owner().GetTransform().Position();
        for (const lod::ChunkDraw& chunk : p.draws)
            shades.push_back(
                shade(corner, p.gpu->grid.chunks[static_cast<std::size_t>(chunk.chunk)]));
        const GlPrograms& gp = context.programs;
        const Shade kinds[2] = {Shade::Shadowed, Shade::Unshadowed};
        const GLuint blends[2] = {gp.terrain, gp.terrainUnshadowed};
        for (int k = 0; k < 2; ++k) {
            draw(gp.terrainSingle[k], p, shades, kinds[k], Paint::Single);
            draw(gp.terrainPair[k], p, shades, kinds[k], Paint::Pair);
            draw(blends[k], p, shades, kinds[k], Paint::Blend);
        }
        if (context.flushTerrains) glFlush();
    }
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, context.programs.shadowMap);
    glActiveTexture(GL_TEXTURE0);
}

void DrawMeshes(const PassContext& context, const Batches& batches, const Matrix4& viewProjection,
                const Vector3& light) {
    GLuint program = 0;
    GLint colorLocation = -1, unlitLocation = -1, receiveLocation = -1;
    auto use = [&](GLuint next) {
        if (next == program) return;
        program = next;
        glUseProgram(program);
        Uniform(program, "uViewProj", viewProjection);
        glUniform3fv(glGetUniformLocation(program, "uLight"), 1, &light[0]);
        colorLocation = glGetUniformLocation(program, "uColor");
        unlitLocation = glGetUniformLocation(program, "uUnlit");
        receiveLocation = glGetUniformLocation(program, "uReceive");
    };
    std::vector<Matrix4> models;
    for (const auto& key : batches.order) {
        if (IsText(key)) continue;
        const auto& batch = batches.members.at(key);
        GpuMesh& gpu = context.resources.Upload(batch.front()->SharedMesh);
        if (gpu.count == 0) continue;
        ModelsOf(batch, models);
        const Material fallback;
        const Material& material = key.second ? *key.second : fallback;
        const bool textured = material.Texture != nullptr;
        use(textured ? context.programs.meshTextured : context.programs.mesh);
        glUniform4f(colorLocation, material.Color.r, material.Color.g, material.Color.b,
                    material.Alpha);
        glUniform1i(unlitLocation, material.Unlit ? 1 : 0);
        glUniform1i(receiveLocation, batch.front()->ReceiveShadows ? 1 : 0);
        if (textured) {
            const GLuint texture = context.resources.Texture(material.Texture, false);
            glActiveTexture(GL_TEXTURE4);
            glBindTexture(GL_TEXTURE_2D, texture);
            glUniform1i(glGetUniformLocation(program, "uTexture"), 4);
            glUniform2f(glGetUniformLocation(program, "uTiling"), material.Tiling.x,
                        material.Tiling.y);
            glActiveTexture(GL_TEXTURE0);
        }
        DrawInstances(context, gpu, models);
    }
}

void DrawTexts(const PassContext& context, const Batches& batches, const Matrix4& viewProjection) {
    bool any = false;
    for (const auto& key : batches.order) any = any || IsText(key);
    if (!any) return;
    const GLuint program = context.programs.text;
    glEnable(GL_BLEND);
    if (!context.counting) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Text lies a hair in front of its plate; far off that gap is below the depth buffer's
    // resolution, and the plate would cover parts of the glyphs. Pull the text towards the camera
    // by a few depth steps, whatever the distance.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glUseProgram(program);
    Uniform(program, "uViewProj", viewProjection);
    glUniform1i(glGetUniformLocation(program, "uAtlas"), 0);
    std::vector<Matrix4> models;
    for (const auto& key : batches.order) {
        if (!IsText(key)) continue;
        const auto& batch = batches.members.at(key);
        GpuMesh& gpu = context.resources.Upload(batch.front()->SharedMesh);
        if (gpu.count == 0) continue;
        const Material& material = *key.second;
        const GLuint atlas = context.resources.FontAtlas(material.Font);
        ModelsOf(batch, models);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glUniform4f(glGetUniformLocation(program, "uColor"), material.Color.r, material.Color.g,
                    material.Color.b, material.Alpha);
        glUniform3fv(glGetUniformLocation(program, "uOutline"), 1, &material.OutlineColor[0]);
        DrawInstances(context, gpu, models);
    }
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    if (!context.counting) glDisable(GL_BLEND);
}

}  // namespace golfview::platform::passes
