#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Terrain.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// A terrain drawn in square chunks, each at the coarsest level of detail whose height error
// stays under a pixel on screen (geomipmapping). The height data keep their resolution: only the
// drawing adapts. Chunks of different levels meet without cracks because every inner chunk edge
// hangs a skirt into the ground, which only shows where the neighbour's edge leaves a gap.
namespace golfview::platform::lod {

// Quads along a chunk's side at full detail; level L draws every 2^L-th sample.
constexpr int kChunkQuads = 32;
constexpr int kLevels = 6;
constexpr int kSide = kChunkQuads + 1;
// A chunk's vertices: its grid, then one skirt copy of each edge (south, north, west, east).
constexpr int kGridVertices = kSide * kSide;
constexpr int kChunkVertices = kGridVertices + 4 * kSide;

// What the GPU reads per vertex: its height in metres and its normal in 8-bit fractions. Its
// sample (column and row) follows from its index in the chunk and the chunk's first sample, as
// BuildChunks lays them out and the terrain vertex shader reads them (its grid is kSide = 33 a
// side, skirts at EdgeVertex), and its position and splat coordinate from the sample and the
// terrain's size.
struct Vertex {
    float Height;
    std::int8_t Nx, Ny, Nz, Pad;
};
static_assert(sizeof(Vertex) == 8);
static_assert(kSide == 33, "shaders/terrain.vert lays a chunk out 33 vertices a side");

// The grid vertex on a chunk's edge (south, north, west, east) that its skirt's j-th vertex
// hangs from, and takes its sample from.
constexpr int EdgeVertex(int edge, int j) {
    return edge == 0   ? j
           : edge == 1 ? kChunkQuads * kSide + j
           : edge == 2 ? j * kSide
                       : j * kSide + kChunkQuads;
}

// A chunk's error is also kept for each of kParts x kParts parts, kPartQuads a side: a chunk
// seen at a slant spans many distances, and its worst error may lie where it looks small.
constexpr int kParts = 4;
constexpr int kPartQuads = kChunkQuads / kParts;
using PartErrors = std::array<float, kLevels>;

struct Chunk {
    // Bounds in the terrain's frame, metres.
    Vector3 Min, Max;
    // The largest height difference, metres, between a level's surface and the samples of each
    // part, row by row from the south-west.
    std::array<PartErrors, kParts * kParts> PartError{};
    // The same over the whole chunk.
    float Error(int level) const;
};

struct ChunkGrid {
    int Columns = 0, Rows = 0;  // chunks east and north
    Vector2 Spacing{1.0f};      // metres between samples, east and north
    std::vector<Chunk> Chunks;  // row by row from the south-west
    std::size_t VertexCount() const;
};

// The chunks a terrain of that resolution cuts into.
inline int ChunksPerSide(int heightmapResolution) {
    return std::max(1, (heightmapResolution - 1 + kChunkQuads - 1) / kChunkQuads);
}

// Bounds and errors of every chunk, and (when `vertices` is given, room for ChunksPerSide()
// squared chunks) the vertices, chunk after chunk. Samples past the last row or column repeat
// it, so any resolution divides into chunks.
ChunkGrid BuildChunks(const TerrainData& data, Vertex* vertices);

// The splat layers each chunk's ground can show (bit L for layer L): every layer with weight in
// a texel the filter reads anywhere over the chunk. A chunk of one layer is drawn without the
// splat map.
std::vector<std::uint8_t> ChunkLayers(const TerrainData& data, const ChunkGrid& grid);

// The skirts a chunk hangs: one bit an edge (south, north, west, east). Only an edge whose
// neighbour is drawn at another level can open a crack.
constexpr int kSkirtMasks = 16;

// The 16-bit indices of every level of a chunk with every choice of skirts, shared by all chunks
// of all terrains: the grid's triangles first, then the skirts'.
struct LevelIndices {
    std::vector<std::uint16_t> Indices;
    std::array<std::array<int, kSkirtMasks>, kLevels> First{}, Count{};
};
const LevelIndices& ChunkIndices();

// What the selection needs of the camera.
struct LodView {
    Matrix4 ViewProjection{1.0f};
    Vector3 Eye{0.0f};
    // Pixels per metre at one metre's distance (perspective) or at any distance (orthographic).
    float PixelsPerMetre = 1.0f;
    bool Orthographic = false;
    // A little under a pixel: a coarser level moves the edges of the painted ground by as much.
    float MaxPixelError = 0.9f;
    // Every chunk at level 0, none left out: the reference the other choices are checked against.
    bool FullDetail = false;
};

// Another terrain drawn over part of this one: its chunks and its south-west corner.
struct Cover {
    const ChunkGrid* Grid;
    Vector3 Origin;
    // Whether that terrain lies wholly above the world box there: over its whole footprint,
    // and no lower anywhere than the box's top.
    bool Hides(const Vector3& lo, const Vector3& hi) const;
};

struct ChunkDraw {
    int Chunk = 0;
    int Level = 0;
    int Skirts = 0;  // mask of kSkirtMasks
    float Distance = 0.0f;
};

// The chunks to draw, nearest first, each at its level and with skirts on the edges it shares
// with a drawn chunk of another level: chunks outside the view are left out, and so are those
// another terrain hides.
std::vector<ChunkDraw> SelectChunks(const ChunkGrid& grid, const Vector3& origin,
                                    const LodView& view, const std::vector<Cover>& covers);

}  // namespace golfview::platform::lod
