/*
 * Forwards a component's routine calls to the engine reached through its owner, where the routine
 * records are kept under the component's address.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace golfview::platform {

Engine& Component::GetEngine() const { return _owner->GetEngine(); }

// A component not attached to an object yet counts as destroyed.
bool Component::IsDestroyed() const { return _owner == nullptr || _owner->IsDestroyed(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetEngine().StartRoutine(*this, std::move(routine));
}

void Component::StopAllRoutines() { GetEngine().StopRoutines(*this); }

bool Component::ReceiveMessage(std::string_view, std::string_view) { return false; }

}  // namespace golfview::platform
