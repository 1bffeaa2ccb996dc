/*
 * Answers ray queries against terrains and box colliders, and moves a character through boxes as a
 * sphere that slides along what it meets. Both entry points gather the components of the loaded
 * scenes afresh on each call and filter them by state and layer, so nothing is cached between
 * calls. RayBox is the shared core: it finds where a ray enters a terrain's bounds, hits a
 * collider, or carries the character's centre into a grown box. Move tests box colliders only, not
 * terrain.
 */
#include "platform/physics/Physics.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace golfview::platform {
namespace {

// The layer is used as a bit number in the mask, so it must lie from 0 to 31.
bool Visible(const Component& c, std::uint32_t mask) {
    return c.Enabled() && !c.IsDestroyed() && c.Owner().ActiveInHierarchy() &&
           (mask & (1u << c.Owner().Layer())) != 0;
}

template <class T>
std::vector<T*> All(Engine& engine) {
    std::vector<T*> out;
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) root->GetComponentsInChildren(out);
    }
    return out;
}

// Slab test of a ray against a box [lo, hi]; the entry distance and face normal.
bool RayBox(const Vector3& origin, const Vector3& direction, const Vector3& lo, const Vector3& hi,
            float maxT, float& tHit, Vector3& normal, float* tExit = nullptr) {
    // Distances are in multiples of the direction's length, which need not be 1. From x = -5 with
    // direction x = 2, the slab from -1 to 1 is entered at 2 and left at 3. The ray is in the box
    // while it is in all three slabs: from the latest entry to the earliest exit.
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    Vector3 nearNormal(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to the slab never crosses its faces, and dividing would give no usable
        // distance: it is between them throughout or misses.
        if (std::abs(direction[axis]) < 1e-12f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
            continue;
        }
        float t1 = (lo[axis] - origin[axis]) / direction[axis];
        float t2 = (hi[axis] - origin[axis]) / direction[axis];
        Vector3 n(0.0f);
        n[axis] = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            n[axis] = 1.0f;
        }
        if (t1 > tNear) {
            tNear = t1;
            nearNormal = n;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    if (tFar < 0.0f || tNear > maxT) return false;
    tHit = std::max(tNear, 0.0f);
    // A zero normal tells the caller that the ray began inside the box, where no face was crossed;
    // Move depends on this.
    normal = tNear >= 0.0f ? nearNormal : Vector3(0.0f);
    if (tExit != nullptr) *tExit = tFar;
    return true;
}

// Marches along the ray until it is no longer above the ground, then narrows the crossing down.
// The direction must have length 1, so that steps and limits are world distances. The terrain's
// box is built from its position and size alone, without rotation or scale.
bool RayTerrain(const Terrain& terrain, const Vector3& origin, const Vector3& direction,
                float maxDistance, float& tHit, Vector3& normal) {
    const TerrainData& data = *terrain.Data;
    const Vector3 corner = terrain.Owner().GetTransform().Position();
    float tEnter = 0.0f;
    float tLeave = 0.0f;
    Vector3 unused(0.0f);
    if (!RayBox(origin, direction, corner, corner + data.Size, maxDistance, tEnter, unused,
                &tLeave))
        return false;
    // Beyond the terrain's box there is no ground to hit.
    maxDistance = std::min(maxDistance, tLeave);
    auto above = [&](float t) {
        const Vector3 p = origin + direction * t;
        const float h = data.GetInterpolatedHeight((p.x - corner.x) / data.Size.x,
                                                   (p.z - corner.z) / data.Size.z);
        return p.y - (corner.y + h);
    };
    const float cell =
        std::min(data.Size.x, data.Size.z) / static_cast<float>(data.HeightmapResolution() - 1);
    // Half a grid cell per step: a terrain 100 wide with 101 samples a side has cells of 1 and
    // steps of 0.5. The lower bound keeps the march moving when cells are tiny.
    const float step = std::max(cell * 0.5f, 1e-3f);
    float t0 = tEnter;
    float a0 = above(t0);
    if (a0 <= 0.0f) {
        // Starting under the surface (or on it): the hit is where the ray is.
        tHit = t0;
    } else {
        bool found = false;
        for (float t1 = t0 + step; t0 < maxDistance; t1 += step) {
            // The last step is shortened so that the end of the range is itself tested.
            t1 = std::min(t1, maxDistance);
            const float a1 = above(t1);
            if (a1 <= 0.0f) {
                // Bisect the crossing between t0 (above) and t1 (below).
                for (int i = 0; i < 40; ++i) {
                    // Forty halvings take an interval of 0.5 below 1e-12. The end t0 stays above
                    // the ground and t1 on or under it, so t1 is the hit.
                    const float mid = 0.5f * (t0 + t1);
                    (above(mid) > 0.0f ? t0 : t1) = mid;
                }
                tHit = t1;
                found = true;
                break;
            }
            t0 = t1;
            if (t1 >= maxDistance) break;
        }
        if (!found) return false;
    }
    const Vector3 p = origin + direction * tHit;
    normal =
        data.GetInterpolatedNormal((p.x - corner.x) / data.Size.x, (p.z - corner.z) / data.Size.z);
    return tHit <= maxDistance;
}

}  // namespace

// Finds the nearest hit by shrinking one limit, `best`, through both loops. `hit` is written only
// when something is struck, so after false it still holds what the caller put there.
bool Raycast(Engine& engine, const Vector3& origin, const Vector3& direction, float maxDistance,
             std::uint32_t layerMask, RaycastHit& hit) {
    const float length = glm::length(direction);
    // Written as negated comparisons so that a NaN is refused too.
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) return false;
    const Vector3 dir = direction / length;
    bool any = false;
    float best = maxDistance;
    for (Terrain* terrain : All<Terrain>(engine)) {
        if (!Visible(*terrain, layerMask) || !terrain->Data) continue;
        float t = 0.0f;
        Vector3 normal(0.0f);
        if (RayTerrain(*terrain, origin, dir, best, t, normal) && t <= best) {
            best = t;
            hit = {origin + dir * t, normal, t, &terrain->Owner()};
            any = true;
        }
    }
    for (BoxCollider* box : All<BoxCollider>(engine)) {
        if (!Visible(*box, layerMask)) continue;
        const Transform& transform = box->Owner().GetTransform();
        const Matrix4 toLocal = transform.WorldToLocal();
        const Vector3 localOrigin = Vector3(toLocal * glm::vec4(origin, 1.0f));
        const Vector3 localDir = Vector3(toLocal * glm::vec4(dir, 0.0f));
        float t = 0.0f;
        Vector3 localNormal(0.0f);
        // With a scaled box the local distance differs from the world one: measure in the world.
        if (!RayBox(localOrigin, localDir, box->Center - box->Size * 0.5f,
                    box->Center + box->Size * 0.5f, std::numeric_limits<float>::max(), t,
                    localNormal)) {
            continue;
        }
        const Vector3 point = transform.TransformPoint(localOrigin + localDir * t);
        const float distance = glm::distance(origin, point);
        if (distance <= best) {
            best = distance;
            // Normals go through the inverse transpose to stay perpendicular to the face under
            // uneven scale; toLocal is already the inverse. A zero normal, from a ray starting
            // inside, is kept as it is because it cannot be normalized.
            const Vector3 n = Vector3(glm::transpose(toLocal) * glm::vec4(localNormal, 0.0f));
            hit = {point, glm::length(n) > 0.0f ? glm::normalize(n) : Vector3(0.0f), distance,
                   &box->Owner()};
            any = true;
        }
    }
    return any;
}

// Takes a displacement in world units and returns whether a box got in the way. The transform's
// position is the centre of the sphere, and is written once, after the last slide.
bool CharacterController::Move(const Vector3& motion) {
    Transform& transform = Owner().GetTransform();
    Vector3 position = transform.Position();
    Vector3 remaining = motion;
    bool touched = false;
    std::vector<BoxCollider*> boxes;
    for (BoxCollider* box : All<BoxCollider>(GetEngine())) {
        if (Visible(*box, CollisionMask) && &box->Owner() != &Owner()) boxes.push_back(box);
    }
    // Each pass handles one contact, so a corner takes several. Motion left after the fourth is
    // dropped.
    for (int iteration = 0; iteration < 4 && glm::length(remaining) > 1e-6f; ++iteration) {
        float earliest = 1.0f;
        Vector3 normal(0.0f);
        for (BoxCollider* box : boxes) {
            // The sphere against the box grown by its radius, in the box's own space. A scaled
            // box (a wall) grows by the radius in world units along each axis.
            const Transform& bt = box->Owner().GetTransform();
            const Matrix4 toWorld = bt.LocalToWorld();
            const Matrix4 toLocal = glm::inverse(toWorld);
            const Vector3 o = Vector3(toLocal * glm::vec4(position, 1.0f));
            const Vector3 d = Vector3(toLocal * glm::vec4(remaining, 0.0f));
            const Vector3 axisScale(glm::length(Vector3(toWorld[0])),
                                    glm::length(Vector3(toWorld[1])),
                                    glm::length(Vector3(toWorld[2])));
            // Dividing by the scale makes the growth come out right in the world: 0.5 against a
            // scale of 10 is 0.05 in the box's space, which is 0.5 again outside.
            const Vector3 grow = Vector3(Radius + SkinWidth) / glm::max(axisScale, Vector3(1e-6f));
            const Vector3 lo = box->Center - box->Size * 0.5f - grow;
            const Vector3 hi = box->Center + box->Size * 0.5f + grow;
            float t = 0.0f;
            Vector3 n(0.0f);
            if (!RayBox(o, d, lo, hi, 1.0f, t, n)) continue;
            if (n == Vector3(0.0f)) {
                // Starting inside: leave the way that is shortest.
                const Vector3 toLo = o - lo;
                const Vector3 toHi = hi - o;
                float least = std::numeric_limits<float>::max();
                for (int axis = 0; axis < 3; ++axis) {
                    if (toLo[axis] < least) least = toLo[axis], n = Vector3(0.0f), n[axis] = -1.0f;
                    if (toHi[axis] < least) least = toHi[axis], n = Vector3(0.0f), n[axis] = 1.0f;
                }
                // A centre resting on a grown face and moving along it also arrives here, and must
                // pass or it would stick. Motion towards the inside is stopped at once, and the
                // slide below keeps its sideways part.
                if (glm::dot(d, n) >= 0.0f) continue;  // already moving out
                t = 0.0f;
            }
            if (t < earliest) {
                earliest = t;
                normal = glm::normalize(Vector3(glm::transpose(toLocal) * glm::vec4(n, 0.0f)));
            }
        }
        if (normal == Vector3(0.0f)) {
            position += remaining;
            break;
        }
        touched = true;
        position += remaining * earliest;
        // With (4, -2, 0) left and a floor met halfway, the position moves by (2, -1, 0) and the
        // same is left over; taking out the part along the normal (0, 1, 0) leaves (2, 0, 0) for
        // the next pass. The normal must have length 1 for this.
        remaining *= 1.0f - earliest;
        remaining -= normal * glm::dot(remaining, normal);  // slide along the face
    }
    transform.SetPosition(position);
    return touched;
}

}  // namespace golfview::platform
