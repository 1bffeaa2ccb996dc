/*
 * Turns a co_await into a wait recorded with the engine: await_suspend calls SetWait with the id
 * from the waiter's promise, then stores what that kind of wait needs, such as a routine id, a
 * condition or a time. The promise must hold its engine and id before the first wait, as both are
 * read here.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Engine.h"

namespace golfview::platform {

bool RoutineHandle::await_ready() const noexcept {
    Engine* engine = Engine::Current();
    if (engine == nullptr || Id == 0) return true;
    // Checked before the lookup, because a missing record counts as finished below and would wake
    // the waiter of a cancelled routine.
    if (engine->_cancelledIds.contains(Id)) return false;
    const Engine::RoutineRecord* record = engine->FindRoutine(Id);
    return record == nullptr || record->finished;
}

void RoutineHandle::await_suspend(Routine::Handle waiter) const {
    Engine& engine = *waiter.promise().engine;
    engine.SetWait(waiter.promise().id, Engine::WaitKind::Routine);
    if (Engine::RoutineRecord* record = engine.FindRoutine(waiter.promise().id)) {
        record->waitFor = Id;
    }
}

void WaitForEndOfFrame::await_suspend(Routine::Handle waiter) const {
    waiter.promise().engine->SetWait(waiter.promise().id, Engine::WaitKind::EndOfFrame);
}

void WaitForNextFrame::await_suspend(Routine::Handle waiter) const {
    waiter.promise().engine->SetWait(waiter.promise().id, Engine::WaitKind::NextFrame);
}

void detail::SetConditionWait(Routine::Handle waiter, std::function<bool()> condition) {
    Engine& engine = *waiter.promise().engine;
    engine.SetWait(waiter.promise().id, Engine::WaitKind::Condition);
    if (Engine::RoutineRecord* record = engine.FindRoutine(waiter.promise().id)) {
        record->condition = std::move(condition);
    }
}

void WaitForSeconds::await_suspend(Routine::Handle waiter) const {
    Engine& engine = *waiter.promise().engine;
    engine.SetWait(waiter.promise().id, Engine::WaitKind::Seconds);
    if (Engine::RoutineRecord* record = engine.FindRoutine(waiter.promise().id)) {
        // Stored as a fixed moment: a wait of 2.5 begun at game time 10 resumes at 12.5.
        record->resumeAt = engine.Time() + Seconds;
    }
}

}  // namespace golfview::platform
