#pragma once

// A mapped window on the X server that DISPLAY names, for the frames a host shows in a window. Kept
// apart: Xlib's macros would clash with the engine's names.
namespace golfview::bench {

class BenchWindow {
public:
    BenchWindow(int width, int height);
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;
    // The window as EGL's native window (its id), or null without an X server.
    void* Native() const;

private:
    void* _display = nullptr;
    unsigned long _window = 0;
};

}  // namespace golfview::bench
