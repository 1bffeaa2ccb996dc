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

    void Log(std::string line);
    static Bridge* FromHandle(jlong handle);
};
