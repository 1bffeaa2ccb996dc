#pragma once

#include "platform/engine/Engine.h"

#include <typeindex>

namespace golfview::platform {

// Mixin for a component class that has one registered instance: it registers when created and
// clears the registration when destroyed. Instance() is null when there is none, or when the
// registered one has been destroyed (also while its destruction is still pending).
template <class T>
class SingleInstance {
public:
    static T* Instance() {
        Engine* engine = Engine::Current();
        if (engine == nullptr) return nullptr;
        auto* registered =
            static_cast<SingleInstance*>(engine->GetInstance(std::type_index(typeid(T))));
        if (registered == nullptr) return nullptr;
        T* instance = static_cast<T*>(registered);
        return instance->IsDestroyed() ? nullptr : instance;
    }

protected:
    // The mixin's own address is registered: T is not complete while this constructor runs, so
    // the cast to T waits until the instance is looked up.
    SingleInstance() : _engine(Engine::Current()) {
        if (_engine != nullptr) _engine->SetInstance(std::type_index(typeid(T)), this);
    }
    ~SingleInstance() {
        if (_engine != nullptr) _engine->ClearInstance(std::type_index(typeid(T)), this);
    }
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

private:
    Engine* _engine;
};

}  // namespace golfview::platform
