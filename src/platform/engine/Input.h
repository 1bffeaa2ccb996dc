#pragma once

#include "platform/base/Math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace golfview::platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int FingerId = 0;
    TouchPhase Phase = TouchPhase::Began;
    int TapCount = 1;
    Vector2 Position{0.0f};       // pixels, x from the left, y up from the bottom edge
    Vector2 DeltaPosition{0.0f};  // movement since the last frame
};

// The pointer devices as a frame sees them. Events arrive between frames (from a window, the C
// API or a script) and take effect at the next frame's input step, so every phase is seen by
// exactly one frame.
class Input {
public:
    // Events.
    void TouchDown(int fingerId, const Vector2& position);
    void TouchMove(int fingerId, const Vector2& position);
    void TouchUp(int fingerId, const Vector2& position);
    void TouchCancel(int fingerId);
    void MouseMove(const Vector2& position);
    void MouseButton(int button, bool down);
    void SetScreenSize(int width, int height);
    void SetTouchSupported(bool supported) { _touchSupported = supported; }

    // Called by the engine at the start of a frame.
    void NewFrame(double time);

    // The frame's state.
    int TouchCount() const { return static_cast<int>(_touches.size()); }
    const Touch& GetTouch(int index) const { return _touches.at(static_cast<std::size_t>(index)); }
    bool TouchSupported() const { return _touchSupported; }
    Vector2 MousePosition() const { return _mousePosition; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    int ScreenWidth() const { return _screenWidth; }
    int ScreenHeight() const { return _screenHeight; }

    // At most this many fingers are down at once: a touch-down beyond them is ignored until one
    // lifts (and one for a finger already down is ignored too).
    static constexpr int kMaxTouches = 10;
    // Between two frames a touch-down finds no place in the queue after this many events, a move
    // none after twice as many (moves of one finger in a row count once), an up or cancel none
    // after three times as many: a flood of one kind never keeps a finger from moving or lifting.
    static constexpr std::size_t kMaxPendingEvents = 1024;

    // Taps closer than this in time (seconds) and space (pixels) count up a touch's tap count.
    static constexpr double kMultiTapTime = 0.3;
    static constexpr float kMultiTapDistance = 20.0f;

private:
    struct Pending {
        enum Kind { Down, Move, Up, Cancel } kind;
        int fingerId;
        Vector2 position;
    };
    struct Finger {
        Touch touch;
        Vector2 position{0.0f};
        Vector2 lastFramePosition{0.0f};
        bool down = true;
        bool ending = false;
        bool canceled = false;
        bool fresh = true;
    };
    void Queue(const Pending& event);
    std::vector<Pending> _pending;
    std::vector<Finger> _fingers;
    std::vector<Touch> _touches;
    double _lastTapTime = -1.0;
    Vector2 _lastTapPosition{0.0f};
    int _lastTapCount = 0;
    Vector2 _mousePosition{0.0f};
    std::array<bool, 3> _mouse{}, _mouseNow{}, _mousePrevious{};
    int _screenWidth = 1280;
    int _screenHeight = 720;
    bool _touchSupported = false;
    double _time = 0.0;
};

}  // namespace golfview::platform
