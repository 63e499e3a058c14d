/*
 * Passes calls on the component to the Bullet body held in its handle. Enabling registers the
 * component with the scene's PhysicsWorld, and disabling takes it out again. Calls that set motion
 * or push first bring the Bullet body up to date with the fields, while the getters read it as it
 * stands. Without a handle, getters return zero and pushes are dropped.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/FieldTable.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsInternal.h"

namespace hh {

RigidBody::~RigidBody() = default;

void RigidBody::onEnable() { scene().system<PhysicsWorld>().addBody(*this); }

void RigidBody::onDisable() {
    if (world_) world_->removeBody(*this);
}

namespace {
// The body with its fields given to Bullet, or null while it is switched off.
btRigidBody* Live(PhysicsWorld* world, BodyHandle* h) {
    if (!world || !h) return nullptr;
    // Synced before the body is handed out, so a mass or flag assigned just before the call
    // already counts in it.
    world->syncBody(*h);
    return h->rigid.get();
}
}  // namespace

Vector3 RigidBody::velocity() const {
    if (!handle_) return Vector3(0.0f);
    return FromBt(handle_->rigid->getLinearVelocity());
}

void RigidBody::setVelocity(Vector3 v) {
    if (auto* r = Live(world_, handle_)) {
        r->setLinearVelocity(ToBt(v));
        // Zero does not wake the body: stopping one that sleeps leaves it asleep.
        if (v != Vector3(0.0f)) r->activate(true);
    }
}

Vector3 RigidBody::angularVelocity() const {
    if (!handle_) return Vector3(0.0f);
    return FromBt(handle_->rigid->getAngularVelocity());
}

void RigidBody::setAngularVelocity(Vector3 w) {
    if (auto* r = Live(world_, handle_)) {
        r->setAngularVelocity(ToBt(w));
        if (w != Vector3(0.0f)) r->activate(true);
    }
}

void RigidBody::addForce(Vector3 force) {
    if (auto* r = Live(world_, handle_); r && isDynamic()) {
        r->activate(true);
        r->applyCentralForce(ToBt(force));
    }
}

void RigidBody::addImpulse(Vector3 impulse) {
    if (auto* r = Live(world_, handle_); r && isDynamic()) {
        r->activate(true);
        r->applyCentralImpulse(ToBt(impulse));
    }
}

void RigidBody::addImpulseAtPoint(Vector3 impulse, Vector3 worldPoint) {
    if (auto* r = Live(world_, handle_); r && isDynamic()) {
        r->activate(true);
        // Bullet takes the arm from the centre of mass, not a world point: x = 2 on a body centred
        // at 1.5 gives 0.5.
        r->applyImpulse(ToBt(impulse), ToBt(worldPoint) - r->getCenterOfMassPosition());
    }
}

void RigidBody::wakeUp() {
    // Clears the request in both places sleep() may have left it, so one still waiting is dropped.
    sleepWanted_ = false;
    if (handle_) {
        handle_->sleepWanted = false;
        handle_->rigid->activate(true);
    }
}

void RigidBody::sleep() {
    if (handle_) {
        handle_->sleepWanted = true;
        handle_->world.sleepWanted = true;
    } else sleepWanted_ = true;
}

bool RigidBody::isSleeping() const { return handle_ && handle_->inWorld && !handle_->rigid->isActive(); }

HH_REGISTER_COMPONENT(RigidBody, [](auto& t) {
    t.field("mass", &RigidBody::mass);
    t.field("drag", &RigidBody::drag);
    t.field("friction", &RigidBody::friction);
    t.field("rollingFriction", &RigidBody::rollingFriction);
    t.field("continuousCollision", &RigidBody::continuousCollision);
    t.field("angularDrag", &RigidBody::angularDrag);
    t.field("useGravity", &RigidBody::useGravity);
    t.field("isKinematic", &RigidBody::isKinematic);
})

}  // namespace hh
