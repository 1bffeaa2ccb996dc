/*
 * Runs the frame loop over scenes, components and coroutine routines. Tick fixes the order: queued
 * scene operations, Update, routines, LateUpdate, the render hook, end-of-frame routines, then the
 * freeing of destroyed objects. Scene requests and Destroy calls only record work in _pending and
 * _destroyQueue for a later phase to drain, so objects do not vanish under the code that is
 * walking them. Likewise StopRoutines and Resume mark records, and CollectFinishedRoutines later
 * frees their frames. A Scope makes one engine current on its thread for the length of a call.
 */
#include "platform/engine/Engine.h"

#include "platform/base/Memory.h"

#include "platform/base/ErrorText.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace golfview::platform {
namespace {

thread_local Engine* t_current = nullptr;

}  // namespace

Engine::Engine() = default;

Engine::~Engine() {
    Scope scope(*this);
    // Routine frames go first: they may hold pointers into the objects.
    for (auto& [id, record] : _routines) {
        if (record.handle) record.handle.destroy();
    }
    _routines.clear();
    while (!_scenes.empty()) UnloadScene(_scenes.back()->BuildIndex());
}

Engine* Engine::Current() { return t_current; }

// The previous engine is saved before t_current changes, so scopes nest, provided they end in the
// reverse order of their start.
Engine::Scope::Scope(Engine& engine) : _previous(t_current), _log(engine.GetLog()) {
    t_current = &engine;
}

Engine::Scope::~Scope() { t_current = _previous; }

// ---- Frame loop -------------------------------------------------------------------------------

void Engine::Tick(double deltaSeconds) {
    Scope scope(*this);
    _inFrame = true;
    ++_frameCount;
    // A negative or NaN step fails the comparison and counts as 0, so _time does not run
    // backwards.
    _deltaTime = deltaSeconds > 0.0 ? deltaSeconds : 0.0;
    _time += _deltaTime;

    _input.NewFrame(_time);

    _phase = Phase::SceneOperations;
    ProcessSceneOperations();

    _phase = Phase::Update;
    std::vector<Component*> components;
    // A snapshot: components added during the loop wait for the next frame's Update. Objects
    // destroyed during it are only marked until the Destroy phase, hence the check before each
    // use.
    CollectComponents(components);
    for (Component* component : components) {
        if (component->IsDestroyed() || !component->Enabled()) continue;
        RunGuarded([component] {
            if (!component->_started) {
                // Set before the call, so a Start that throws is not repeated; the exception skips
                // Update for this frame only.
                component->_started = true;
                component->Start();
                if (component->IsDestroyed()) return;
            }
            component->Update();
        });
    }

    _phase = Phase::Routines;
    ResumeEligible(false);

    _phase = Phase::LateUpdate;
    components.clear();
    // Collected again because Update and the routines may have added or destroyed objects.
    // Components not yet started are passed over, so Start comes before LateUpdate.
    CollectComponents(components);
    for (Component* component : components) {
        if (component->IsDestroyed() || !component->Enabled() || !component->_started) continue;
        RunGuarded([component] { component->LateUpdate(); });
    }

    _phase = Phase::Render;
    if (_renderHook) RunGuarded(_renderHook);

    _phase = Phase::EndOfFrame;
    ResumeEligible(true);

    _phase = Phase::Destroy;
    DestroyPending();

    _phase = Phase::Idle;
    _inFrame = false;
}

// Walks each scene depth first, listing an object's components before those of its children.
// Siblings are pushed in reverse because the stack pops the last first: A and B go on as B, A, and
// A's subtree comes out before B.
void Engine::CollectComponents(std::vector<Component*>& out) const {
    std::vector<const SceneObject*> stack;
    for (const auto& scene : _scenes) {
        for (auto it = scene->Roots().rbegin(); it != scene->Roots().rend(); ++it) {
            stack.push_back(it->get());
        }
        while (!stack.empty()) {
            const SceneObject* object = stack.back();
            stack.pop_back();
            // Children are not pushed either, so one inactive or destroyed object leaves out its
            // whole subtree.
            if (!object->ActiveSelf() || object->IsDestroyed()) continue;
            for (const auto& component : object->Components()) out.push_back(component.get());
            for (auto it = object->Children().rbegin(); it != object->Children().rend(); ++it) {
                stack.push_back(it->get());
            }
        }
    }
}

void Engine::RunGuarded(const std::function<void()>& step) {
    // A failing component ends its own step of the frame, not the frame.
    try {
        step();
    } catch (...) {
        _log.Write(FullErrorText(std::current_exception()));
    }
}

// ---- Scenes -----------------------------------------------------------------------------------

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    _registry[buildIndex] = SceneEntry{std::move(name), std::move(builder)};
}

std::optional<int> Engine::SceneIndexOf(std::string_view name) const {
    for (const auto& [index, entry] : _registry) {
        if (entry.name == name) return index;
    }
    return std::nullopt;
}

bool Engine::LoadSceneSingle(std::string_view name) {
    const auto index = SceneIndexOf(name);
    if (!index) return false;
    for (Scene* scene : LoadedScenes()) UnloadSceneAsync(scene->BuildIndex());
    LoadSceneAsync(*index);
    return true;
}

void Engine::LoadEntryScene(int buildIndex) {
    Scope scope(*this);
    if (!_registry.contains(buildIndex)) {
        throw std::invalid_argument("Scene with build index " + std::to_string(buildIndex) +
                                    " is not registered");
    }
    BuildScene(buildIndex);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
    if (!_registry.contains(buildIndex)) {
        throw std::invalid_argument("Scene with build index " + std::to_string(buildIndex) +
                                    " is not registered");
    }
    auto operation = std::make_shared<AsyncOperation>();
    _pending.push_back({true, buildIndex, operation});
    return operation;
}

std::shared_ptr<AsyncOperation> Engine::UnloadSceneAsync(int buildIndex) {
    // Count the copies that will be loaded once the operations already asked for have run.
    long copies = std::count_if(_scenes.begin(), _scenes.end(), [buildIndex](const auto& s) {
        return s->BuildIndex() == buildIndex;
    });
    // One copy loaded, one load and one unload pending make 1 + 1 - 1 = 1, so another unload is
    // accepted; the one after that finds 0 and throws.
    for (const auto& pending : _pending) {
        if (pending.buildIndex == buildIndex) copies += pending.load ? 1 : -1;
    }
    if (copies <= 0) throw std::invalid_argument("Scene to unload is invalid");
    auto operation = std::make_shared<AsyncOperation>();
    _pending.push_back({false, buildIndex, operation});
    return operation;
}

bool Engine::IsSceneLoaded(int buildIndex) const { return GetScene(buildIndex) != nullptr; }

Scene* Engine::GetScene(int buildIndex) const {
    for (const auto& scene : _scenes) {
        if (scene->BuildIndex() == buildIndex) return scene.get();
    }
    return nullptr;
}

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> scenes;
    for (const auto& scene : _scenes) scenes.push_back(scene.get());
    return scenes;
}

SceneObject* Engine::Find(std::string_view name) const {
    for (const auto& scene : _scenes) {
        SceneObject* found = scene->Find(name);
        if (found != nullptr && found->ActiveInHierarchy() && !found->IsDestroyed()) return found;
    }
    return nullptr;
}

void Engine::ProcessSceneOperations() {
    // Operations asked for while these run wait for the next frame.
    std::deque<PendingOperation> now;
    now.swap(_pending);
    for (auto& pending : now) {
        if (pending.load) {
            BuildScene(pending.buildIndex);
        } else {
            UnloadScene(pending.buildIndex);
        }
        pending.operation->_done = true;
    }
}

void Engine::BuildScene(int buildIndex) {
    const SceneEntry& entry = _registry.at(buildIndex);
    // Added to _scenes before the builder runs, so lookups made by the builder already find the
    // scene. If the builder throws, what it built so far stays loaded.
    _scenes.push_back(std::make_unique<Scene>(*this, buildIndex, entry.name));
    Scene& scene = *_scenes.back();
    try {
        if (entry.builder) entry.builder(scene);
    } catch (...) {
        _log.Write(FullErrorText(std::current_exception()));
    }
}

void Engine::UnloadScene(int buildIndex) {
    auto it = std::find_if(_scenes.begin(), _scenes.end(),
                           [buildIndex](const auto& s) { return s->BuildIndex() == buildIndex; });
    if (it == _scenes.end()) return;
    Scene* scene = it->get();
    // Marking comes first so that the routines of these objects are cancelled before the
    // collection below, which frees their frames while the objects they may point into still
    // exist.
    for (const auto& root : scene->Roots()) root->MarkDestroyed();
    std::erase_if(_destroyQueue, [scene](SceneObject* o) { return &o->GetScene() == scene; });
    CollectFinishedRoutines();
    for (const auto& root : scene->Roots()) {
        RunGuarded([&root] { root->RunOnDestroy(); });
    }
    // Ownership moves out before the erase, so the objects are destroyed when _scenes no longer
    // lists the scene and is not in the middle of a change.
    std::unique_ptr<Scene> owned = std::move(*it);
    _scenes.erase(it);
    owned.reset();
    ReleaseFreeMemory();
}

// ---- Destruction ------------------------------------------------------------------------------

void Engine::Destroy(SceneObject& object) {
    if (object.IsDestroyed()) return;
    object.MarkDestroyed();
    // Entries below this object go with it; keeping them would leave dangling pointers.
    std::erase_if(_destroyQueue, [&object](SceneObject* queued) {
        // With C below B below A, Destroy(C) and then Destroy(A) walks from C up to A, drops C and
        // leaves A alone in the queue.
        for (SceneObject* p = queued->Parent(); p != nullptr; p = p->Parent()) {
            if (p == &object) return true;
        }
        return false;
    });
    _destroyQueue.push_back(&object);
}

void Engine::DestroyPending() {
    CollectFinishedRoutines();
    // OnDestroy may destroy further objects; those wait for the next frame.
    std::vector<SceneObject*> queue;
    queue.swap(_destroyQueue);
    // All callbacks of the batch run before anything is freed, so one OnDestroy can still reach
    // the other queued objects.
    for (SceneObject* object : queue) {
        RunGuarded([object] { object->RunOnDestroy(); });
    }
    for (SceneObject* object : queue) {
        if (SceneObject* parent = object->Parent()) {
            auto& siblings = parent->_children;
            // The parent's list holds the owning pointer, so erasing the entry frees the object.
            // For a root, TakeRoot hands that ownership over instead.
            std::erase_if(siblings, [object](const auto& c) { return c.get() == object; });
        } else {
            object->GetScene().TakeRoot(*object).reset();
        }
    }
}

// ---- Routines ---------------------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    if (owner.IsDestroyed()) {
        handle.destroy();
        return {};
    }
    Scope scope(*this);
    const std::uint64_t id = _nextRoutineId++;
    handle.promise().engine = this;
    handle.promise().id = id;
    RoutineRecord& record = _routines[id];
    record.handle = handle;
    record.owner = &owner;

    // The first stretch runs right here, up to the first suspension. While running is set, Resume
    // refuses the routine and CollectFinishedRoutines keeps its frame.
    record.running = true;
    handle.resume();
    record.running = false;
    if (handle.done()) {
        // Copied out first, since the promise dies with the frame. An error before the first
        // suspension reaches the caller of StartRoutine; later ones are logged by Resume.
        std::exception_ptr error = handle.promise().error;
        handle.destroy();
        _routines.erase(id);
        if (error) std::rethrow_exception(error);
    }
    return RoutineHandle{id};
}

// Only marks, because the routine may be the one executing now. The id goes into _cancelledIds so
// that it outlives the record, which the next collection erases.
void Engine::StopRoutines(const Component& owner) {
    for (auto& [id, record] : _routines) {
        if (record.owner == &owner && !record.finished && !record.cancelled) {
            record.cancelled = true;
            _cancelledIds.insert(id);
        }
    }
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
    auto it = _routines.find(handle.Id);
    return it != _routines.end() && !it->second.cancelled && !it->second.finished;
}

std::size_t Engine::RoutineCount() const {
    return std::count_if(_routines.begin(), _routines.end(), [](const auto& entry) {
        return !entry.second.cancelled && !entry.second.finished;
    });
}

Engine::RoutineRecord* Engine::FindRoutine(std::uint64_t id) {
    auto it = _routines.find(id);
    return it == _routines.end() ? nullptr : &it->second;
}

std::int64_t Engine::NextRoutineFrame() const { return _frameCount + 1; }

void Engine::SetWait(std::uint64_t id, WaitKind kind) {
    RoutineRecord* record = FindRoutine(id);
    if (record == nullptr) return;
    record->wait = kind;
    // In frame 7, a wait set during Update is due at the end of frame 7, but one set during
    // EndOfFrame gets frame 8, so a loop on this wait runs once per frame. The comparison relies
    // on the declaration order of Phase.
    if (kind == WaitKind::EndOfFrame) {
        record->eligibleFrame =
            _inFrame && _phase < Phase::EndOfFrame ? _frameCount : _frameCount + 1;
    } else {
        record->eligibleFrame = NextRoutineFrame();
    }
}

void Engine::Resume(std::uint64_t id) {
    RoutineRecord* record = FindRoutine(id);
    if (record == nullptr || record->cancelled || record->finished || record->running) return;
    // Cleared before the resume, because the routine's next wait fills these fields while it runs.
    record->wait = WaitKind::None;
    record->condition = nullptr;
    record->running = true;
    record->handle.resume();
    record->running = false;
    if (!record->handle.done()) return;
    if (record->handle.promise().error) {
        _log.Write(FullErrorText(record->handle.promise().error));
    }
    record->finished = true;
    // A routine that ended with an error still wakes its waiters; one cancelled while it ran does
    // not. Its frame stays until the next collection.
    if (!record->cancelled) ResumeWaitersOf(id);
}

void Engine::ResumeWaitersOf(std::uint64_t finished) {
    // Ids are gathered first, since a resumed routine may add records. Waiters continue at once,
    // whatever their eligibleFrame, and this nests: if one of them finishes too, its own waiters
    // follow within the same call.
    std::vector<std::uint64_t> waiters;
    for (const auto& [id, record] : _routines) {
        if (!record.cancelled && !record.finished && record.wait == WaitKind::Routine &&
            record.waitFor == finished) {
            waiters.push_back(id);
        }
    }
    for (std::uint64_t id : waiters) Resume(id);
}

void Engine::ResumeEligible(bool endOfFrame) {
    // Ids ascend, so routines resume in the order they were started. Those started during the pass
    // are not in the list and wait for a later one.
    std::vector<std::uint64_t> ids;
    ids.reserve(_routines.size());
    for (const auto& [id, record] : _routines) ids.push_back(id);
    for (std::uint64_t id : ids) {
        RoutineRecord* record = FindRoutine(id);
        if (record == nullptr || record->cancelled || record->finished || record->running) continue;
        if (record->eligibleFrame > _frameCount) continue;
        bool ready = false;
        if (endOfFrame) {
            ready = record->wait == WaitKind::EndOfFrame;
        } else if (record->wait == WaitKind::NextFrame) {
            ready = true;
        } else if (record->wait == WaitKind::Seconds) {
            // Resumes in the first frame at or past the time: due at 1.0 with steps of 0.3, it
            // waits until 1.2.
            ready = _time >= record->resumeAt;
        } else if (record->wait == WaitKind::Condition) {
            try {
                ready = !record->condition || record->condition();
            } catch (...) {
                _log.Write(FullErrorText(std::current_exception()));
                record->finished = true;
                continue;
            }
        }
        if (ready) Resume(id);
    }
}

void Engine::CollectFinishedRoutines() {
    for (auto it = _routines.begin(); it != _routines.end();) {
        RoutineRecord& record = it->second;
        // Destroying a coroutine that is not suspended is undefined behaviour, so a running one is
        // left for a later collection.
        if ((record.cancelled || record.finished) && !record.running) {
            record.handle.destroy();
            it = _routines.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Layers -----------------------------------------------------------------------------------

void Engine::SetLayerName(int layer, std::string name) {
    // Layers outside 0 to 31 are ignored, as each needs a bit in the 32-bit mask.
    if (layer >= 0 && layer < 32) _layerNames[layer] = std::move(name);
}

int Engine::LayerFromName(std::string_view name) const {
    for (const auto& [layer, layerName] : _layerNames) {
        if (layerName == name) return layer;
    }
    return -1;
}

std::uint32_t Engine::LayerMask(std::initializer_list<std::string_view> names) const {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = LayerFromName(name);
        // The -1 of an unknown name must not reach the shift. Layers 3 and 5 give 8 | 32 = 40.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

// ---- Single instances -------------------------------------------------------------------------

void* Engine::GetInstance(std::type_index type) const {
    auto it = _instances.find(type);
    return it == _instances.end() ? nullptr : it->second;
}

void Engine::SetInstance(std::type_index type, void* instance) { _instances[type] = instance; }

// Erases only if the entry still holds this instance, so an old one that goes away late does not
// clear its replacement.
void Engine::ClearInstance(std::type_index type, void* instance) {
    auto it = _instances.find(type);
    if (it != _instances.end() && it->second == instance) _instances.erase(it);
}

}  // namespace golfview::platform
