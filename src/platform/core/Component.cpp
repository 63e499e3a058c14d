/*
 * Passes a component's requests on to the engine: clock, random numbers, timed sequences and
 * delayed calls are reached through its object's scene, and the scheduling itself is left to the
 * engine's scheduler. gameObject_ is null until the component is attached, so none of this may be
 * used in a constructor.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"

namespace hh {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
Scene& Component::scene() const { return gameObject_->scene(); }
Engine& Component::engine() const { return gameObject_->scene().engine(); }
const Time& Component::time() const { return engine().time(); }
Random& Component::random() const { return engine().random(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    gameObject_->refreshLiveness();
}

// Reads live_ rather than enabled_, which can be true while the object is switched off.
bool Component::isActiveAndEnabled() const { return live_; }

RoutineHandle Component::startRoutine(Routine routine) {
    // A refused sequence returns handle 0. The warning is keyed by object name, so repeated tries
    // do not fill the log.
    if (!gameObject_->activeInHierarchy() || destroyed_) {
        LogWarningOnce("routine-inactive:" + gameObject_->name(),
                       "ROUTINE: {} is switched off; a sequence of {} was not started", gameObject_->name(),
                       type().name);
        return 0;
    }
    return engine().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) { engine().scheduler().stop(handle); }

void Component::stopAllRoutines() { engine().scheduler().stopAll(*this); }

void Component::invoke(std::string_view handler, float delay) {
    // Looked up now rather than when the delay ends, so a wrong name is reported at the call that
    // made it.
    const HandlerInfo* h = type().handler(handler);
    if (!h) {
        LogWarningOnce(type().name + ":invoke:" + std::string(handler), "{}: no handler named {} to call later",
                       type().name, handler);
        return;
    }
    // The handler gets argument 0. The -1.0 stands where invokeRepeating passes its interval and
    // marks a single call.
    engine().scheduler().invoke(
        *this, std::string(handler), [this, h] { h->call(*this, 0); }, delay, -1.0);
}

void Component::invokeRepeating(std::string_view handler, float delay, float interval) {
    const HandlerInfo* h = type().handler(handler);
    if (!h) {
        LogWarningOnce(type().name + ":invoke:" + std::string(handler), "{}: no handler named {} to call later",
                       type().name, handler);
        return;
    }
    engine().scheduler().invoke(
        *this, std::string(handler), [this, h] { h->call(*this, 0); }, delay, interval);
}

void Component::invoke(std::function<void()> fn, float delay) {
    // No handler name goes with it, so there is none to cancel or query it by.
    engine().scheduler().invoke(*this, {}, std::move(fn), delay, -1.0);
}

void Component::cancelInvoke(std::string_view handler) { engine().scheduler().cancelInvoke(*this, handler); }

bool Component::isInvoking(std::string_view handler) const { return engine().scheduler().isInvoking(*this, handler); }

bool Component::callHandler(std::string_view name, int argument) {
    const HandlerInfo* h = type().handler(name);
    // Unlike in invoke, an unknown name is not logged; the caller has to look at the result.
    if (!h) return false;
    h->call(*this, argument);
    return true;
}

}  // namespace hh
