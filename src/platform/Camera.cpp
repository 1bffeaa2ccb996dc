/*
 * Walks the loaded scenes in order and returns the first camera that is flagged main, enabled, not
 * destroyed and active in its hierarchy.
 */
#include "platform/Camera.h"

#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace golfview::platform {

Camera* Camera::Main(Engine& engine) {
    for (Scene* scene : engine.LoadedScenes()) {
        std::vector<Camera*> cameras;
        for (const auto& root : scene->Roots()) root->GetComponentsInChildren(cameras);
        for (Camera* camera : cameras) {
            if (camera->IsMain && camera->Enabled() && !camera->IsDestroyed() && camera->Owner().ActiveInHierarchy()) {
                return camera;
            }
        }
    }
    // Null means no camera in the loaded scenes passed all four tests.
    return nullptr;
}

}  // namespace golfview::platform
