#pragma once
// A body that physics moves: gravity, drag, impulses, or a kinematic body that follows its
// transform (a swinging door, an item held in the hand).
//
// The body's shape is the set of non-trigger colliders on its own object. Field changes (mass,
// drag, flags) take effect at the next physics step or at the next call on the body, whichever
// comes first, so game code may assign the fields directly.
//
// Modes:
//  - dynamic (mass > 0 and not kinematic): physics moves it and writes its world pose back to
//    the transform after every step (the parent chain is respected);
//  - kinematic (isKinematic, or mass <= 0 as for an item held in the hand): it follows its
//    transform, which may be moved by a parent, an animation or game code; it pushes dynamic
//    bodies but is not pushed.
// A dynamic body whose transform is set from outside is moved there (keeping its velocity).
#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"

namespace hh {

class PhysicsWorld;
struct BodyHandle;

class RigidBody : public Component {
    HH_COMPONENT(RigidBody)
public:
    ~RigidBody() override;

    // Scene-set.
    float mass = 1.0f;          // kg
    float drag = 0.0f;          // linear drag, 1/s: speed falls by 1/(1 + drag * dt) each step
    float angularDrag = 0.05f;  // angular drag, 1/s, same rule
    bool useGravity = true;
    bool isKinematic = false;
    float friction = 0.5f;         // sliding friction against what it touches, 0 (ice) and up
    float rollingFriction = 0.0f;  // resistance to rolling (a round item stops instead of rolling on)
    // Swept each step from where it was, so that a fast small body stops at a wall or a door
    // it would otherwise pass between two steps.
    bool continuousCollision = false;
    // What the sweep stops at: still colliders and kinematic bodies on these layers (a thrown
    // item may be meant to fly into a character's reach rather than stop at its body).
    LayerMask continuousCollisionLayers = Layers::kAll;

    bool isDynamic() const { return !isKinematic && mass > 0.0f; }

    // Metres per second, world axes. Setting a kinematic body's velocity has no lasting effect.
    Vector3 velocity() const;
    void setVelocity(Vector3 v);
    // Radians per second about world axes.
    Vector3 angularVelocity() const;
    void setAngularVelocity(Vector3 w);

    // A force (N) acting over the next physics step.
    void addForce(Vector3 force);
    // An instant change of momentum (N s): velocity changes by impulse / mass.
    void addImpulse(Vector3 impulse);
    // The same at a world point, which also spins the body.
    void addImpulseAtPoint(Vector3 impulse, Vector3 worldPoint);
    // Stops a sleeping body from staying asleep (after its support moved, for example).
    void wakeUp();
    // Puts a dynamic body at rest to sleep at the next physics step, for a builder placing an
    // item on a shelf: it is set down on what lies at most kSettleGap below it and costs nothing
    // until something touches it. One with nothing that close below stays awake and falls.
    void sleep();
    static constexpr float kSettleGap = 0.05f;  // metres
    // Asleep: physics leaves it where it is until something wakes it.
    bool isSleeping() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    BodyHandle* handle_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    bool sleepWanted_ = false;  // sleep() before the body joined its world
};

}  // namespace hh
