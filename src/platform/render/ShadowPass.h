#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"
#include "platform/engine/Mesh.h"
#include "platform/render/GlPasses.h"
#include "platform/render/ViewKey.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

// The sun's shadow: its view, where its casters lie, their depth map, and the map bound for the
// lit programs.
namespace golfview::platform::passes {

// The sun's view over a square around the point the camera looks at.
Matrix4 LightViewProjection(const Camera& camera, const DirectionalLight& sun,
                            const Vector3& light);

// Where the shadow casters lie in the sun's view, in cells of its map: ground outside every
// marked cell is lit whatever the map holds.
class ShadowCover {
public:
    explicit ShadowCover(const Matrix4& lightViewProjection) : _light(lightViewProjection) {}
    const Matrix4& Light() const { return _light; }
    void Mark(const Bounds& world);
    // Whether shadow may fall anywhere in the world box.
    bool Reaches(const Vector3& lo, const Vector3& hi) const;

private:
    static constexpr int kCells = 64;
    // The cells of the map under a world box, clamped to the map: x0, y0, x1, y1; none when
    // the box lies wholly outside it.
    bool Cells(const Vector3& lo, const Vector3& hi, int (&cells)[4]) const;
    Matrix4 _light;
    std::array<bool, kCells * kCells> _marked{};
};
// What the sun's map is drawn from: the light, and each caster mesh with one placement per
// instance, in drawing order. The same casters under the same light make the same map.
struct ShadowCasters {
    Matrix4 Light{1.0f};
    // Weak: a kept list never keeps a mesh alive.
    std::vector<std::pair<std::weak_ptr<const Mesh>, std::vector<Matrix4>>> Meshes;
    ViewKey Key;  // of all the above
    bool operator==(const ShadowCasters& other) const { return Key == other.Key; }
};
// What the camera sees, for the casters: the view's world-to-clip, the direction the light
// travels and the lowest ground a shadow can fall on.
struct ShadowView {
    Matrix4 ViewProjection{1.0f};
    Vector3 Light{0.0f, -1.0f, 0.0f};
    float Floor = 0.0f;
};
// The renderers that cast shadows where the camera sees, marking where they lie: a caster whose
// shadow, swept from it along the light down to the floor, lies wholly outside the view changes
// no pixel of it, and is left out.
ShadowCasters CollectShadowCasters(const std::vector<Renderer*>& renderers, ShadowCover& cover,
                                   const ShadowView& view);
// Their depth into the sun's map; leaves the map's framebuffer bound.
void DrawShadowCasters(const PassContext& context, const ShadowCasters& casters);
// The shadow map and its matrix, for the lit programs.
void BindShadows(const PassContext& context, bool shadows, const Matrix4& lightViewProjection);

}  // namespace golfview::platform::passes
