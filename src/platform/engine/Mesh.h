#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/TextureImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace golfview::platform {

// An axis-aligned box: centre and half-extents.
struct Bounds {
    Vector3 Center{0.0f};
    Vector3 Extents{0.0f};

    Vector3 Min() const { return Center - Extents; }
    Vector3 Max() const { return Center + Extents; }
    // Faces included.
    bool Contains(const Vector3& p) const {
        const Vector3 lo = Min();
        const Vector3 hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z &&
               p.z <= hi.z;
    }
    static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) {
        return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
};

// CPU-side mesh data; a renderer backend uploads it.
struct Mesh {
    std::vector<Vector3> Positions;
    std::vector<Vector2> TexCoords;
    std::vector<std::uint32_t> Triangles;

    // Box of the positions in the mesh's own space; zero-sized at the origin when empty.
    Bounds LocalBounds() const;
};

struct Material {
    std::string Name;
    Vector3 Color{1.0f};
    float Alpha = 1.0f;
    std::shared_ptr<const TextureImage> Texture;  // null for plain colour
    Vector2 Tiling{1.0f};
    // Drawn in its plain colour without light, as a picture read back as a colour code needs.
    bool Unlit = false;
    // World-space text: the mesh's texture coordinates address this font's distance field.
    std::shared_ptr<const class SdfFont> Font;
    Vector3 OutlineColor{0.0f};
};

// Draws a mesh with a material at its object's placement.
class Renderer : public Component {
public:
    std::shared_ptr<const Mesh> SharedMesh;
    std::shared_ptr<const Material> SharedMaterial;
    bool CastShadows = true;
    bool ReceiveShadows = true;

    // The world box of the mesh under the object's transform: the box around the eight corners
    // of the local box, each carried into the world.
    Bounds WorldBounds() const;
};

// The mesh that ray casts and collisions use.
class MeshCollider : public Component {
public:
    std::shared_ptr<const Mesh> SharedMesh;
};

}  // namespace golfview::platform
