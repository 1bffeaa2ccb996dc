#pragma once

#include "platform/base/Math.h"
#include "platform/engine/Component.h"

#include <cstdint>

namespace golfview::platform {

class Engine;
class SceneObject;

// A solid box in its object's space (centre and full size), for ray casts and the character
// controller.
class BoxCollider : public Component {
public:
    Vector3 Center{0.0f};
    Vector3 Size{1.0f};
};

struct RaycastHit {
    Vector3 Point{0.0f};
    Vector3 Normal{0.0f, 1.0f, 0.0f};
    float Distance = 0.0f;
    SceneObject* Object = nullptr;
};

// The nearest hit, within maxDistance, of a ray against the active terrains (their height
// fields, bilinearly interpolated) and box colliders on the layers of `layerMask`.
bool Raycast(Engine& engine, const Vector3& origin, const Vector3& direction, float maxDistance,
             std::uint32_t layerMask, RaycastHit& hit);

// Moves its object as a sphere that stops at active box colliders and slides along them.
class CharacterController : public Component {
public:
    float Radius = 0.5f;
    float SkinWidth = 0.01f;
    std::uint32_t CollisionMask = 0xFFFFFFFFu;

    // Moves by `motion` as far as the boxes allow, sliding along the faces it meets; returns
    // whether it touched anything.
    bool Move(const Vector3& motion);
};

}  // namespace golfview::platform
