#pragma once
// Timed sequences written top to bottom as C++20 coroutines:
//
//   Routine LockControl::FallAndVanish() {
//       co_await Seconds(4.7f);
//       Destroy(gameObject());
//   }
//
// A sequence is started by its component (Component::startRoutine), which owns it: it runs at
// once up to its first wait and ends when it returns, is stopped, or its owner goes.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "platform/core/Compat.h"

namespace hh {

class Component;
class Time;

using RoutineHandle = std::uint64_t;

// Wait this many game seconds (stands still while the time scale is 0).
// (Constructors, not aggregates: the browser's compiler lacks parenthesised aggregate init.)
struct Seconds {
    constexpr explicit Seconds(float s) : seconds(s) {}
    float seconds;
};
// Wait this many real seconds, whatever the time scale.
struct RealSeconds {
    constexpr explicit RealSeconds(float s) : seconds(s) {}
    float seconds;
};
// Wait for the next frame.
struct NextFrame {};
// Wait for the next physics step.
struct NextPhysicsStep {};

enum class WaitKind { None, GameTime, RealTime, Frame, PhysicsStep };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wakeAt = 0.0;
        const Time* clock = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        coro::suspend_always await_transform(Seconds s);
        coro::suspend_always await_transform(RealSeconds s);
        coro::suspend_always await_transform(NextFrame);
        coro::suspend_always await_transform(NextPhysicsStep);
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Runs every component's sequences and delayed calls at the points of the frame where they are
// due. One per engine.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();

    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAll(const Component& owner);
    bool isRunning(RoutineHandle handle) const;

    void invoke(Component& owner, std::string name, std::function<void()> fn, double delay, double interval);
    void cancelInvoke(const Component& owner, std::string_view name);
    bool isInvoking(const Component& owner, std::string_view name) const;

    // Everything the owner started goes (the owner is being destroyed).
    void forget(const Component& owner);

    // Frame points: sequences waiting for a physics step; then, after the frame's handlers,
    // sequences and calls whose wait has run out.
    void resumePhysicsStepWaits(std::int64_t stepIndex);
    void resumeFrameWaits();

    std::size_t runningCount() const;

private:
    using RoutineHandleId = std::uint64_t;
    struct Entry {
        RoutineHandleId id = 0;
        const Component* owner = nullptr;
        Routine::Handle coroutine;  // empty for a delayed call
        std::string name;
        std::function<void()> call;
        double dueAt = 0.0;
        double interval = -1.0;  // repeating calls only
        std::int64_t suspendedFrame = 0;
        std::int64_t suspendedStep = 0;
        bool running = false;
        bool dead = false;
    };

    void resume(Entry& e);
    void kill(Entry& e);
    void compact();

    const Time& time_;
    std::vector<std::unique_ptr<Entry>> entries_;
    RoutineHandleId nextId_ = 1;
    std::int64_t physicsStep_ = 0;
    int depth_ = 0;  // passes in progress; entries are removed only when none is
};

}  // namespace hh
