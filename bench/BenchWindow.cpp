/*
 * Opens an X connection, makes a plain window and returns from the constructor once the server has
 * mapped it. Without a server the object stays empty: Native() gives null and the destructor does
 * nothing.
 */
#include "BenchWindow.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace golfview::bench {

BenchWindow::BenchWindow(int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    _display = display;
    _window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, 0);
    // Must precede XMapWindow: MapNotify reaches only clients that selected structure events, and
    // the loop below would otherwise wait forever.
    XSelectInput(display, _window, StructureNotifyMask);
    XMapWindow(display, _window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
}

BenchWindow::~BenchWindow() {
    if (_display == nullptr) return;
    auto* display = static_cast<Display*>(_display);
    XDestroyWindow(display, _window);
    XCloseDisplay(display);
}

void* BenchWindow::Native() const {
    return _display == nullptr ? nullptr
                               : reinterpret_cast<void*>(static_cast<std::uintptr_t>(_window));
}

}  // namespace golfview::bench
