#include "platform/render/TerrainPass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

namespace golfview::platform::passes {
namespace {

// A terrain with the chunks it draws.
struct Planned {
    platform::Terrain* Terrain;
    GpuTerrain* Gpu;
    std::vector<lod::ChunkDraw> Draws;
};

// Whether shadow may reach a chunk: only such chunks read the shadow map.
enum class Shade { Shadowed, Unshadowed };
// How a chunk's ground is painted: one layer, two layers of the first splat plane (whose
// weights one fetch of it gives), or the whole blend.
enum class Paint { Single, Pair, Blend };
// The layers of the first splat plane, as bits of a chunk's layer mask.
constexpr unsigned kFirstPlaneLayers = (1u << kSplatPlaneLayers) - 1u;

// What every terrain of the pass is drawn under.
struct TerrainView {
    const PassContext& Context;
    const lod::LodView& View;
    const Vector3& Light;
};

// Every terrain uploaded with its chunks chosen, the one with the nearest ground first, so the
// depth test spares what lies behind it.
std::vector<Planned> PlanTerrains(const PassContext& context, const std::vector<Terrain*>& terrains,
                                  const lod::LodView& view) {
    std::vector<Planned> planned;
    for (Terrain* terrain : terrains)
        planned.push_back({terrain, &context.Resources.Upload(terrain->Data), {}});
    for (Planned& p : planned) {
        std::vector<lod::Cover> covers;
        for (const Planned& other : planned) {
            if (other.Terrain == p.Terrain || other.Gpu->Grid.Spacing.x >= p.Gpu->Grid.Spacing.x)
                continue;
            covers.push_back({&other.Gpu->Grid, other.Terrain->Owner().GetTransform().Position()});
        }
        p.Draws = lod::SelectChunks(p.Gpu->Grid, p.Terrain->Owner().GetTransform().Position(), view,
                                    covers);
    }
    if (!view.FullDetail) {
        auto nearest = [](const Planned& p) {
            return p.Draws.empty() ? INFINITY : p.Draws.front().Distance;
        };
        std::stable_sort(planned.begin(), planned.end(), [&](const Planned& a, const Planned& b) {
            return nearest(a) < nearest(b);
        });
    }
    return planned;
}

std::vector<Shade> ShadesOf(const Planned& p, const ShadowCover* cover) {
    std::vector<Shade> shades;
    shades.reserve(p.Draws.size());
    const Vector3 corner = p.Terrain->Owner().GetTransform().Position();
    for (const lod::ChunkDraw& chunk : p.Draws) {
        const lod::Chunk& box = p.Gpu->Grid.Chunks[static_cast<std::size_t>(chunk.Chunk)];
        shades.push_back(cover != nullptr && cover->Reaches(corner + box.Min, corner + box.Max)
                             ? Shade::Shadowed
                             : Shade::Unshadowed);
    }
    return shades;
}

unsigned LayersOf(const Planned& p, const lod::ChunkDraw& chunk) {
    const auto i = static_cast<std::size_t>(chunk.Chunk);
    return i < p.Gpu->Layers.size() ? p.Gpu->Layers[i] : 0u;
}

Paint PaintOf(unsigned layers) {
    if (std::has_single_bit(layers)) return Paint::Single;
    return std::popcount(layers) == 2 && (layers & ~kFirstPlaneLayers) == 0u ? Paint::Pair
                                                                             : Paint::Blend;
}

// Sets a program up for a terrain's chunks: its uniforms, splat map, layer pictures and
// vertices. `tiles` receives the layers' repeats.
void BeginTerrain(const TerrainView& pass, const GlProgram& program, const Planned& p,
                  float (&tiles)[kTerrainLayers]) {
    const Terrain* terrain = p.Terrain;
    const Vector3 corner = terrain->Owner().GetTransform().Position();
    glUseProgram(program.Id);
    SetMatrix(program.ViewProj, pass.View.ViewProjection);
    glUniform3fv(program.Light, 1, &pass.Light[0]);
    const TerrainLayerLooks* looks = terrain->Looks.get();
    const GLuint layers = pass.Context.Resources.Texture(
        looks ? std::shared_ptr<const TextureImage>(terrain->Looks, &looks->Images) : nullptr,
        true);
    std::fill(std::begin(tiles), std::end(tiles), 1.0f);
    for (std::size_t i = 0; looks != nullptr && i < kTerrainLayers && i < looks->Tiles.size(); ++i)
        tiles[i] = looks->Tiles[i];
    glUniform1fv(program.Tile, kTerrainLayers, tiles);
    glUniform2f(program.Size, terrain->Data->Size.x, terrain->Data->Size.z);
    const float last = static_cast<float>(std::max(1, terrain->Data->HeightmapResolution() - 1));
    glUniform2f(program.Step, terrain->Data->Size.x / last, terrain->Data->Size.z / last);
    glUniform1i(program.LastSample, terrain->Data->HeightmapResolution() - 1);
    glUniform1i(program.Columns, std::max(1, p.Gpu->Grid.Columns));
    SetMatrix(program.Model, glm::translate(Matrix4(1.0f), corner));
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kSplat0Unit);
    glBindTexture(GL_TEXTURE_2D, p.Gpu->Splat0);
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kSplat1Unit);
    glBindTexture(GL_TEXTURE_2D, p.Gpu->Splat1);
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kLayersUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, layers);
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, pass.Context.Programs.ShadowMap);
    glBindVertexArray(p.Gpu->Vao);
}

// The layer or two a chunk painted with one or two layers shows.
void SetPaint(const GlProgram& program, unsigned layers, Paint how,
              const float (&tiles)[kTerrainLayers]) {
    if (how == Paint::Blend) return;
    const int layer = std::countr_zero(layers);
    glUniform1f(program.Layer, static_cast<float>(layer));
    glUniform1f(program.LayerTile, layer < kTerrainLayers ? tiles[layer] : 1.0f);
    if (how != Paint::Pair) return;
    const int second = std::countr_zero(layers & (layers - 1));
    glUniform1f(program.LayerB, static_cast<float>(second));
    glUniform1f(program.LayerTileB, tiles[second]);
    float pick[kSplatPlaneLayers] = {}, pickB[kSplatPlaneLayers] = {};
    pick[layer] = pickB[second] = 1.0f;
    glUniform4fv(program.Pick, 1, pick);
    glUniform4fv(program.PickB, 1, pickB);
}

// The chunks of a terrain drawn at once: of one shade, one paint and (for one or two layers)
// the same layers, nearest first. Its indices are a run of the terrain's index buffer.
struct Group {
    Shade Kind;
    Paint How;
    unsigned Layers;
    std::vector<const lod::ChunkDraw*> Chunks;
    std::size_t First = 0, Count = 0;
};

// The terrain's chunks in groups: ground under the casters first (it is nearest the eye more
// often than not), then by paint, one layer before two before the blend; groups of the same
// paint in the order of their nearest chunk.
std::vector<Group> GroupsOf(const Planned& p, const std::vector<Shade>& shades) {
    std::vector<Group> groups;
    for (const Shade kind : {Shade::Shadowed, Shade::Unshadowed}) {
        for (const Paint how : {Paint::Single, Paint::Pair, Paint::Blend}) {
            const std::size_t from = groups.size();
            for (std::size_t i = 0; i < p.Draws.size(); ++i) {
                const unsigned layers = LayersOf(p, p.Draws[i]);
                if (shades[i] != kind || PaintOf(layers) != how) continue;
                // The blend reads every layer: one group holds all its chunks.
                const unsigned key = how == Paint::Blend ? 0u : layers;
                auto group =
                    std::find_if(groups.begin() + static_cast<std::ptrdiff_t>(from), groups.end(),
                                 [key](const Group& g) { return g.Layers == key; });
                if (group == groups.end()) {
                    groups.push_back({kind, how, key, {}});
                    group = groups.end() - 1;
                }
                group->Chunks.push_back(&p.Draws[i]);
            }
        }
    }
    return groups;
}

// Lays the groups' indices into the terrain's index buffer, each chunk's level and skirts offset
// to its block of vertices, unless the buffer holds them already.
void FillIndices(const Planned& p, std::vector<Group>& groups) {
    const lod::LevelIndices& levels = lod::ChunkIndices();
    std::vector<std::uint32_t> key;
    std::size_t total = 0;
    for (Group& group : groups) {
        group.First = total;
        key.push_back(~0u);
        for (const lod::ChunkDraw* chunk : group.Chunks) {
            key.push_back(static_cast<std::uint32_t>(chunk->Chunk) << 8 |
                          static_cast<std::uint32_t>(chunk->Level) << 4 |
                          static_cast<std::uint32_t>(chunk->Skirts));
            total +=
                static_cast<std::size_t>(levels.Count[static_cast<std::size_t>(chunk->Level)]
                                                     [static_cast<std::size_t>(chunk->Skirts)]);
        }
        group.Count = total - group.First;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.Gpu->Indices);
    if (key == p.Gpu->DrawKey) return;
    std::vector<std::uint32_t> indices;
    indices.reserve(total);
    for (const Group& group : groups) {
        for (const lod::ChunkDraw* chunk : group.Chunks) {
            const auto level = static_cast<std::size_t>(chunk->Level);
            const auto skirts = static_cast<std::size_t>(chunk->Skirts);
            const auto base = static_cast<std::uint32_t>(chunk->Chunk) *
                              static_cast<std::uint32_t>(lod::kChunkVertices);
            const auto from = levels.Indices.begin() + levels.First[level][skirts];
            const auto to = from + levels.Count[level][skirts];
            for (auto at = from; at != to; ++at) indices.push_back(base + *at);
        }
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STREAM_DRAW);
    p.Gpu->DrawKey = std::move(key);
}

// A terrain's chunks, a draw a group, each with the program of its shade and paint.
void DrawGroups(const TerrainView& pass, const Planned& p, const std::vector<Group>& groups) {
    const GlPrograms& gp = pass.Context.Programs;
    const GlProgram* current = nullptr;
    float tiles[kTerrainLayers] = {};
    for (const Group& group : groups) {
        const int k = group.Kind == Shade::Shadowed ? 0 : 1;
        const GlProgram& program = group.How == Paint::Single ? gp.TerrainSingle[k]
                                   : group.How == Paint::Pair ? gp.TerrainPair[k]
                                   : k == 0                   ? gp.Terrain
                                                              : gp.TerrainUnshadowed;
        if (&program != current) {
            current = &program;
            BeginTerrain(pass, program, p, tiles);
        }
        SetPaint(program, group.Layers, group.How, tiles);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(group.Count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(group.First * sizeof(std::uint32_t)));
        ++pass.Context.Stats.DrawCalls;
        pass.Context.Stats.TerrainChunks += static_cast<int>(group.Chunks.size());
        pass.Context.Stats.Triangles += static_cast<long long>(group.Count / 3);
    }
}

}  // namespace

lod::LodView LodViewOf(const Engine& engine, const Camera& camera, const Matrix4& viewProjection,
                       int height) {
    lod::LodView view;
    view.ViewProjection = viewProjection;
    view.Eye = camera.Owner().GetTransform().Position();
    view.Orthographic = camera.Orthographic;
    view.PixelsPerMetre =
        camera.Orthographic
            ? static_cast<float>(height) / (2.0f * std::max(camera.OrthographicSize, 1e-6f))
            : static_cast<float>(height) /
                  (2.0f * std::tan(glm::radians(camera.FieldOfView) * 0.5f));
    view.FullDetail = engine.TerrainFullDetail;
    view.MaxPixelError *= engine.TerrainErrorScale;
    return view;
}

void DrawTerrains(const PassContext& context, const std::vector<Terrain*>& terrains,
                  const lod::LodView& view, const Vector3& light, const ShadowCover* cover) {
    const TerrainView pass{context, view, light};
    for (const Planned& p : PlanTerrains(context, terrains, view)) {
        std::vector<Group> groups = GroupsOf(p, ShadesOf(p, cover));
        glBindVertexArray(p.Gpu->Vao);
        FillIndices(p, groups);
        DrawGroups(pass, p, groups);
        if (context.FlushTerrains) glFlush();
    }
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, context.Programs.ShadowMap);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace golfview::platform::passes
