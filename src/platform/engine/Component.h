#pragma once

#include "platform/engine/Routine.h"

#include <string_view>

namespace golfview::platform {

class Engine;
class SceneObject;

// Behaviour attached to a scene object. The engine calls Start once before the first Update,
// Update and LateUpdate each frame while the object is active in its hierarchy and the component
// is enabled, and OnDestroy when the object is destroyed.
class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Owner() const { return *_owner; }
    Engine& GetEngine() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }

    // True once the owning object has been destroyed or marked for destruction.
    bool IsDestroyed() const;

    // Runs the routine at once up to its first wait; it then belongs to this component and is
    // cancelled when the component is destroyed. An error raised before the first wait reaches
    // the caller; a later one ends the routine and is logged.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

    // A text message addressed to this component by method name. Returns false when the
    // component has no such method.
    virtual bool ReceiveMessage(std::string_view method, std::string_view text);

protected:
    Component() = default;

    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class Engine;

    SceneObject* _owner = nullptr;
    bool _enabled = true;
    bool _started = false;
};

}  // namespace golfview::platform
