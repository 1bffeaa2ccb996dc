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
    SetMatrix(program.Model, glm::translate(Matrix4(1.0f), corner));
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kSplat0Unit);
    glBindTexture(GL_TEXTURE_2D, p.Gpu->Splat0);
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kSplat1Unit);
    glBindTexture(GL_TEXTURE_2D, p.Gpu->Splat1);
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kLayersUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, layers);
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kNormalsUnit);
    glBindTexture(GL_TEXTURE_2D, p.Gpu->Normals);
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, pass.Context.Programs.ShadowMap);
    glBindVertexArray(p.Gpu->Vao);
    glBindBuffer(GL_ARRAY_BUFFER, p.Gpu->Vbo);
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

void DrawChunk(const PassContext& context, const GlProgram& program, const GpuTerrain& gpu,
               const lod::ChunkDraw& chunk) {
    // Each chunk's vertices start a block of their own; the indices count within it.
    const std::size_t base =
        static_cast<std::size_t>(chunk.Chunk) * lod::kChunkVertices * sizeof(lod::Vertex);
    const int columns = std::max(1, gpu.Grid.Columns);
    glUniform2i(program.ChunkSample, chunk.Chunk % columns * lod::kChunkQuads,
                chunk.Chunk / columns * lod::kChunkQuads);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(lod::Vertex),
                          reinterpret_cast<void*>(base + offsetof(lod::Vertex, Height)));
    const lod::LevelIndices& levels = lod::ChunkIndices();
    const auto level = static_cast<std::size_t>(chunk.Level);
    const auto skirts = static_cast<std::size_t>(chunk.Skirts);
    const int count = levels.Count[level][skirts];
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(levels.First[level][skirts]) *
                                           sizeof(std::uint16_t)));
    ++context.Stats.DrawCalls;
    ++context.Stats.TerrainChunks;
    context.Stats.Triangles += count / 3;
}

// A terrain's chunks of one shade and one paint, with the program that draws them.
void DrawChunks(const TerrainView& pass, const GlProgram& program, const Planned& p,
                const std::vector<Shade>& shades, Shade kind, Paint how) {
    bool first = true;
    float tiles[kTerrainLayers] = {};
    for (std::size_t i = 0; i < p.Draws.size(); ++i) {
        const lod::ChunkDraw& chunk = p.Draws[i];
        const unsigned layers = LayersOf(p, chunk);
        if (shades[i] != kind || PaintOf(layers) != how) continue;
        if (first) {
            first = false;
            BeginTerrain(pass, program, p, tiles);
        }
        SetPaint(program, layers, how, tiles);
        DrawChunk(pass.Context, program, *p.Gpu, chunk);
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
    const GlPrograms& gp = context.Programs;
    const Shade kinds[2] = {Shade::Shadowed, Shade::Unshadowed};
    const GlProgram* blends[2] = {&gp.Terrain, &gp.TerrainUnshadowed};
    for (const Planned& p : PlanTerrains(context, terrains, view)) {
        // Ground under the casters first: it is nearest the eye more often than not.
        const std::vector<Shade> shades = ShadesOf(p, cover);
        for (int k = 0; k < 2; ++k) {
            DrawChunks(pass, gp.TerrainSingle[k], p, shades, kinds[k], Paint::Single);
            DrawChunks(pass, gp.TerrainPair[k], p, shades, kinds[k], Paint::Pair);
            DrawChunks(pass, *blends[k], p, shades, kinds[k], Paint::Blend);
        }
        if (context.FlushTerrains) glFlush();
    }
    glActiveTexture(GL_TEXTURE0 + GlPrograms::kShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, context.Programs.ShadowMap);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace golfview::platform::passes
