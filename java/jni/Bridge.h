#pragma once

#include "golfview/golfview.h"

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// The native side of one GolfView: its viewer and the log lines not yet taken by Java.
struct Bridge {
    // A host that never drains the log keeps only the newest lines.
    static constexpr std::size_t kMaxLogLines = 1000;

    gv_viewer* viewer = nullptr;
    std::deque<std::string> log;
    // The host's GolfView.Listener (a global reference), or null.
    jobject listener = nullptr;
    // An Android window taken from a Surface, released when the surface goes.
    void* androidWindow = nullptr;

    void Log(std::string line);
    static Bridge* FromHandle(jlong handle);
};
