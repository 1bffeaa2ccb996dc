#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"
#include "platform/engine/Mesh.h"
#include "platform/render/GlPasses.h"
#include "platform/render/ViewKey.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The sun's shadow: its view, where its casters lie, their depth map, and the map bound for the
// lit programs.
namespace golfview::platform::passes {

// The sun's map over the ground the camera sees. The ground that takes shadows is a square of the
// sun's ShadowArea around the point the camera looks at, which moves with the camera; the map
// covers the part of it the view can see, with a margin, in texels of a grid fixed in the light's
// plane and a depth range in fixed steps along the light. So a map drawn for one view serves the
// views after it until the ground they see leaves it, and a kept map reads the same as a fresh one.
struct ShadowSquare {
    Vector3 Light{0.0f, -1.0f, 0.0f};  // the direction the map was fitted for
    float Area = 0.0f;                 // the sun's ShadowArea it was fitted for
    // The map's first texel and its drawn extent, in texels of the light's plane (x, y from the
    // world's origin); the texture beyond the extent holds nothing of this map.
    glm::ivec2 First{0};
    glm::ivec2 Extent{0};
    glm::ivec4 Seen{0};    // the texels of the ground this view sees (x0, y0, x1, y1), within it
    int DepthStep = 0;     // the depth range's centre, in steps along the light
    Matrix4 Matrix{1.0f};  // world to the map's clip space: the texture spans -1 to 1
    // The part of the texture the lit programs read this frame (x0, y0, x1, y1, 0 to 1): the
    // square's ground within the drawn extent. Elsewhere the ground is lit.
    glm::vec4 Clip{0.0f};
};
// The light's frame for this view: `kept` itself (its Clip brought up to date) while the ground
// the view sees, between the heights `floor` and `top`, stays in its extent under the same light;
// otherwise a square fitted again.
ShadowSquare FitShadowSquare(const Camera& camera, const Matrix4& viewProjection,
                             const DirectionalLight& sun, const Vector3& light, float floor,
                             float top, const ShadowSquare* kept);

// Where the shadow casters lie in the sun's view, in cells of its map: ground outside every
// marked cell is lit whatever the map holds.
class ShadowCover {
public:
    explicit ShadowCover(const ShadowSquare& square) : _light(square.Matrix), _square(square) {}
    const Matrix4& Light() const { return _light; }
    const ShadowSquare& Square() const { return _square; }
    void Mark(const Bounds& world);
    // Whether shadow may fall anywhere in the world box.
    bool Reaches(const Vector3& lo, const Vector3& hi) const;
    // Whether the world box lies over the map's drawn extent (or the ground the view sees);
    // `rect` the box in the map's clip space (x0, y0, x1, y1).
    bool Covers(const Vector3& lo, const Vector3& hi, glm::vec4& rect, bool seenOnly = false) const;

private:
    static constexpr int kCells = 64;
    // A world box in the map's clip space: x0, y0, x1, y1.
    glm::vec4 Rect(const Vector3& lo, const Vector3& hi) const;
    // The cells of the map under a world box, clamped to the map: x0, y0, x1, y1; none when
    // the box lies wholly outside it.
    bool Cells(const Vector3& lo, const Vector3& hi, int (&cells)[4]) const;
    Matrix4 _light;
    ShadowSquare _square;
    std::array<bool, kCells * kCells> _marked{};
};
// What the sun's map is drawn from: the light, and each caster mesh with one placement per
// instance, in drawing order. The same casters under the same light make the same map.
struct ShadowCasters {
    Matrix4 Light{1.0f};
    glm::ivec2 Extent{0};  // of the map drawn, in texels
    // Weak: a kept list never keeps a mesh alive.
    std::vector<std::pair<std::weak_ptr<const Mesh>, std::vector<Matrix4>>> Meshes;
    // Each instance's box in the map's clip space (x0, y0, x1, y1).
    std::vector<std::vector<glm::vec4>> Rects;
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
// The renderers that cast shadows on the map's drawn extent, marking where those whose shadow can
// fall in the view lie: a caster whose shadow, swept from it along the light down to the floor,
// lies wholly outside the view changes no pixel of it. The map holds every caster over its extent,
// so that it serves the views after this one.
// `seenOnly` holds only those over the ground this view sees: a map for this view alone.
ShadowCasters CollectShadowCasters(const std::vector<Renderer*>& renderers, ShadowCover& cover,
                                   const ShadowView& view, bool seenOnly = false);
// The texels (x0, y0, x1, y1) of a map drawn from `drawn` that `next` draws otherwise, under the
// same light: those of every caster moved, replaced, added or gone (none when nothing changed).
// Nothing when the whole map is to be drawn: another light or extent, a mesh gone, or a change
// over much of it.
std::optional<glm::ivec4> ChangedTexels(const ShadowCasters& drawn, const ShadowCasters& next);
// Their depth into the sun's map, all of it or the texels `only`; leaves the map's framebuffer
// bound. A part drawn again holds what the whole map drawn would hold there.
void DrawShadowCasters(const PassContext& context, const ShadowCasters& casters,
                       const glm::ivec4* only = nullptr);
// The shadow map, its matrix and the part of it to read, for the lit programs.
void BindShadows(const PassContext& context, bool shadows, const ShadowSquare& square);

}  // namespace golfview::platform::passes
