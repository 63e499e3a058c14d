/*
 * Runs coroutines and delayed calls by polling. A co_await records in the promise what to wait for
 * and suspends; resumeFrameWaits() or resumePhysicsStepWaits() later resumes the entries that are
 * due. Both kinds share one list, in which a live entry without a coroutine is a delayed call.
 * Code run from here may start or stop entries, so a stopped entry is marked dead and compact()
 * erases it once depth_ is back to 0.
 */
#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace hh {

coro::suspend_always Routine::promise_type::await_transform(Seconds s) {
    wait = WaitKind::GameTime;
    // With game time at 10.0 and a wait of 2.5 seconds, wakeAt is 12.5, which resumeFrameWaits()
    // compares with the time of each later frame. start() sets the clock before the first resume,
    // so it can be used here.
    wakeAt = clock->time() + s.seconds;
    return {};
}

coro::suspend_always Routine::promise_type::await_transform(RealSeconds s) {
    wait = WaitKind::RealTime;
    wakeAt = clock->realtimeSinceStartup() + s.seconds;
    return {};
}

coro::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::Frame;
    return {};
}

coro::suspend_always Routine::promise_type::await_transform(NextPhysicsStep) {
    wait = WaitKind::PhysicsStep;
    return {};
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e->coroutine) e->coroutine.destroy();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    // release() hands the frame over to the entry; from then on kill() or the scheduler's
    // destructor destroys it.
    auto handle = routine.release();
    if (!handle) return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = &owner;
    entry->coroutine = handle;
    handle.promise().clock = &time_;
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    // Copied before resume(), because a sequence that ends at once may be erased there, leaving e
    // dangling.
    const auto id = e.id;
    resume(e);  // runs up to its first wait, as a direct call would
    return id;
}

void RoutineScheduler::resume(Entry& e) {
    if (e.dead || e.running) return;
    e.running = true;
    ++depth_;
    e.coroutine.resume();
    --depth_;
    e.running = false;
    auto& promise = e.coroutine.promise();
    // The exception was kept in the promise, so it is logged here and ends this sequence without
    // unwinding the loop that resumed it.
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            LogError("ROUTINE: a sequence of {} ended with an error: {}", e.owner->gameObject().name(), ex.what());
        } catch (...) {
            LogError("ROUTINE: a sequence of {} ended with an error", e.owner->gameObject().name());
        }
        promise.error = nullptr;
        e.dead = true;
    }
    if (e.coroutine.done()) e.dead = true;
    // Records when the wait began: one begun during step 7 fails the test suspendedStep < 7 and is
    // resumed in step 8.
    e.suspendedFrame = time_.frameCount();
    e.suspendedStep = physicsStep_;
    if (e.dead) kill(e);
    if (depth_ == 0) compact();
}

void RoutineScheduler::kill(Entry& e) {
    e.dead = true;
    // A sequence that stops itself is destroyed once it has suspended.
    if (e.coroutine && !e.running) {
        e.coroutine.destroy();
        e.coroutine = {};
    }
}

void RoutineScheduler::compact() {
    std::erase_if(entries_, [](const auto& e) { return e->dead && !e->running; });
}

// Reaches coroutines only; delayed calls get no handle from invoke() and are cancelled by name
// with cancelInvoke().
void RoutineScheduler::stop(RoutineHandle handle) {
    for (auto& e : entries_)
        if (e->id == handle && e->coroutine) kill(*e);
    if (depth_ == 0) compact();
}

void RoutineScheduler::stopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e->owner == &owner && e->coroutine) kill(*e);
    if (depth_ == 0) compact();
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e->id == handle && !e->dead; });
}

void RoutineScheduler::invoke(Component& owner, std::string name, std::function<void()> fn, double delay,
                              double interval) {
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = &owner;
    entry->name = std::move(name);
    entry->call = std::move(fn);
    // A negative delay counts as none. Even then the frame stamp below holds the first call back
    // until the next frame.
    entry->dueAt = time_.time() + std::max(0.0, delay);
    entry->interval = interval;
    entry->suspendedFrame = time_.frameCount();
    entries_.push_back(std::move(entry));
}

void RoutineScheduler::cancelInvoke(const Component& owner, std::string_view name) {
    for (auto& e : entries_)
        if (e->owner == &owner && !e->coroutine && (name.empty() || e->name == name)) e->dead = true;
    if (depth_ == 0) compact();
}

bool RoutineScheduler::isInvoking(const Component& owner, std::string_view name) const {
    // A killed sequence has no coroutine either until it is erased, so the dead check keeps it
    // from passing for a delayed call.
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->owner == &owner && !e->coroutine && !e->dead && (name.empty() || e->name == name);
    });
}

void RoutineScheduler::forget(const Component& owner) {
    for (auto& e : entries_)
        if (e->owner == &owner) {
            if (e->coroutine) kill(*e);
            e->dead = true;
        }
    if (depth_ == 0) compact();
}

void RoutineScheduler::resumePhysicsStepWaits(std::int64_t stepIndex) {
    physicsStep_ = stepIndex;
    ++depth_;
    // Entries are reached by index up to the old count, because a resumed sequence may add entries
    // and so move the list's storage. The new ones are left for the next pass.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.dead || !e.coroutine || e.running) continue;
        if (e.coroutine.promise().wait == WaitKind::PhysicsStep && e.suspendedStep < stepIndex) resume(e);
    }
    --depth_;
    if (depth_ == 0) compact();
}

void RoutineScheduler::resumeFrameWaits() {
    ++depth_;
    const size_t count = entries_.size();
    const auto frame = time_.frameCount();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        // A wait begun this frame is due next frame at the earliest.
        if (e.dead || e.running || e.suspendedFrame >= frame) continue;
        if (!e.coroutine) {
            if (time_.time() + 1e-9 < e.dueAt) continue;
            // A negative interval means a single call. Otherwise, a call due at 1.0 with interval
            // 0.5 but made at 1.02 is next due at 1.5, not 1.52; after a long frame the missed
            // calls follow one per frame.
            if (e.interval >= 0.0) {
                // Keep the overshoot: the next call is due one interval after this one was.
                e.dueAt += std::max(e.interval, 1e-6);
                e.suspendedFrame = frame;
            } else {
                e.dead = true;
            }
            e.running = true;
            auto call = e.call;  // the call may add entries
            call();
            entries_[i]->running = false;
            continue;
        }
        const auto& p = e.coroutine.promise();
        // A PhysicsStep wait matches none of these and is left to resumePhysicsStepWaits(). The
        // 1e-9 absorbs rounding in the summed times.
        const bool due = (p.wait == WaitKind::Frame) ||
                         (p.wait == WaitKind::GameTime && time_.time() + 1e-9 >= p.wakeAt) ||
                         (p.wait == WaitKind::RealTime && time_.realtimeSinceStartup() + 1e-9 >= p.wakeAt);
        if (due) resume(e);
    }
    --depth_;
    if (depth_ == 0) compact();
}

// Counts pending delayed calls as well as coroutines.
std::size_t RoutineScheduler::runningCount() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->dead; });
}

}  // namespace hh
