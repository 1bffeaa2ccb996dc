/*
 * Builds small triangle meshes in code: a capped frustum, a lumpy ball and a flat quad, plus a
 * join that merges one mesh into another. Each builder returns a new Mesh with one texture
 * coordinate per position and triangles as triples of indices into Positions. Append relies on
 * that pairing, because it shifts the indices but copies both vertex lists as they are.
 */
#include "platform/engine/MeshShapes.h"

#include <cmath>
#include <map>
#include <numbers>

namespace golfview::platform {

Mesh Frustum(float radiusBottom, float radiusTop, float height, int segments, float y0) {
    Mesh mesh;
    // Runs to `segments` inclusive: the last column repeats the first one's place with u = 1
    // instead of 0, so a texture closes at the seam. Column i has its bottom vertex at 2i and its
    // top one at 2i + 1.
    for (int i = 0; i <= segments; ++i) {
        const float a =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        mesh.Positions.push_back({radiusBottom * c, y0, radiusBottom * s});
        mesh.Positions.push_back({radiusTop * c, y0 + height, radiusTop * s});
        mesh.TexCoords.push_back({static_cast<float>(i) / static_cast<float>(segments), 0.0f});
        mesh.TexCoords.push_back({static_cast<float>(i) / static_cast<float>(segments), 1.0f});
    }
    for (int i = 0; i < segments; ++i) {
        const auto b = static_cast<std::uint32_t>(2 * i);
        mesh.Triangles.insert(mesh.Triangles.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
    }
    // Caps.
    const auto bottom = static_cast<std::uint32_t>(mesh.Positions.size());
    // With 8 segments the sides fill indices 0 to 17, so the bottom centre becomes 18 and the top
    // centre 19.
    mesh.Positions.push_back({0.0f, y0, 0.0f});
    mesh.Positions.push_back({0.0f, y0 + height, 0.0f});
    mesh.TexCoords.insert(mesh.TexCoords.end(), {{0.5f, 0.0f}, {0.5f, 1.0f}});
    for (int i = 0; i < segments; ++i) {
        const auto b = static_cast<std::uint32_t>(2 * i);
        mesh.Triangles.insert(mesh.Triangles.end(), {bottom, b + 2, b, bottom + 1, b + 1, b + 3});
    }
    return mesh;
}

Mesh Blob(float radius, float squash, float lumpiness, unsigned seed, float centerY) {
    std::vector<Vector3> vertices = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                     {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    std::vector<std::uint32_t> faces = {0, 2, 4, 4, 2, 1, 1, 2, 5, 5, 2, 0,
                                        0, 4, 3, 4, 1, 3, 1, 5, 3, 5, 0, 3};
    for (int level = 0; level < 2; ++level) {
        // Neighbouring faces share an edge, and the sorted pair of its ends finds the midpoint
        // already made, so no vertex is doubled. Two passes go from 6 vertices and 8 faces to 18
        // and 32, then to 66 and 128.
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middle;
        auto mid = [&](std::uint32_t a, std::uint32_t b) {
            const auto key = std::minmax(a, b);
            auto it = middle.find(key);
            if (it != middle.end()) return it->second;
            vertices.push_back(glm::normalize(vertices[a] + vertices[b]));
            const auto index = static_cast<std::uint32_t>(vertices.size() - 1);
            middle.emplace(key, index);
            return index;
        };
        std::vector<std::uint32_t> next;
        for (std::size_t f = 0; f < faces.size(); f += 3) {
            const std::uint32_t a = faces[f], b = faces[f + 1], c = faces[f + 2];
            const std::uint32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            next.insert(next.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        faces = std::move(next);
    }
    Mesh mesh;
    for (const Vector3& v : vertices) {
        // A cheap, repeatable lumpiness from the direction and the seed.
        const float n = std::sin(v.x * 7.1f + static_cast<float>(seed)) *
                        std::sin(v.y * 5.3f + 1.7f * static_cast<float>(seed)) *
                        std::sin(v.z * 6.7f + 0.3f * static_cast<float>(seed));
        // The noise lies between -1 and 1, so radius 2 with lumpiness 0.1 stays between 1.8 and
        // 2.2; squash scales only the height.
        const float r = radius * (1.0f + lumpiness * n);
        mesh.Positions.push_back({v.x * r, centerY + v.y * r * squash, v.z * r});
        mesh.TexCoords.push_back({v.x * 0.5f + 0.5f, v.y * 0.5f + 0.5f});
    }
    mesh.Triangles = std::move(faces);
    return mesh;
}

Mesh Quad(float x0, float y0, float x1, float y1) {
    Mesh mesh;
    mesh.Positions = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    mesh.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.Triangles = {0, 1, 2, 0, 2, 3};
    return mesh;
}

void Append(Mesh& to, const Mesh& from) {
    // Taken before the insert, while it is still the old vertex count: with 4 of them, an incoming
    // index 2 becomes 6.
    const auto offset = static_cast<std::uint32_t>(to.Positions.size());
    to.Positions.insert(to.Positions.end(), from.Positions.begin(), from.Positions.end());
    to.TexCoords.insert(to.TexCoords.end(), from.TexCoords.begin(), from.TexCoords.end());
    for (std::uint32_t index : from.Triangles) to.Triangles.push_back(index + offset);
}

}  // namespace golfview::platform
