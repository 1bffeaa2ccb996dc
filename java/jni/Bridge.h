#pragma once

#include "golfview/golfview.h"

#include <jni.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// The native side of one GolfView: its viewer, the Java object it answers, and the log lines not
// yet taken by Java.
struct Bridge {
    // A host that never drains the log keeps only the newest lines.
    static constexpr std::size_t kMaxLogLines = 1000;
    // Bridges alive in the process: the test host checks that viewers nobody closed are freed.
    static inline std::atomic<int> live{0};

    gv_viewer* viewer = nullptr;
    std::deque<std::string> log;
    // The GolfView, held weakly: a strong reference would keep a viewer nobody holds from being
    // collected, and so from being freed.
    jweak self = nullptr;
    // An Android window taken from a Surface, released when the surface goes.
    void* androidWindow = nullptr;
    // Native calls into this viewer under way, and a close that came from inside one of them
    // (from an answer): the last call out carries it out.
    int calls = 0;
    bool closeAsked = false;

    Bridge() { ++live; }
    ~Bridge() { --live; }
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void Log(std::string line);
    static Bridge* FromHandle(jlong handle);
    // Destroys the viewer and frees the bridge, or, inside a call, marks it for the last call
    // out.
    static void Close(JNIEnv* env, Bridge* bridge);
};

// One native call into a viewer, for as long as the C API may answer through the bridge.
class BridgeCall {
public:
    BridgeCall(JNIEnv* env, Bridge* bridge) : _env(env), _bridge(bridge) { ++_bridge->calls; }
    ~BridgeCall() {
        if (--_bridge->calls == 0 && _bridge->closeAsked) Bridge::Close(_env, _bridge);
    }
    BridgeCall(const BridgeCall&) = delete;
    BridgeCall& operator=(const BridgeCall&) = delete;

private:
    JNIEnv* _env;
    Bridge* _bridge;
};
