/*
 * Turns raw pointer events into one steady picture per frame. Touch events collect in _pending
 * until NewFrame replays them in order on _fingers, the state kept across frames, and then
 * rebuilds _touches, which readers see until the next call. Mouse buttons pass through three
 * arrays instead: the latest level, the level this frame and the level the frame before, whose
 * differences give the down and up edges.
 */
#include "platform/engine/Input.h"

#include <algorithm>

namespace golfview::platform {

// Downs find room in the first kMaxPendingEvents places of the queue, moves in twice as many, ups
// and cancels in three times as many: a flood of downs never keeps a finger from moving, nor one
// of moves a finger from lifting.
void Input::Queue(const Pending& event) {
    const std::size_t room = event.kind == Pending::Down   ? kMaxPendingEvents
                             : event.kind == Pending::Move ? 2 * kMaxPendingEvents
                                                           : 3 * kMaxPendingEvents;
    // The limits apply to the length of the shared queue, not to each kind: at 1500 entries a down
    // is dropped while a move or an up still gets in.
    if (_pending.size() < room) _pending.push_back(event);
}

void Input::TouchDown(int fingerId, const Vector2& position) {
    Queue({Pending::Down, fingerId, position});
}
void Input::TouchMove(int fingerId, const Vector2& position) {
    // Only where a finger is at the frame counts: moves in a row are one.
    if (!_pending.empty() && _pending.back().kind == Pending::Move &&
        _pending.back().fingerId == fingerId) {
        // Overwriting adds no entry, so this works even when the queue is full. Merging with the
        // last event alone keeps moves in order with downs and ups.
        _pending.back().position = position;
        return;
    }
    Queue({Pending::Move, fingerId, position});
}
void Input::TouchUp(int fingerId, const Vector2& position) {
    Queue({Pending::Up, fingerId, position});
}
void Input::TouchCancel(int fingerId) { Queue({Pending::Cancel, fingerId, {}}); }
void Input::MouseMove(const Vector2& position) { _mousePosition = position; }

void Input::MouseButton(int button, bool down) {
    if (button >= 0 && button < static_cast<int>(_mouse.size()))
        _mouse[static_cast<std::size_t>(button)] = down;
}

void Input::SetScreenSize(int width, int height) {
    _screenWidth = std::max(1, width);
    _screenHeight = std::max(1, height);
}

bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < 3 && _mouseNow[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonDown(int button) const {
    return GetMouseButton(button) && !_mousePrevious[static_cast<std::size_t>(button)];
}
// Needs its own range check: negating GetMouseButton would turn an invalid button's false into
// true and index past the array.
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < 3 && !_mouseNow[static_cast<std::size_t>(button)] &&
           _mousePrevious[static_cast<std::size_t>(button)];
}

void Input::NewFrame(double time) {
    _time = time;
    // Must precede the next line, or both arrays would be equal and no edge would show.
    _mousePrevious = _mouseNow;
    _mouseNow = _mouse;
    // Touches that ended or were cancelled last frame are gone now.
    std::erase_if(_fingers, [](const Finger& f) { return f.ending || f.canceled; });
    for (Finger& f : _fingers) {
        f.lastFramePosition = f.position;
        f.fresh = false;
    }
    // Skips fingers that are ending, so an up and a new down of the same id in one batch give two
    // entries: one touch ends and another begins.
    auto find = [this](int id) -> Finger* {
        for (Finger& f : _fingers) {
            if (f.touch.FingerId == id && !f.ending && !f.canceled) return &f;
        }
        return nullptr;
    };
    // Kept current during the replay, so with ten fingers down, an up followed by a down in the
    // same batch still finds a place.
    int down =
        static_cast<int>(std::count_if(_fingers.begin(), _fingers.end(),
                                       [](const Finger& f) { return !f.ending && !f.canceled; }));
    for (const Pending& event : _pending) {
        Finger* finger = find(event.fingerId);
        switch (event.kind) {
            case Pending::Down: {
                if (finger != nullptr) break;    // already down
                if (down >= kMaxTouches) break;  // more fingers than a screen tells apart
                ++down;
                Finger f;
                f.touch.FingerId = event.fingerId;
                f.position = f.lastFramePosition = event.position;
                const bool near =
                    glm::distance(event.position, _lastTapPosition) <= kMultiTapDistance;
                // Compares this down with the last lift, in frame times. After a first tap lifted
                // at 2.0, a down nearby at 2.25 counts 2, and one at 2.4 starts again at 1. A
                // negative _lastTapTime means no lift yet.
                f.touch.TapCount =
                    (_lastTapTime >= 0.0 && time - _lastTapTime <= kMultiTapTime && near)
                        ? _lastTapCount + 1
                        : 1;
                _fingers.push_back(f);
                break;
            }
            case Pending::Move:
                if (finger != nullptr) finger->position = event.position;
                break;
            case Pending::Up:
                if (finger != nullptr) {
                    finger->position = event.position;
                    finger->ending = true;
                    --down;
                    _lastTapTime = time;
                    _lastTapPosition = event.position;
                    _lastTapCount = finger->touch.TapCount;
                }
                break;
            case Pending::Cancel:
                if (finger != nullptr) {
                    // Leaves the last tap data alone, so a cancelled touch does not count as a
                    // tap.
                    finger->canceled = true;
                    --down;
                }
                break;
        }
    }
    _pending.clear();
    _touches.clear();
    for (Finger& f : _fingers) {
        Touch t = f.touch;
        t.Position = f.position;
        t.DeltaPosition = f.position - f.lastFramePosition;
        // The first match wins: a finger that went down and up in one batch reports Ended, and one
        // that went down and moved reports Began with a nonzero DeltaPosition.
        if (f.canceled) {
            t.Phase = TouchPhase::Canceled;
        } else if (f.ending) {
            t.Phase = TouchPhase::Ended;
        } else if (f.fresh) {
            t.Phase = TouchPhase::Began;
        } else {
            t.Phase = t.DeltaPosition != Vector2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        _touches.push_back(t);
    }
}

}  // namespace golfview::platform
