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

// What the GPU reads per vertex: the sample's column and row (east and north from the terrain's
// corner, in samples), its height in metres and its normal in 8-bit fractions. The position and
// the splat coordinate follow from the sample and the terrain's size.
struct Vertex {
    std::uint16_t column, row;
    float height;
    std::int8_t nx, ny, nz, pad;
};
static_assert(sizeof(Vertex) == 12);

struct Chunk {
    // Bounds in the terrain's frame, metres.
    Vector3 min, max;
    // The largest height difference, metres, between a level's surface and the samples.
    std::array<float, kLevels> error{};
};

struct ChunkGrid {
    int columns = 0, rows = 0;  // chunks east and north
    std::vector<Chunk> chunks;  // row by row from the south-west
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

// The 16-bit indices of every level of a chunk, shared by all chunks of all terrains.
struct LevelIndices {
    std::vector<std::uint16_t> indices;
    std::array<int, kLevels> first{}, count{};
};
const LevelIndices& ChunkIndices();

// What the selection needs of the camera.
struct LodView {
    Matrix4 viewProjection{1.0f};
    Vector3 eye{0.0f};
    // Pixels per metre at one metre's distance (perspective) or at any distance (orthographic).
    float pixelsPerMetre = 1.0f;
    bool orthographic = false;
    float maxPixelError = 0.5f;
    // Every chunk at level 0, none left out: the reference the other choices are checked against.
    bool fullDetail = false;
};

// A rectangle of the ground, in world x and z, drawn by another terrain.
struct GroundRect {
    float minX, minZ, maxX, maxZ;
};

struct ChunkDraw {
    int chunk = 0;
    int level = 0;
    float distance = 0.0f;
};

// The chunks to draw, nearest first, each at its level: chunks outside the view are left out,
// and so are those wholly inside a rectangle that another terrain draws.
std::vector<ChunkDraw> SelectChunks(const ChunkGrid& grid, const Vector3& origin,
                                    const LodView& view, const std::vector<GroundRect>& covered);

// Triangles of a chunk at a level, skirts included.
inline int Triangles(int level) {
    return ChunkIndices().count[static_cast<std::size_t>(level)] / 3;
}

}  // namespace golfview::platform::lod
