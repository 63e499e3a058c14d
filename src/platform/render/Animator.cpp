/*
 * Connects named parameters to the drivers that read them. A driver joins the scene's
 * AnimationSystem while it is enabled, and the system calls its animate after the frame's
 * routines. The driver finds its Animator through animator() and reads values from it; setters and
 * getters alike go through lookup, which checks both the name and the kind. Bools are stored as 0
 * or 1 in the same float that holds float parameters.
 */
#include "platform/render/Animator.h"

#include <algorithm>

#include "platform/core/FieldTable.h"
#include "platform/core/Log.h"

namespace hh {

HH_REGISTER_COMPONENT(Animator, [](auto&) {})

void Animator::declareBool(std::string name, bool initial) {
    // The first declaration wins, kind included: declaring a float under a bool's name changes
    // nothing, and float access to it then fails in lookup.
    if (hasParameter(name)) return;
    parameters_.push_back({std::move(name), false, initial ? 1.0f : 0.0f});
}

void Animator::declareFloat(std::string name, float initial) {
    if (hasParameter(name)) return;
    parameters_.push_back({std::move(name), true, initial});
}

bool Animator::hasParameter(std::string_view name) const {
    return std::any_of(parameters_.begin(), parameters_.end(), [&](const Parameter& p) { return p.name == name; });
}

// Const so that the getters can use it too; the const_cast is there for the setters, which write
// through the result.
Animator::Parameter* Animator::lookup(std::string_view name, bool wantFloat) const {
    for (const Parameter& p : parameters_) {
        if (p.name != name) continue;
        if (p.isFloat == wantFloat) return const_cast<Parameter*>(&p);
        LogWarningOnce("animator-kind:" + gameObject().name() + ":" + std::string(name),
                       "ANIMATOR: {}: parameter \"{}\" is a {}, not a {}", gameObject().name(), name,
                       p.isFloat ? "float" : "bool", wantFloat ? "float" : "bool");
        return nullptr;
    }
    LogWarningOnce("animator-unknown:" + gameObject().name() + ":" + std::string(name),
                   "ANIMATOR: {} has no parameter \"{}\" (no driver on it declares one)", gameObject().name(), name);
    return nullptr;
}

void Animator::setBool(std::string_view name, bool value) {
    if (auto* p = lookup(name, false)) p->value = value ? 1.0f : 0.0f;
}

bool Animator::getBool(std::string_view name) const {
    auto* p = lookup(name, false);
    return p && p->value != 0.0f;
}

void Animator::setFloat(std::string_view name, float value) {
    if (auto* p = lookup(name, true)) p->value = value;
}

float Animator::getFloat(std::string_view name) const {
    auto* p = lookup(name, true);
    return p ? p->value : 0.0f;
}

Animator* AnimationDriver::animator() {
    // Looked up on first use and kept; while none is found, each call searches again.
    if (!animator_) animator_ = gameObject().getComponent<Animator>();
    if (!animator_)
        LogWarningOnce("animator-missing:" + gameObject().name() + ":" + type().name,
                       "ANIMATOR: {}: {} needs an Animator on the same object", gameObject().name(), type().name);
    return animator_.get();
}

void AnimationDriver::onEnable() { scene().system<AnimationSystem>().add(*this); }

void AnimationDriver::onDisable() {
    // The system may be absent here, and then there is nothing to leave.
    if (auto* s = scene().findSystem<AnimationSystem>()) s->remove(*this);
}

void AnimationSystem::afterRoutines(float frameTime) {
    // A driver may switch objects off while it runs: walk a copy.
    const auto drivers = drivers_;
    // The pointer is compared with the live list before it is used, so a driver removed by an
    // earlier one is skipped. One added during the walk first runs next frame.
    for (AnimationDriver* d : drivers)
        if (std::find(drivers_.begin(), drivers_.end(), d) != drivers_.end()) d->animate(frameTime);
}

void AnimationSystem::add(AnimationDriver& driver) {
    // Adding twice keeps one entry, so a driver animates once a frame.
    if (std::find(drivers_.begin(), drivers_.end(), &driver) == drivers_.end()) drivers_.push_back(&driver);
}

void AnimationSystem::remove(AnimationDriver& driver) {
    drivers_.erase(std::remove(drivers_.begin(), drivers_.end(), &driver), drivers_.end());
}

}  // namespace hh
