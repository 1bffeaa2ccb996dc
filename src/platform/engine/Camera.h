#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace golfview::platform {

// Pixels a camera renders into, kept on the CPU side after read-back (RGBA8, rows from the
// bottom up, as the GL reads them).
struct RenderTexture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
};

class Engine;

class Camera : public Component {
public:
    // The view the user sees; facing markers turn towards it.
    bool IsMain = false;
    // The first enabled main camera of the loaded scenes, or null.
    static Camera* Main(Engine& engine);

    bool Orthographic = false;
    float OrthographicSize = 5.0f;  // half the view height in world units
    float FieldOfView = 60.0f;      // vertical, degrees
    float NearClip = 0.3f;
    float FarClip = 1000.0f;
    std::uint32_t CullingMask = 0xFFFFFFFFu;  // one bit per render layer
    std::shared_ptr<RenderTexture> TargetTexture;
    Vector3 ClearColor{0.55f, 0.72f, 0.92f};
    bool ClearToSky = true;  // a gradient sky; otherwise the plain clear colour

    // The ray from the camera through a screen point (pixels, y up from the bottom edge) of a
    // view of that size; its direction has unit length.
    void ScreenPointToRay(const Vector2& screen, int width, int height, Vector3& origin,
                          Vector3& direction) const;
    // The screen point (pixels, y up from the bottom edge) of a world position on a view of that
    // size, the inverse of ScreenPointToRay; none for a point on or behind the camera's plane.
    std::optional<Vector2> WorldToScreenPoint(const Vector3& world, int width, int height) const;
};

}  // namespace golfview::platform
