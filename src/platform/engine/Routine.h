#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace golfview::platform {

class Engine;

// A routine: a coroutine that runs on the engine's main thread and resumes on later frames.
// Calling a routine function only creates it; Component::StartRoutine runs it at once up to its
// first wait and hands it to the engine, which owns it from then on.
class Routine {
public:
    struct promise_type {
        Engine* engine = nullptr;
        std::uint64_t id = 0;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(_handle, {}); }

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    void Reset() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    Handle _handle;
};

// A started routine, by id; awaiting it waits until it has finished (or resumes at once if it
// already has). A routine that is cancelled never finishes, so its waiters wait on.
struct RoutineHandle {
    std::uint64_t Id = 0;

    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle waiter) const;
    void await_resume() const noexcept {}
};

// Resumes in the end-of-frame step of the current frame (or of the next one when the current
// frame has already reached it, or when no frame is running).
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiter) const;
    void await_resume() const noexcept {}
};

// Resumes in the routine step of the next frame.
struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiter) const;
    void await_resume() const noexcept {}
};

namespace detail {
void SetConditionWait(Routine::Handle waiter, std::function<bool()> condition);
}  // namespace detail

// Resumes in the routine step of the first later frame in which the condition holds.
//
// g++ 12 destroys the temporaries of a co_await expression twice, so an awaiter and whatever the
// expression creates must be trivially destructible: the condition may capture pointers,
// references and numbers, while anything that owns memory stays in the routine's locals. For
// the same reason a child routine is started on its own line and its handle awaited after.
template <class F>
struct WaitUntil {
    static_assert(std::is_trivially_destructible_v<F>,
                  "capture only pointers, references and numbers (see WaitUntil)");
    F Condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiter) const {
        detail::SetConditionWait(waiter, std::function<bool()>(Condition));
    }
    void await_resume() const noexcept {}
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

// Resumes in the routine step of the first later frame at which the given game time has passed.
struct WaitForSeconds {
    double Seconds = 0.0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiter) const;
    void await_resume() const noexcept {}
};

}  // namespace golfview::platform
