#pragma once

#include "platform/base/Log.h"
#include "platform/engine/Input.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/location/Location.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace golfview::platform {

class Component;
class FontFile;
class HostBridge;

// A scene load or unload in progress; polled each frame until done.
class AsyncOperation {
public:
    bool IsDone() const { return _done; }

private:
    friend class Engine;
    bool _done = false;
};

using SceneBuilder = std::function<void(Scene& scene)>;

// The engine: scenes, objects, routines and the frame loop. Everything runs on the thread that
// calls it. Every call into an engine (a message, a frame) should run inside an Engine::Scope so
// that Instance(), AppLog() and the routine awaitables find it.
class Engine {
public:
    enum class Phase {
        Idle,
        SceneOperations,
        Update,
        Routines,
        LateUpdate,
        Render,
        EndOfFrame,
        Destroy
    };

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    class Scope {
    public:
        explicit Scope(Engine& engine);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Engine* _previous;
        Log::Scope _log;
    };

    Log& GetLog() { return _log; }
    Input& GetInput() { return _input; }
    // The location service; by default fixes pushed by the host.
    LocationService& GetLocation() { return *_location; }
    PushedLocation& GetPushedLocation() { return _pushedLocation; }
    // Replaces the service (not owned); null restores the pushed one.
    void SetLocation(LocationService* service) { _location = service ? service : &_pushedLocation; }
    // Named render layers, which cameras and ray casts filter by.
    void SetLayerName(int layer, std::string name);
    // The layer of that name, or -1.
    int LayerFromName(std::string_view name) const;
    // The mask of the named layers (unknown names add nothing).
    std::uint32_t LayerMask(std::initializer_list<std::string_view> names) const;
    HostBridge* Host() const { return _host; }
    void SetHost(HostBridge* host) { _host = host; }

    // Frame clock.
    void Tick(double deltaSeconds);
    double Time() const { return _time; }
    double DeltaTime() const { return _deltaTime; }
    std::int64_t FrameCount() const { return _frameCount; }
    Phase CurrentPhase() const { return _phase; }
    // Draw every terrain at full detail, as the reference the level-of-detail choice is checked
    // against. Any renderer drawing this engine's scenes follows it.
    bool TerrainFullDetail = false;
    // Scales the renderer's limit on how far a drawn terrain may stand off its heights on
    // screen: above 1 trades picture for speed. Benchmarks make it unbounded to measure what no
    // level of detail can save.
    float TerrainErrorScale = 1.0f;
    // The font of the screen's texts in any renderer drawing this engine; none: the built-in
    // one. Set before the first frame is drawn.
    std::shared_ptr<const FontFile> TextFont;
    // While a hold lives, the main view keeps the picture it last drew and renderers draw only
    // the cameras that paint into textures: a build in progress shows no half-built scene and
    // costs no main-view frames.
    class ViewHold {
    public:
        explicit ViewHold(Engine& engine) : _engine(engine) { ++_engine._viewHolds; }
        ~ViewHold() { --_engine._viewHolds; }
        ViewHold(const ViewHold&) = delete;
        ViewHold& operator=(const ViewHold&) = delete;

    private:
        Engine& _engine;
    };
    bool MainViewHeld() const { return _viewHolds > 0; }
    // Called in the render step of every frame.
    void SetRenderHook(std::function<void()> hook) { _renderHook = std::move(hook); }

    // Scenes by build index. Index 0 is loaded at once by LoadEntryScene; the others load and
    // unload additively through operations that complete at the start of a later frame, in
    // the order they were asked for.
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    void LoadEntryScene(int buildIndex = 0);
    // Throws std::invalid_argument for an index that is not registered.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Throws std::invalid_argument when the scene is neither loaded nor about to be.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);
    bool IsSceneLoaded(int buildIndex) const;
    // The build index of a registered scene, by its exact name.
    std::optional<int> SceneIndexOf(std::string_view name) const;
    // Replaces every loaded scene by the named one: unloads of all of them, then its load, queued
    // like the additive operations. False for a name that is not registered.
    bool LoadSceneSingle(std::string_view name);
    Scene* GetScene(int buildIndex) const;
    std::vector<Scene*> LoadedScenes() const;
    // The first active object of that name in any loaded scene, in load order.
    SceneObject* Find(std::string_view name) const;

    // Marks the object and its subtree destroyed; they are freed at the end of the frame (or of
    // the next frame when called between frames). Their routines are cancelled at once.
    void Destroy(SceneObject& object);

    // Routines.
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutines(const Component& owner);
    bool IsRoutineRunning(RoutineHandle handle) const;
    std::size_t RoutineCount() const;

    // Single instances, keyed by class.
    void* GetInstance(std::type_index type) const;
    void SetInstance(std::type_index type, void* instance);
    void ClearInstance(std::type_index type, void* instance);

private:
    friend struct RoutineHandle;
    friend struct WaitForEndOfFrame;
    friend struct WaitForNextFrame;
    friend void detail::SetConditionWait(Routine::Handle, std::function<bool()>);
    friend struct WaitForSeconds;

    enum class WaitKind { None, EndOfFrame, NextFrame, Condition, Seconds, Routine };
    struct RoutineRecord {
        Routine::Handle handle;
        Component* owner = nullptr;
        WaitKind wait = WaitKind::None;
        std::function<bool()> condition;
        double resumeAt = 0.0;
        std::uint64_t waitFor = 0;
        std::int64_t eligibleFrame = 0;
        bool cancelled = false;
        bool finished = false;
        bool running = false;
    };
    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    struct PendingOperation {
        bool load;
        int buildIndex;
        std::shared_ptr<AsyncOperation> operation;
    };

    RoutineRecord* FindRoutine(std::uint64_t id);
    void SetWait(std::uint64_t id, WaitKind kind);
    void Resume(std::uint64_t id);
    void ResumeWaitersOf(std::uint64_t finished);
    void ResumeEligible(bool endOfFrame);
    void CollectFinishedRoutines();
    void ProcessSceneOperations();
    void BuildScene(int buildIndex);
    void UnloadScene(int buildIndex);
    void CollectComponents(std::vector<Component*>& out) const;
    void DestroyPending();
    void RunGuarded(const std::function<void()>& step);
    std::int64_t NextRoutineFrame() const;

    Log _log;
    Input _input;
    PushedLocation _pushedLocation;
    LocationService* _location = &_pushedLocation;
    std::map<int, std::string> _layerNames;
    HostBridge* _host = nullptr;
    double _time = 0.0;
    double _deltaTime = 0.0;
    std::int64_t _frameCount = 0;
    bool _inFrame = false;
    Phase _phase = Phase::Idle;
    std::function<void()> _renderHook;
    int _viewHolds = 0;

    std::map<int, SceneEntry> _registry;
    // Loaded scenes in load order.
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::deque<PendingOperation> _pending;
    std::vector<SceneObject*> _destroyQueue;

    std::map<std::uint64_t, RoutineRecord> _routines;
    std::uint64_t _nextRoutineId = 1;
    // Cancelled routines never finish: whoever waits for one waits on.
    std::set<std::uint64_t> _cancelledIds;

    std::unordered_map<std::type_index, void*> _instances;
};

}  // namespace golfview::platform
