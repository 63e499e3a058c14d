#pragma once
// A behaviour attached to a scene object. The engine calls its lifecycle hooks; it owns its
// timed sequences and delayed calls, which end with it.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/Fields.h"
#include "platform/core/Object.h"

namespace hh {

class Collider;
class Engine;
class GameObject;
class Random;
class Routine;
class Scene;
class Time;
class Transform;
struct CapsuleHit;

using RoutineHandle = std::uint64_t;

// Declares the type-description hook; pair it with HH_REGISTER_COMPONENT in the .cpp file.
#define HH_COMPONENT(Type)                                                    \
public:                                                                       \
    static constexpr const char* kTypeName = #Type;                           \
    static const ::hh::ComponentType& staticType();                           \
    const ::hh::ComponentType& type() const override { return staticType(); } \
                                                                              \
private:

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    virtual const ComponentType& type() const = 0;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    const Time& time() const;
    Random& random() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Lifecycle, called by the engine. awake: once, when the component first becomes part of an
    // active scene object (after a builder has set its fields). start: once, before its first
    // frame or physics step.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCapsuleHit(const CapsuleHit&) {}
    // The object was moved from outside the game's own rules (a test's or a tool's set-up):
    // components that keep their own copy of its placement take it up again.
    virtual void onTeleported() {}

    // Timed sequences (coroutines). A sequence runs at once up to its first wait; it ends when
    // it returns, when stopped, or when its object is switched off or destroyed.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Delayed and repeating calls of a public handler (by its table name) on game time.
    void invoke(std::string_view handler, float delay);
    void invokeRepeating(std::string_view handler, float delay, float interval);
    // Delayed call of any function owned by this component.
    void invoke(std::function<void()> fn, float delay);
    // Cancels the pending calls of one handler, or all of them when no name is given.
    void cancelInvoke(std::string_view handler = {});
    bool isInvoking(std::string_view handler) const;

    // Reads or calls by name through the type's table (for scripts, builders, tools).
    const FieldInfo* fieldInfo(std::string_view name) const { return type().field(name); }
    bool callHandler(std::string_view name, int argument = 0);

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // onEnable has run and onDisable has not
    bool destroyed_ = false;
    std::uint64_t sceneOrder_ = 0;  // when it joined its scene's register
};

}  // namespace hh
