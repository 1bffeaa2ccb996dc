#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Light.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Terrain.h"
#include "platform/render/ViewKey.h"

#include <vector>

namespace golfview::platform::passes {

// What a camera sees: the enabled, active components of its culling mask, in scene order, and the
// first enabled sun of any layer.
struct SceneView {
    std::vector<Terrain*> Terrains;
    std::vector<Renderer*> Renderers;
    const DirectionalLight* Sun = nullptr;
};
SceneView Collect(Engine& engine, const Camera& camera);
// What the camera's picture is drawn from, onto `key`: its own placement and lens, and what it
// sees (`fallbackLight` lights a view without a sun).
void AddViewKey(ViewKey& key, Engine& engine, const Camera& camera, const Vector3& fallbackLight);

// World-to-clip for a camera drawing into a target of that aspect.
Matrix4 ViewProjection(const Camera& camera, float aspect);

}  // namespace golfview::platform::passes
