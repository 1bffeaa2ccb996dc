/*
 * Drives an engine frame by frame through Tick and checks the order and lifetime rules that
 * components, routines and scenes rely on. Tracer components and the routines started on them
 * write frame-tagged lines into one shared trace, so a test can assert both what ran and in which
 * frame. Destruction and scene changes are asked for first and carried out in a later Tick, and
 * many tests look at the state on both sides of that step. The fixture loads a one-root entry
 * scene at frame 0, so a test hangs its objects under root and its first Tick is frame 1.
 */
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SingleInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace golfview::platform {
namespace {

// Writes what happens into a shared trace, tagged with the frame it happened in.
struct Tracer : Component {
    // Note uses this unchecked, so it must be set before the first frame, routine or destruction,
    // and the vector must outlive the component.
    std::vector<std::string>* trace = nullptr;

    // Between ticks the count is still that of the last frame: a routine started after three ticks
    // notes its first line as frame 3.
    void Note(const std::string& what) {
        trace->push_back(std::to_string(GetEngine().FrameCount()) + ":" + what);
    }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
    void OnDestroy() override { Note("destroy"); }
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : scope(engine) {
        engine.RegisterScene(0, "Entry", [](Scene& scene) { scene.CreateRoot("root"); });
        engine.LoadEntryScene(0);
        // The entry scene is built at once, without a Tick, so its root can be taken here. The raw
        // pointer holds as long as scene 0 stays loaded.
        root = engine.GetScene(0)->Roots().front().get();
    }

    Tracer& AddTracer(SceneObject& object) {
        Tracer& tracer = object.AddComponent<Tracer>();
        tracer.trace = &trace;
        return tracer;
    }

    std::vector<std::string> trace;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    // Declared after engine, so it opens on a finished engine and closes before that engine is
    // torn down.
    Engine::Scope scope;
    SceneObject* root = nullptr;
};

Routine EveryWait(Tracer& t) {
    t.Note("start");
    co_await WaitForNextFrame{};
    t.Note("next-frame");
    co_await WaitForEndOfFrame{};
    t.Note("end-of-frame");
    // Asked for during frame 1's end-of-frame step, so it must wait for frame 2's and not resume
    // within the same step.
    co_await WaitForEndOfFrame{};
    t.Note("end-of-frame-again");
    // Due at 0.04 + 0.05 = 0.09 s with ticks of 0.02 s: frame 4 stands at 0.08 s, frame 5 at 0.10
    // s.
    co_await WaitForSeconds{0.05};
    t.Note("seconds");
}

TEST_F(EngineTest, RoutineWaitsResumeInFrameOrder) {
    Tracer& tracer = AddTracer(root->CreateChild("t"));
    tracer.StartRoutine(EveryWait(tracer));
    for (int i = 0; i < 6; ++i) engine.Tick(0.02);
    // Frame step order: Update, routines, LateUpdate, end of frame. The start runs at once
    // (frame 0, between frames); 0.05 s after frame 2's 0.04 s is first reached at frame 5.
    const std::vector<std::string> expected = {
        "0:start",        "1:update",  "1:next-frame", "1:late",
        "1:end-of-frame", "2:update",  "2:late",       "2:end-of-frame-again",
        "3:update",       "3:late",    "4:update",     "4:late",
        "5:update",       "5:seconds", "5:late",       "6:update",
        "6:late"};
    EXPECT_EQ(trace, expected);
}

// The flag is read through the pointer at each check, so a test can change it between ticks and
// must keep it alive while the routine waits.
Routine WaitForFlag(Tracer& t, const bool* flag) {
    co_await WaitUntil{[flag] { return *flag; }};
    t.Note("flag");
}

TEST_F(EngineTest, ConditionIsCheckedOnLaterFramesOnly) {
    Tracer& tracer = AddTracer(root->CreateChild("t"));
    bool flag = true;  // already true: still resumes no earlier than the next frame
    tracer.StartRoutine(WaitForFlag(tracer, &flag));
    EXPECT_TRUE(trace.empty());
    engine.Tick(0.01);
    EXPECT_EQ(trace, (std::vector<std::string>{"1:update", "1:flag", "1:late"}));

    trace.clear();
    flag = false;
    tracer.StartRoutine(WaitForFlag(tracer, &flag));
    engine.Tick(0.01);
    engine.Tick(0.01);
    flag = true;
    engine.Tick(0.01);
    // Frame 4 writes update, flag, late, so the flag's line is last but one. Had the routine
    // resumed in frame 2 or 3, while the flag was false, its line would not be here.
    EXPECT_EQ(trace.at(trace.size() - 2), "4:flag");
}

Routine Child(Tracer& t, int frames) {
    t.Note("child-start");
    for (int i = 0; i < frames; ++i) co_await WaitForNextFrame{};
    t.Note("child-end");
}

Routine Parent(Tracer& t, int frames) {
    t.Note("parent-start");
    // StartRoutine runs the child up to its first wait before it returns, so child-start is noted
    // before the parent awaits. With frames 0 the child is already finished by then and the await
    // goes straight on.
    RoutineHandle child = t.StartRoutine(Child(t, frames));
    co_await child;
    t.Note("parent-end");
}

TEST_F(EngineTest, AwaitingAnotherRoutineResumesWhenItFinishes) {
    Tracer& tracer = AddTracer(root->CreateChild("t"));
    // Disabling silences Update and LateUpdate only; the routines started on the component run on.
    tracer.SetEnabled(false);  // keep the trace to the routines
    tracer.StartRoutine(Parent(tracer, 2));
    engine.Tick(0.01);
    engine.Tick(0.01);
    engine.Tick(0.01);
    // The child waits through frames 1 and 2, and the parent resumes in the frame the child ends
    // in, not one later.
    EXPECT_EQ(trace, (std::vector<std::string>{"0:parent-start", "0:child-start", "2:child-end",
                                               "2:parent-end"}));

    // A child that finishes without waiting: the parent goes on at once.
    trace.clear();
    tracer.StartRoutine(Parent(tracer, 0));
    EXPECT_EQ(trace, (std::vector<std::string>{"3:parent-start", "3:child-start", "3:child-end",
                                               "3:parent-end"}));
}

// Lives in the test, outside the coroutine, so it can still be read once the coroutine's frame is
// gone.
struct Probe {
    bool resumed = false;
    bool localDestroyed = false;
};

// Destroying a suspended coroutine runs the destructors of its locals, so this one shows that a
// cancelled routine's frame was freed.
struct Local {
    Probe* probe;
    ~Local() { probe->localDestroyed = true; }
};

Routine WaitThenTouch(Tracer& t, Probe* probe) {
    Local local{probe};
    co_await WaitForSeconds{1.0};
    probe->resumed = true;
    t.Note("touched");  // would be a use after free once the owner is gone
}

TEST_F(EngineTest, RoutineOfDestroyedOwnerNeverResumes) {
    Probe probe;
    Tracer& tracer = AddTracer(root->CreateChild("t"));
    tracer.StartRoutine(WaitThenTouch(tracer, &probe));
    engine.Tick(0.1);
    engine.Destroy(tracer.Owner());
    // The routine is dropped within Destroy itself, before any further Tick.
    EXPECT_EQ(engine.RoutineCount(), 0u);
    // 30 ticks of 0.1 s make 3 s, well past the 1 s wait, so a routine still queued would have
    // resumed.
    for (int i = 0; i < 30; ++i) engine.Tick(0.1);
    EXPECT_FALSE(probe.resumed);
    EXPECT_TRUE(probe.localDestroyed);  // the frame was freed, not leaked
    EXPECT_TRUE(root->Children().empty());
}

Routine WaitForOther(Tracer& t, RoutineHandle other) {
    co_await other;
    t.Note("other-finished");
}

TEST_F(EngineTest, WaitingOnACancelledRoutineWaitsOn) {
    Probe probe;
    Tracer& doomed = AddTracer(root->CreateChild("doomed"));
    Tracer& waiter = AddTracer(root->CreateChild("waiter"));
    waiter.SetEnabled(false);
    RoutineHandle handle = doomed.StartRoutine(WaitThenTouch(doomed, &probe));
    waiter.StartRoutine(WaitForOther(waiter, handle));
    engine.Destroy(doomed.Owner());
    for (int i = 0; i < 20; ++i) engine.Tick(0.1);
    EXPECT_FALSE(probe.resumed);
    for (const auto& line : trace) EXPECT_EQ(line.find("other-finished"), std::string::npos);
    // The one left is the waiter's. A cancelled routine never finishes, so whoever awaits it stays
    // suspended and counted.
    EXPECT_EQ(engine.RoutineCount(), 1u);
}

// Runs inside StartRoutine, as far as the first wait. Destroy returns to the routine like any
// other call, so the body goes on to the co_await, and there it stops for good.
Routine DestroyOwnerThenWait(Tracer& t, Probe* probe) {
    t.GetEngine().Destroy(t.Owner());
    co_await WaitForNextFrame{};
    probe->resumed = true;
}

TEST_F(EngineTest, RoutineThatDestroysItsOwnerStopsAtItsNextWait) {
    Probe probe;
    Tracer& tracer = AddTracer(root->CreateChild("t"));
    tracer.StartRoutine(DestroyOwnerThenWait(tracer, &probe));
    engine.Tick(0.1);
    engine.Tick(0.1);
    EXPECT_FALSE(probe.resumed);
}

Routine FailAtOnce() {
    throw std::runtime_error("at once");
    // Never reached, but it makes the function a coroutine. Without it the throw would come while
    // the argument is evaluated, before StartRoutine is entered.
    co_return;
}

Routine FailLater() {
    co_await WaitForNextFrame{};
    throw std::runtime_error("later");
}

TEST_F(EngineTest, RoutineErrorsBeforeTheFirstWaitReachTheCallerLaterOnesAreLogged) {
    Tracer& tracer = AddTracer(root->CreateChild("t"));
    LogCapture log(engine.GetLog());
    EXPECT_THROW(tracer.StartRoutine(FailAtOnce()), std::runtime_error);
    EXPECT_EQ(engine.RoutineCount(), 0u);

    // Resumed from Tick, the routine has no StartRoutine call left to throw to: the error becomes
    // a log line of type and message, Tick returns normally, and the routine is still removed.
    tracer.StartRoutine(FailLater());
    engine.Tick(0.1);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"std::runtime_error: later"});
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

// Instance() gives the most recently added one, and null once that one is destroyed.
struct Registered : Component, SingleInstance<Registered> {};

TEST_F(EngineTest, SceneUnloadDestroysItsObjectsAndClearsInstance) {
    // The build function runs only when the load does, in a later Tick, so it holds a pointer to
    // the fixture's trace, which outlives the engine.
    std::vector<std::string>* traceOut = &trace;
    engine.RegisterScene(1, "Other", [traceOut](Scene& scene) {
        SceneObject& top = scene.CreateRoot("top");
        top.AddComponent<Registered>();
        Tracer& tracer = top.CreateChild("child").AddComponent<Tracer>();
        tracer.trace = traceOut;
    });
    auto load = engine.LoadSceneAsync(1);
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(Registered::Instance(), nullptr);
    engine.Tick(0.1);
    ASSERT_TRUE(load->IsDone());
    ASSERT_NE(Registered::Instance(), nullptr);
    EXPECT_NE(engine.Find("child"), nullptr);

    Probe probe;
    Tracer* tracer = engine.Find("child")->GetComponent<Tracer>();
    tracer->StartRoutine(WaitThenTouch(*tracer, &probe));

    auto unload = engine.UnloadSceneAsync(1);
    EXPECT_FALSE(unload->IsDone());
    EXPECT_NE(Registered::Instance(), nullptr);  // until the operation runs
    engine.Tick(0.1);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(Registered::Instance(), nullptr);
    EXPECT_EQ(engine.Find("child"), nullptr);
    EXPECT_FALSE(engine.IsSceneLoaded(1));
    for (int i = 0; i < 20; ++i) engine.Tick(0.1);
    EXPECT_FALSE(probe.resumed);
    // Frame 1 carried out the load and frame 2 the unload, so the child's OnDestroy is noted once,
    // under 2.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "2:destroy"), 1);
}

TEST_F(EngineTest, SceneOperationsRunInOrderAndUnloadNeedsALoadedScene) {
    engine.RegisterScene(1, "Other", [](Scene& scene) { scene.CreateRoot("x"); });
    EXPECT_THROW(engine.UnloadSceneAsync(1), std::invalid_argument);
    EXPECT_THROW(engine.LoadSceneAsync(7), std::invalid_argument);
    engine.LoadSceneAsync(1);
    engine.UnloadSceneAsync(1);  // valid: the load before it will have run
    // An unload is checked against what the queued operations will leave, not against the scenes
    // loaded now: load then unload leaves scene 1 gone, so another unload is refused at once.
    EXPECT_THROW(engine.UnloadSceneAsync(1), std::invalid_argument);
    auto last = engine.LoadSceneAsync(1);
    // One Tick runs the whole queue of load, unload and load, which leaves the entry scene and
    // scene 1.
    engine.Tick(0.1);
    EXPECT_TRUE(last->IsDone());
    EXPECT_TRUE(engine.IsSceneLoaded(1));
    EXPECT_EQ(engine.LoadedScenes().size(), 2u);
}

TEST_F(EngineTest, InstanceIsAbsentOnceDestroyIsAskedFor) {
    SceneObject& holder = root->CreateChild("holder");
    Registered& registered = holder.AddComponent<Registered>();
    EXPECT_EQ(Registered::Instance(), &registered);
    engine.Destroy(holder);
    EXPECT_EQ(Registered::Instance(), nullptr);
    EXPECT_EQ(root->Children().size(), 1u);  // freed at the end of the frame
    engine.Tick(0.1);
    EXPECT_TRUE(root->Children().empty());

    // A newer instance replaces the registration; destroying the older one keeps it.
    SceneObject& a = root->CreateChild("a");
    a.AddComponent<Registered>();
    Registered& second = root->CreateChild("b").AddComponent<Registered>();
    // The instance in b has taken over the registration, so destroying the one in a may clear it
    // only if it were still its own.
    engine.Destroy(a);
    engine.Tick(0.1);
    EXPECT_EQ(Registered::Instance(), &second);
}

TEST_F(EngineTest, DestroyingAParentAndItsChildInOneFrameFreesBothOnce) {
    SceneObject& parent = root->CreateChild("parent");
    SceneObject& child = parent.CreateChild("child");
    AddTracer(child);
    // All three requests wait for the end of the same frame. Freeing the parent takes the child
    // with it, so neither the child's own request nor the repeated one for the parent may free
    // anything again.
    engine.Destroy(child);
    engine.Destroy(parent);
    engine.Destroy(parent);
    engine.Tick(0.1);
    EXPECT_TRUE(root->Children().empty());
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "1:destroy"), 1);
}

TEST_F(EngineTest, InactiveObjectsGetNoUpdatesAndAreNotFound) {
    SceneObject& parent = root->CreateChild("parent");
    AddTracer(parent.CreateChild("child"));
    // Only the parent is switched off, but activity is inherited: the child's tracer stays silent
    // and Find passes it over, while FindChild on the parent still reaches it.
    parent.SetActive(false);
    engine.Tick(0.1);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(engine.Find("child"), nullptr);
    EXPECT_FALSE(parent.FindChild("child")->ActiveInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(engine.Find("child"), parent.FindChild("child"));
}

TEST_F(EngineTest, ReparentingKeepsTheWorldPlacement) {
    SceneObject& a = root->CreateChild("a");
    a.GetTransform().SetLocalPosition({10.0f, 0.0f, 0.0f});
    a.GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
    SceneObject& b = root->CreateChild("b");
    b.GetTransform().SetLocalPosition({0.0f, 0.0f, 5.0f});
    b.SetParent(&a);
    const Vector3 world = b.GetTransform().Position();
    EXPECT_NEAR(world.x, 0.0f, 1e-5f);
    EXPECT_NEAR(world.z, 5.0f, 1e-5f);
    EXPECT_EQ(a.FindChild("b"), &b);
    // The local position is seen from a's frame: 10 m west and 5 m north of a, which faces east.
    EXPECT_NEAR(b.GetTransform().LocalPosition().x, -5.0f, 1e-5f);
    // Seen from a, b lies at (-10, 0, 5) in world axes. With a yaw of 90, a's forward is world +x
    // and its right is world -z, so local z is -10 and local x is -5.
    EXPECT_NEAR(b.GetTransform().LocalPosition().z, -10.0f, 1e-5f);
    b.SetParent(&b);  // a cycle is refused
    EXPECT_EQ(b.Parent(), &a);
}

TEST_F(EngineTest, TemplatesBuildUnderTheParent) {
    // A template builds its objects under the given parent and returns the topmost. The pointer
    // stays good after the call because the parent holds the child.
    ObjectTemplate flag = [](SceneObject& parent) {
        SceneObject& pole = parent.CreateChild("Flag");
        pole.CreateChild("Cloth");
        return &pole;
    };
    SceneObject* made = Instantiate(flag, *root);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Parent(), root);
    EXPECT_NE(root->FindChild("Flag/Cloth"), nullptr);
    // An empty template is accepted and yields null, so callers have to check the result.
    EXPECT_EQ(Instantiate(ObjectTemplate{}, *root), nullptr);
}

struct Faulty : Component {
    int updates = 0;
    void Update() override {
        // Counted before the throw, so that a failed call still shows in the number.
        ++updates;
        throw std::logic_error("broken update");
    }
};

TEST_F(EngineTest, AFailingUpdateIsLoggedAndTheFrameGoesOn) {
    LogCapture log(engine.GetLog());
    Faulty& faulty = root->CreateChild("faulty").AddComponent<Faulty>();
    AddTracer(root->CreateChild("after"));
    engine.Tick(0.1);
    engine.Tick(0.1);
    // The throw does not switch the component off: it is called again in the next frame and logs
    // one line each time.
    EXPECT_EQ(faulty.updates, 2);
    // The object added after the faulty one still got its LateUpdate, so only the throwing call
    // was cut short.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "2:late"), 1);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "std::logic_error: broken update");
}

TEST_F(EngineTest, ObjectRefForgetsDestroyedObjects) {
    SceneObject& object = root->CreateChild("o");
    ObjectRef ref(&object);
    EXPECT_EQ(ref.Get(), &object);
    engine.Destroy(object);
    // Null from the moment destruction is asked for, though the object is freed only in the next
    // Tick. After that the reference must still answer null and not dangle.
    EXPECT_EQ(ref.Get(), nullptr);
    engine.Tick(0.1);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(ObjectRef{});
}

// A world point seen through a screen point lies on that point's ray, for a turned perspective
// camera and an orthographic one; a point behind the eye has no screen point.
TEST_F(EngineTest, WorldToScreenPointInvertsScreenPointToRay) {
    SceneObject& eye = root->CreateChild("eye");
    eye.GetTransform().SetPosition({10.0f, 80.0f, -50.0f});
    eye.GetTransform().SetEulerAngles({21.0f, 35.0f, 0.0f});
    Camera& camera = eye.AddComponent<Camera>();
    camera.FieldOfView = 32.0f;
    for (const bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic);
        camera.Orthographic = orthographic;
        // A corner and points off the centre show a flipped or swapped axis, which the centre
        // (640, 360) alone would let pass.
        for (const Vector2 screen :
             {Vector2(0, 0), Vector2(640, 360), Vector2(1279, 17), Vector2(200, 700)}) {
            Vector3 origin, direction;
            camera.ScreenPointToRay(screen, 1280, 720, origin, direction);
            // Perspective rays fan out from the eye while orthographic ones run parallel from
            // different origins, so the point is built from both origin and direction. At 250
            // units along, it must land on the pixel it started from.
            const auto back = camera.WorldToScreenPoint(origin + direction * 250.0f, 1280, 720);
            ASSERT_TRUE(back.has_value());
            EXPECT_NEAR(back->x, screen.x, 0.01f);
            EXPECT_NEAR(back->y, screen.y, 0.01f);
        }
    }
    // The loop leaves the camera orthographic. Behind a perspective eye the depth is negative, and
    // dividing by it would give a mirrored but plausible screen point, so the answer has to be
    // none.
    camera.Orthographic = false;
    EXPECT_FALSE(camera.WorldToScreenPoint(
        eye.GetTransform().Position() - eye.GetTransform().Forward() * 5.0f, 1280, 720));
}

}  // namespace
}  // namespace golfview::platform
