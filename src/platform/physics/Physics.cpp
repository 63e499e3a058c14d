#include "platform/physics/Physics.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "platform/core/Compat.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/PhysicsInternal.h"

namespace hh {
namespace {

constexpr float kFastBodyDistance = 0.02f;  // a body that moved farther in one step is swept (metres)
constexpr float kRayStartEpsilon = 1e-5f;   // hits this close to a ray's start are "started inside"

Vector3 AbsScale(Vector3 s) { return glm::abs(s); }

// Bullet's damping per second that gives a speed factor of 1 / (1 + drag * dt) each step.
float DampingFor(float drag, float step) {
    if (drag <= 0.0f) return 0.0f;
    const float perStep = 1.0f / (1.0f + drag * step);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / step), 0.0f, 1.0f);
}

bool SamePose(Vector3 p, Quaternion q, Vector3 p2, Quaternion q2) {
    return glm::length(p - p2) < 1e-5f && std::abs(glm::dot(q, q2)) > 1.0f - 1e-7f;
}

// Changed handles in the order they joined the world, the order Bullet was first given them in,
// so that it sees the same sequence of moves whatever moved first.
template <class Handle>
void InJoiningOrder(std::vector<Handle*>& handles) {
    if (handles.size() > 1)
        std::sort(handles.begin(), handles.end(), [](const Handle* x, const Handle* y) { return x->order < y->order; });
}

void BuildShape(ColliderHandle& h, Vector3 scale) {
    const ColliderShape s = h.collider->shape();
    h.shapeChanged = false;
    ++h.world.layout;
    const Vector3 a = AbsScale(scale);
    h.scale = scale;
    h.offset = btTransform(btQuaternion::getIdentity(), ToBt(s.center * scale));
    h.meshData.reset();
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            h.shape = std::make_unique<btBoxShape>(ToBt(glm::max(glm::abs(s.size) * a * 0.5f, Vector3(0.005f))));
            break;
        case ColliderShape::Kind::Sphere:
            h.shape = std::make_unique<btSphereShape>(std::max(0.005f, s.radius * std::max({a.x, a.y, a.z})));
            break;
        case ColliderShape::Kind::Capsule: {
            if (s.vertical) {
                const float r = std::max(0.005f, s.radius * std::max(a.x, a.z));
                h.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, s.height * a.y - 2.0f * r));
            } else {
                const float r = std::max(0.005f, s.radius * std::max(a.x, a.y));
                h.shape = std::make_unique<btCapsuleShapeZ>(r, std::max(0.0f, s.height * a.z - 2.0f * r));
            }
            break;
        }
        case ColliderShape::Kind::Mesh: {
            if (!s.mesh || s.mesh->indices.size() < 3 || s.mesh->vertices.empty()) {
                h.shape = std::make_unique<btEmptyShape>();
                break;
            }
            h.meshVertices.clear();
            for (Vector3 v : s.mesh->vertices) {
                const Vector3 w = v * scale;
                h.meshVertices.insert(h.meshVertices.end(), {w.x, w.y, w.z});
            }
            h.meshIndices.assign(s.mesh->indices.begin(), s.mesh->indices.end() - s.mesh->indices.size() % 3);
            const int vertexCount = static_cast<int>(s.mesh->vertices.size());
            for (int& i : h.meshIndices) i = std::clamp(i, 0, vertexCount - 1);
            h.meshData = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(h.meshIndices.size() / 3), h.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
                vertexCount, h.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
            h.shape = std::make_unique<btBvhTriangleMeshShape>(h.meshData.get(), true);
            break;
        }
    }
}

// Static scenery that has never moved: trigger volumes do not report it.
bool IsFixedScenery(const btCollisionObject* o) {
    if (o->getUserIndex() != static_cast<int>(OwnerKind::Collider)) return false;
    const auto* h = static_cast<const ColliderHandle*>(o->getUserPointer());
    return h->group == groups::kStatic && !h->moved;
}

// Whether an object has kept its pose since the last step's overlaps were taken.
bool IsSettled(const btCollisionObject* o) {
    if (o->getUserIndex() == static_cast<int>(OwnerKind::Collider))
        return static_cast<const ColliderHandle*>(o->getUserPointer())->settled;
    const auto* b = static_cast<const BodyHandle*>(o->getUserPointer());
    return b->settled && !(b->dynamic && b->rigid->isActive());
}

// Filters shared by every query: layers, triggers, and objects to leave out.
struct QueryFilter {
    LayerMask mask = Layers::kAll;
    bool hitTriggers = true;
    const btCollisionObject* skip = nullptr;
    const std::set<const btCollisionObject*>* skipSet = nullptr;
    bool staticAndKinematicOnly = false;
    // Trigger volumes do not report scenery that has never moved: leave it out before the
    // narrow phase rather than after it.
    bool skipStillScenery = false;
    // Only trigger volumes that kept their pose since the last step.
    bool onlySettledTriggers = false;

    bool accepts(const btCollisionObject* o) const {
        if (o == skip) return false;
        if (skipSet && skipSet->count(o)) return false;
        if (!o->getUserPointer()) return false;
        if (skipStillScenery && IsFixedScenery(o)) return false;
        if (onlySettledTriggers &&
            (!(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) || !IsSettled(o)))
            return false;
        const bool trigger = (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
        if (trigger && !hitTriggers) return false;
        if (staticAndKinematicOnly && !o->isStaticOrKinematicObject()) return false;
        Collider* c = ColliderOf(o);
        if (!c) return false;
        const int layer = c->gameObject().layer();
        return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
    }
};

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    QueryFilter filter;
    int childIndex = -1;
    ClosestRay(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter.accepts(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        if (r.m_hitFraction < kRayStartEpsilon) return m_closestHitFraction;
        const bool compound = r.m_collisionObject->getCollisionShape()->isCompound();
        childIndex = compound && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct AllRays : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    struct Hit {
        const btCollisionObject* object;
        int child;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;
    AllRays(const btVector3& a, const btVector3& b) : from(a), to(b) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter.accepts(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        if (r.m_hitFraction < kRayStartEpsilon) return m_closestHitFraction;
        const bool compound = r.m_collisionObject->getCollisionShape()->isCompound();
        const int child = compound && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Keep one hit an object: the nearest.
        for (Hit& h : hits)
            if (h.object == r.m_collisionObject) {
                if (r.m_hitFraction < h.fraction) h = {r.m_collisionObject, child, r.m_hitFraction, n};
                return m_closestHitFraction;
            }
        hits.push_back({r.m_collisionObject, child, r.m_hitFraction, n});
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;
    }
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    QueryFilter filter;
    int childIndex = -1;
    ClosestSweep(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter.accepts(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const bool compound = r.m_hitCollisionObject->getCollisionShape()->isCompound();
        childIndex = compound && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Everything a collision object touches (distance below `slop`), with the compound child index.
struct Touching : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    float slop = 0.0f;
    std::vector<std::pair<const btCollisionObject*, int>> found;
    std::vector<int> ownChildren;  // beside found: the child of `self` that touched (compounds)
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter.accepts(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        if (cp.getDistance() > slop) return 0;
        const bool selfIsA = a->getCollisionObject() == self;
        const btCollisionObject* other = selfIsA ? b->getCollisionObject() : a->getCollisionObject();
        const int index = selfIsA ? indexB : indexA;
        const int child = other->getCollisionShape()->isCompound() ? index : -1;
        const int ownChild = self->getCollisionShape()->isCompound() ? (selfIsA ? indexA : indexB) : -1;
        for (std::size_t i = 0; i < found.size(); ++i)
            if (found[i].first == other && found[i].second == child && ownChildren[i] == ownChild) return 0;
        found.emplace_back(other, child);
        ownChildren.push_back(ownChild);
        return 0;
    }
};

// What the broad phase holds within some bounds that the filter lets through.
struct VolumesNear : btBroadphaseAabbCallback {
    QueryFilter filter;
    std::vector<btCollisionObject*> found;
    bool process(const btBroadphaseProxy* p) override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (filter.accepts(o)) found.push_back(o);
        return true;
    }
};

RaycastHit MakeHit(const btCollisionObject* o, int child, Vector3 point, Vector3 normal, float distance) {
    RaycastHit hit;
    hit.collider = ColliderOf(o, child);
    hit.gameObject = hit.collider ? &hit.collider->gameObject() : nullptr;
    hit.point = point;
    const float len = glm::length(normal);
    hit.normal = len > 0.0f ? normal / len : Vector3(0.0f);
    hit.distance = distance;
    return hit;
}

void SendTriggerEvent(GameObject& target, Collider& other, bool enter) {
    std::vector<Ref<Component>> list;
    for (auto& c : target.components()) list.emplace_back(c.get());
    Ref<Collider> otherRef(other);
    for (auto& c : list) {
        if (!otherRef) return;
        if (!c || !c->isActiveAndEnabled()) continue;
        if (enter) c->onTriggerEnter(other);
        else c->onTriggerExit(other);
    }
}

void SendPairEvent(Collider& trigger, Collider& other, bool enter) {
    Ref<Collider> t(trigger), o(other);
    SendTriggerEvent(trigger.gameObject(), other, enter);
    if (t && o) SendTriggerEvent(other.gameObject(), trigger, enter);
}

}  // namespace

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
    if (!object || !object->getUserPointer()) return nullptr;
    if (object->getUserIndex() == static_cast<int>(OwnerKind::Collider))
        return static_cast<ColliderHandle*>(object->getUserPointer())->collider;
    auto* body = static_cast<BodyHandle*>(object->getUserPointer());
    if (body->parts.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(body->parts.size())) childIndex = 0;
    return body->parts[static_cast<size_t>(childIndex)]->collider;
}

// ---- membership -------------------------------------------------------------------------------

namespace {

int MaskFor(int group) {
    using namespace groups;
    switch (group) {
        case kDynamic: return kStatic | kDynamic | kKinematic | kCapsule;
        case kTrigger: return 0;
        default: return kDynamic;
    }
}

void PlaceStandalone(ColliderHandle& h, Vector3 p, Quaternion q) {
    h.unsettle();
    h.poseChanged = false;
    h.position = p;
    h.rotation = q;
    h.object->setWorldTransform(ToBt(p, q) * h.offset);
    h.object->setInterpolationWorldTransform(h.object->getWorldTransform());
}

// A collider's or a body's handle starts or stops hearing of its transform's moves.
template <class Handle>
void Listen(Handle& h, Transform& t, bool on) {
    if (h.listening == on) return;
    h.listening = on;
    if (on) t.addListener(h);
    else t.removeListener(h);
}

void Listen(ColliderHandle& h, bool on) { Listen(h, h.collider->transform(), on); }
void Listen(BodyHandle& b, bool on) { Listen(b, b.body->transform(), on); }

void AddStandalone(btDiscreteDynamicsWorld& world, ColliderHandle& h) {
    Collider& c = *h.collider;
    Listen(h, true);
    const bool capsule = dynamic_cast<CharacterCapsule*>(&c) != nullptr;
    h.object = std::make_unique<btCollisionObject>();
    h.object->setCollisionShape(h.shape.get());
    h.object->setUserPointer(&h);
    h.object->setUserIndex(static_cast<int>(OwnerKind::Collider));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    h.group = groups::kStatic;
    if (capsule) {
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        h.group = groups::kCapsule;
        h.object->setActivationState(DISABLE_DEACTIVATION);
    }
    if (c.isTrigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        h.group = groups::kTrigger;
    }
    // Bullet skips a pair only when both sides sleep, and refreshes the bounds of whatever is
    // awake every step: scenery and volumes sleep from the start, as Bullet does for a mass-0
    // body, and are placed again by hand when they move.
    if (!capsule) h.object->setActivationState(ISLAND_SLEEPING);
    h.object->setCollisionFlags(flags);
    const Transform& t = c.transform();
    PlaceStandalone(h, t.position(), t.rotation());
    world.addCollisionObject(h.object.get(), h.group, MaskFor(h.group));
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(ToBt(gravity_));
    // Only objects that moved get their bounds refreshed; sync() refreshes the ones it moves.
    impl_->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& b : impl_->bodies) {
        if (b->inWorld) impl_->world.removeRigidBody(b->rigid.get());
        Listen(*b, false);
        b->body->handle_ = nullptr;
        b->body->world_ = nullptr;
    }
    for (auto& h : impl_->colliders) {
        if (h->object) impl_->world.removeCollisionObject(h->object.get());
        Listen(*h, false);
        h->collider->handle_ = nullptr;
        h->collider->world_ = nullptr;
    }
}

void PhysicsWorld::setGravity(Vector3 g) {
    gravity_ = g;
    impl_->world.setGravity(ToBt(g));
    for (auto& b : impl_->bodies) {
        b->rigid->setGravity(b->body->useGravity ? ToBt(g) : btVector3(0, 0, 0));
        b->rigid->activate(true);
    }
}

std::vector<Collider*> PhysicsWorld::colliders() const {
    std::vector<Collider*> out;
    for (auto& h : impl_->colliders) out.push_back(h->collider);
    return out;
}

namespace {

void RebuildCompound(PhysicsWorld::Impl& w, BodyHandle& b) {
    ++w.layout;
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.parts.size()));
    for (ColliderHandle* part : b.parts) compound->addChildShape(part->offset, part->shape.get());
    const bool wasIn = b.inWorld;
    if (wasIn) w.world.removeRigidBody(b.rigid.get());
    b.rigid->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    b.unsettle();
    b.mass = -1.0f;  // inertia follows the new shape
    b.inWorld = false;
    (void)wasIn;
}

BodyHandle::Fields FieldsOf(const RigidBody& rb) {
    return {BitCast<std::uint32_t>(rb.mass),
            BitCast<std::uint32_t>(rb.drag),
            BitCast<std::uint32_t>(rb.angularDrag),
            BitCast<std::uint32_t>(rb.friction),
            BitCast<std::uint32_t>(rb.rollingFriction),
            rb.useGravity,
            rb.isKinematic};
}

// Whether a body's fields may differ from what Bullet was last given (every body, every step):
// any bit of them changed since they were last applied.
inline bool SettingsChanged(const BodyHandle& b) {
    const BodyHandle::Fields now = FieldsOf(*b.body), &was = b.applied;
    const std::uint32_t bits = (now.mass ^ was.mass) | (now.drag ^ was.drag) | (now.angularDrag ^ was.angularDrag) |
                               (now.friction ^ was.friction) | (now.rollingFriction ^ was.rollingFriction) |
                               static_cast<std::uint32_t>(now.useGravity != was.useGravity) |
                               static_cast<std::uint32_t>(now.isKinematic != was.isKinematic);
    return (bits != 0) | !b.inWorld;
}

void ApplySettings(PhysicsWorld& pw, BodyHandle& b) {
    auto& w = pw.impl().world;
    RigidBody& rb = *b.body;
    const bool dynamic = rb.isDynamic();
    if (!b.inWorld || dynamic != b.dynamic || (dynamic && rb.mass != b.mass)) {
        ++pw.impl().layout;
        if (b.inWorld) w.removeRigidBody(b.rigid.get());
        b.unsettle();
        const bool becameDynamic = dynamic && !b.dynamic;
        if (dynamic) {
            btVector3 inertia(0, 0, 0);
            if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(rb.mass, inertia);
            else inertia = btVector3(1, 1, 1) * (0.1f * rb.mass);
            b.rigid->setMassProps(rb.mass, inertia);
            b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() &
                                       ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
            b.rigid->forceActivationState(ACTIVE_TAG);
            if (becameDynamic) {
                // Out of the hand or off its hook: it starts from rest.
                b.rigid->setLinearVelocity(btVector3(0, 0, 0));
                b.rigid->setAngularVelocity(btVector3(0, 0, 0));
            }
        } else {
            b.rigid->setMassProps(0.0f, btVector3(0, 0, 0));
            b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // It falls asleep once it has kept still a while; syncBody wakes it when it moves.
            b.rigid->forceActivationState(ACTIVE_TAG);
            b.rigid->setLinearVelocity(btVector3(0, 0, 0));
            b.rigid->setAngularVelocity(btVector3(0, 0, 0));
        }
        b.rigid->updateInertiaTensor();
        const int group = dynamic ? groups::kDynamic : groups::kKinematic;
        w.addRigidBody(b.rigid.get(), group, MaskFor(group));
        b.inWorld = true;
        b.dynamic = dynamic;
        b.mass = rb.mass;
        b.useGravity = !rb.useGravity;  // force the gravity below
        b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
    }
    if (rb.useGravity != b.useGravity) {
        b.useGravity = rb.useGravity;
        b.rigid->setGravity(rb.useGravity ? ToBt(pw.gravity()) : btVector3(0, 0, 0));
        if (dynamic) b.rigid->activate(true);
    }
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.rigid->setDamping(DampingFor(rb.drag, Time::kFixedDeltaTime),
                            DampingFor(rb.angularDrag, Time::kFixedDeltaTime));
    }
    if (rb.friction != b.friction || rb.rollingFriction != b.rollingFriction) {
        b.friction = rb.friction;
        b.rollingFriction = rb.rollingFriction;
        b.rigid->setFriction(rb.friction);
        b.rigid->setRollingFriction(rb.rollingFriction);
    }
    b.applied = FieldsOf(rb);
}

// Bullet's own continuous collision leaves out compound shapes, and every body here is one. A
// body that asks for it is swept as a small sphere at its centre from where it was; at the first
// solid surface it met on the way it stops, keeping a little bounce and its motion along it.
void StopAtFirstSolid(btDiscreteDynamicsWorld& world, BodyHandle& b) {
    constexpr float kBounce = 0.2f;    // of the speed into the surface
    constexpr float kBackOff = 0.01f;  // metres left between the sphere and the surface
    btTransform to = b.rigid->getWorldTransform();
    const btVector3 from = b.previous.getOrigin();
    const btVector3 motion = to.getOrigin() - from;
    if (motion.length() < kFastBodyDistance) return;
    btVector3 low, high;
    b.compound->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 half = (high - low) * 0.5f;
    btSphereShape probe(std::max(0.01f, 0.8f * std::min({half.x(), half.y(), half.z()})));
    ClosestSweep cb(from, to.getOrigin());
    cb.filter.skip = b.rigid.get();
    cb.filter.hitTriggers = false;
    cb.filter.staticAndKinematicOnly = true;
    cb.filter.mask = b.body->continuousCollisionLayers;
    world.convexSweepTest(&probe, btTransform(to.getRotation(), from), to, cb);
    if (!cb.hasHit()) return;
    const btVector3 normal = cb.m_hitNormalWorld.normalized();
    if (normal.dot(motion) >= 0.0f) return;
    const float travelled = std::max(0.0f, cb.m_closestHitFraction * motion.length() - kBackOff);
    to.setOrigin(from + motion.normalized() * travelled);
    b.rigid->setWorldTransform(to);
    b.rigid->setInterpolationWorldTransform(to);
    // The impact: the speed into the surface turns into a small bounce, and friction takes from
    // the speed along it as much as the impact's impulse allows (Coulomb), so that an item that
    // lands fast does not skate on across the room.
    btVector3 v = b.rigid->getLinearVelocity();
    const float into = v.dot(normal);
    if (into < 0.0f) {
        btVector3 along = v - normal * into;
        const float slide = along.length();
        const float grip = std::min(slide, b.body->friction * (1.0f + kBounce) * -into);
        if (slide > 1e-6f) along *= (slide - grip) / slide;
        v = along - normal * (into * kBounce);
    }
    b.rigid->setLinearVelocity(v);
    world.updateSingleAabb(b.rigid.get());
}

}  // namespace

void PhysicsWorld::addCollider(Collider& c) {
    if (c.handle_) return;
    auto owned = std::make_unique<ColliderHandle>(*impl_, c, impl_->joined++);
    ColliderHandle& h = *owned;
    BuildShape(h, c.transform().lossyScale());
    impl_->colliders.push_back(std::move(owned));
    c.handle_ = &h;
    c.world_ = this;
    const bool capsule = dynamic_cast<CharacterCapsule*>(&c) != nullptr;
    RigidBody* body = c.isTrigger || capsule ? nullptr : c.gameObject().getComponent<RigidBody>();
    if (body && body->handle_) {
        BodyHandle& b = *body->handle_;
        h.body = &b;
        b.parts.push_back(&h);
        RebuildCompound(*impl_, b);
        ApplySettings(*this, b);
    } else {
        AddStandalone(impl_->world, h);
    }
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderHandle* h = c.handle_;
    if (!h) return;
    ++impl_->layout;
    // Leaving the world counts as leaving every volume it was in (not when the scene closes).
    std::vector<Impl::Pair> left;
    for (auto it = impl_->pairs.begin(); it != impl_->pairs.end();) {
        if (it->first.first == &c || it->first.second == &c) {
            left.push_back(it->second);
            it = impl_->pairs.erase(it);
        } else {
            ++it;
        }
    }
    if (h->body) {
        BodyHandle& b = *h->body;
        std::erase(b.parts, h);
        RebuildCompound(*impl_, b);
        ApplySettings(*this, b);
    } else if (h->object) {
        impl_->world.removeCollisionObject(h->object.get());
    }
    Listen(*h, false);
    std::erase(impl_->changedColliders, h);
    std::erase(impl_->unsettled, h);
    c.handle_ = nullptr;
    c.world_ = nullptr;
    std::erase_if(impl_->colliders, [h](const auto& p) { return p.get() == h; });
    if (scene_.unloading()) return;
    for (auto& p : left)
        if (p.trigger && p.other) SendPairEvent(*p.trigger, *p.other, false);
}

void PhysicsWorld::addBody(RigidBody& rb) {
    if (rb.handle_) return;
    auto owned = std::make_unique<BodyHandle>(*impl_, rb, impl_->joined++);
    BodyHandle& b = *owned;
    b.compound = std::make_unique<btCompoundShape>(false, 1);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.compound.get());
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserPointer(&b);
    b.rigid->setUserIndex(static_cast<int>(OwnerKind::Body));
    b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const Transform& t = rb.transform();
    b.position = t.position();
    b.rotation = t.rotation();
    b.rigid->setWorldTransform(ToBt(b.position, b.rotation));
    // The object's solid colliders stop standing alone and become the body's shape.
    for (auto& hp : impl_->colliders) {
        ColliderHandle& h = *hp;
        if (&h.collider->gameObject() != &rb.gameObject() || h.collider->isTrigger) continue;
        if (dynamic_cast<CharacterCapsule*>(h.collider)) continue;
        if (h.object) {
            impl_->world.removeCollisionObject(h.object.get());
            h.object.reset();
            Listen(h, false);
            std::erase(impl_->unsettled, &h);
            h.unsettledListed = false;
        }
        h.body = &b;
        b.parts.push_back(&h);
    }
    rb.handle_ = &b;
    Listen(b, true);
    b.sleepWanted = std::exchange(rb.sleepWanted_, false);
    impl_->sleepWanted |= b.sleepWanted;
    rb.world_ = this;
    impl_->bodies.push_back(std::move(owned));
    RebuildCompound(*impl_, b);
    ApplySettings(*this, b);
    // Fast small items must not pass through walls between steps.
    btVector3 center;
    btScalar radius = 0.0f;
    b.compound->getBoundingSphere(center, radius);
    if (radius > 0.0f) {
        b.rigid->setCcdMotionThreshold(radius * 0.5f);
        b.rigid->setCcdSweptSphereRadius(radius * 0.5f);
    }
}

void PhysicsWorld::removeBody(RigidBody& rb) {
    BodyHandle* b = rb.handle_;
    if (!b) return;
    ++impl_->layout;
    if (b->inWorld) impl_->world.removeRigidBody(b->rigid.get());
    Listen(*b, false);
    std::erase(impl_->changedBodies, b);
    for (auto* list : {&impl_->unsettledBodies, &impl_->awake, &impl_->movers}) std::erase(*list, b);
    for (ColliderHandle* part : b->parts) {
        part->body = nullptr;
        AddStandalone(impl_->world, *part);
    }
    rb.handle_ = nullptr;
    rb.world_ = nullptr;
    std::erase_if(impl_->bodies, [b](const auto& p) { return p.get() == b; });
}

// ---- islands ------------------------------------------------------------------------------------

namespace {

// A contact's island, as Bullet numbers it: its first side's, or its second's when the first is
// still or kinematic.
int IslandOf(const btPersistentManifold* m) {
    const int first = m->getBody0()->getIslandTag();
    return first >= 0 ? first : m->getBody1()->getIslandTag();
}

// Bullet's orders of the contacts: by island, and in its deterministic mode by the bodies too.
struct ByIsland {
    bool operator()(const btPersistentManifold* a, const btPersistentManifold* b) const {
        return IslandOf(a) < IslandOf(b);
    }
};
struct ByIslandAndBodies {
    bool operator()(const btPersistentManifold* a, const btPersistentManifold* b) const {
        const int ia = IslandOf(a), ib = IslandOf(b);
        if (ia != ib) return ia < ib;
        const int a0 = a->getBody0()->getBroadphaseHandle()->m_uniqueId;
        const int b0 = b->getBody0()->getBroadphaseHandle()->m_uniqueId;
        if (a0 != b0) return a0 < b0;
        return a->getBody1()->getBroadphaseHandle()->m_uniqueId < b->getBody1()->getBroadphaseHandle()->m_uniqueId;
    }
};

}  // namespace

// Bullet numbers the non-static objects of the world's list in their order; the numbers change
// only when the list does.
void HouseDynamicsWorld::rankBodies() {
    Islands& s = islands_;
    s.rankedLayout = s.layout;
    s.rankOf.assign(static_cast<std::size_t>(m_collisionObjects.size()), -1);
    s.byRank.clear();
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (o->isStaticOrKinematicObject()) {
            o->setIslandTag(-1);
            continue;
        }
        s.rankOf[static_cast<std::size_t>(i)] = static_cast<int>(s.byRank.size());
        s.byRank.push_back(o);
    }
    const std::size_t n = s.byRank.size();
    s.parent.assign(n, 0);
    s.stamp.assign(n, 0);
    s.seedStamp.assign(n, 0);
    s.rootStamp.assign(n, 0);
    s.step = 0;
}

int HouseDynamicsWorld::findIsland(int x) {
    Islands& s = islands_;
    if (s.stamp[static_cast<std::size_t>(x)] != s.step) return x;
    while (s.parent[static_cast<std::size_t>(x)] != x) {
        int& up = s.parent[static_cast<std::size_t>(x)];
        up = s.parent[static_cast<std::size_t>(up)];
        x = up;
    }
    return x;
}

// As Bullet's union-find: the first one's root joins the second one's, so that every island
// ends with the same root, its number, as in Bullet's.
void HouseDynamicsWorld::uniteIslands(int p, int q) {
    Islands& s = islands_;
    for (int x : {p, q}) {
        if (s.stamp[static_cast<std::size_t>(x)] == s.step) continue;
        s.stamp[static_cast<std::size_t>(x)] = s.step;
        s.parent[static_cast<std::size_t>(x)] = x;
        s.live.push_back(x);
    }
    const int i = findIsland(p), j = findIsland(q);
    if (i != j) s.parent[static_cast<std::size_t>(i)] = j;
}

void HouseDynamicsWorld::calculateSimulationIslands() {
    Islands& s = islands_;
    s.own = !bulletIslands && m_constraints.size() == 0 && m_predictiveManifolds.size() == 0 &&
            m_islandManager->getSplitIslands();
    if (!s.own) {
        btDiscreteDynamicsWorld::calculateSimulationIslands();
        s.visited = m_collisionObjects.size();
        return;
    }
    if (s.rankedLayout != s.layout) rankBodies();
    if (++s.step == 0) {
        // The stamps wrapped round: start them again.
        s.rankedLayout = -1;
        rankBodies();
        s.step = 1;
    }
    s.live.clear();
    s.seeds.clear();
    s.members.clear();
    auto rank = [&](const btCollisionObject* o) {
        const int i = o->getWorldArrayIndex();
        return i >= 0 && i < static_cast<int>(s.rankOf.size()) ? s.rankOf[static_cast<std::size_t>(i)] : -1;
    };
    auto seed = [&](int r) {
        if (r < 0 || s.seedStamp[static_cast<std::size_t>(r)] == s.step) return;
        s.seedStamp[static_cast<std::size_t>(r)] = s.step;
        s.seeds.push_back(r);
    };
    // Bodies that touch overlap in the broad phase: the same unions in the same order as Bullet's.
    btOverlappingPairCache* pairs = getPairCache();
    const int pairCount = pairs->getNumOverlappingPairs();
    if (pairCount > 0) {
        const btBroadphasePair* pair = pairs->getOverlappingPairArrayPtr();
        for (int i = 0; i < pairCount; ++i) {
            const auto* a = static_cast<const btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
            if (!a || !b || !a->mergesSimulationIslands() || !b->mergesSimulationIslands()) continue;
            const int ra = rank(a), rb = rank(b);
            if (ra >= 0 && rb >= 0) uniteIslands(ra, rb);
        }
    }
    // The islands that matter: those with a body that is not asleep, or one that touches a
    // still or kinematic object that is not asleep. Every other island is asleep, touched by
    // nothing awake, and Bullet's passes leave it as it is.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getActivationState() != ISLAND_SLEEPING) seed(rank(m_nonStaticRigidBodies[i]));
    btDispatcher* dispatcher = getDispatcher();
    const int manifoldCount = dispatcher->getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (b->isStaticOrKinematicObject() && b->getActivationState() != ISLAND_SLEEPING) seed(rank(a));
        if (a->isStaticOrKinematicObject() && a->getActivationState() != ISLAND_SLEEPING) seed(rank(b));
    }
    for (int r : s.seeds) s.rootStamp[static_cast<std::size_t>(findIsland(r))] = s.step;
    for (int r : s.live) {
        const int root = findIsland(r);
        if (s.rootStamp[static_cast<std::size_t>(root)] == s.step) s.members.emplace_back(root, r);
    }
    for (int r : s.seeds)
        if (s.stamp[static_cast<std::size_t>(r)] != s.step) s.members.emplace_back(r, r);
    std::sort(s.members.begin(), s.members.end());
    for (auto [root, r] : s.members) {
        btCollisionObject* o = s.byRank[static_cast<std::size_t>(r)];
        o->setIslandTag(root);
        o->setCompanionId(-1);
    }
    s.visited = static_cast<int>(s.members.size());
}

// Bullet's island solver: islands gathered into batches of at least its minimum size.
void HouseDynamicsWorld::solveIsland(btContactSolverInfo& info, btCollisionObject** bodies, int numBodies,
                                     btPersistentManifold** manifolds, int numManifolds) {
    Islands& s = islands_;
    if (info.m_minimumSolverBatchSize <= 1) {
        m_constraintSolver->solveGroup(bodies, numBodies, manifolds, numManifolds, nullptr, 0, info, getDebugDrawer(),
                                       getDispatcher());
        return;
    }
    for (int i = 0; i < numBodies; ++i) s.batchBodies.push_back(bodies[i]);
    for (int i = 0; i < numManifolds; ++i) s.batchManifolds.push_back(manifolds[i]);
    if (s.batchManifolds.size() > info.m_minimumSolverBatchSize) solveBatch(info);
}

void HouseDynamicsWorld::solveBatch(btContactSolverInfo& info) {
    Islands& s = islands_;
    btCollisionObject** bodies = s.batchBodies.size() ? &s.batchBodies[0] : nullptr;
    btPersistentManifold** manifolds = s.batchManifolds.size() ? &s.batchManifolds[0] : nullptr;
    m_constraintSolver->solveGroup(bodies, s.batchBodies.size(), manifolds, s.batchManifolds.size(), nullptr, 0, info,
                                   getDebugDrawer(), getDispatcher());
    s.batchBodies.resize(0);
    s.batchManifolds.resize(0);
}

void HouseDynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    Islands& s = islands_;
    if (!s.own) {
        btDiscreteDynamicsWorld::solveConstraints(info);
        return;
    }
    btDispatcher* dispatcher = getDispatcher();
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), dispatcher->getNumManifolds());
    // An island with nothing awake in it falls asleep whole; one with something awake wakes
    // whatever of it slept.
    const std::size_t memberCount = s.members.size();
    for (std::size_t start = 0, end = 0; start < memberCount; start = end) {
        const int island = s.members[start].first;
        bool allSleeping = true;
        for (end = start; end < memberCount && s.members[end].first == island; ++end) {
            const int state = s.byRank[static_cast<std::size_t>(s.members[end].second)]->getActivationState();
            if (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION) allSleeping = false;
        }
        for (std::size_t i = start; i < end; ++i) {
            btCollisionObject* o = s.byRank[static_cast<std::size_t>(s.members[i].second)];
            if (allSleeping) {
                o->setActivationState(ISLAND_SLEEPING);
            } else if (o->getActivationState() == ISLAND_SLEEPING) {
                o->setActivationState(WANTS_DEACTIVATION);
                o->setDeactivationTime(0.0f);
            }
        }
    }
    // The contacts with an awake side, in the dispatcher's order; an awake kinematic side wakes
    // the other.
    const bool deterministic = getDispatchInfo().m_deterministicOverlappingPairs;
    s.manifolds.resize(0);
    const int manifoldCount = dispatcher->getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (deterministic && m->getNumContacts() == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (a->getActivationState() == ISLAND_SLEEPING && b->getActivationState() == ISLAND_SLEEPING) continue;
        if (a->isKinematicObject() && a->getActivationState() != ISLAND_SLEEPING && a->hasContactResponse())
            b->activate();
        if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING && b->hasContactResponse())
            a->activate();
        if (dispatcher->needsResponse(a, b)) s.manifolds.push_back(m);
    }
    // Bullet's own sort on the same list with the same keys: the same order to the last contact.
    if (deterministic) s.manifolds.quickSort(ByIslandAndBodies());
    else s.manifolds.quickSort(ByIsland());
    const int islandManifolds = s.manifolds.size();
    int next = 0;
    for (std::size_t start = 0, end = 0; start < memberCount; start = end) {
        const int island = s.members[start].first;
        bool sleeping = true;
        s.bodies.resize(0);
        for (end = start; end < memberCount && s.members[end].first == island; ++end) {
            btCollisionObject* o = s.byRank[static_cast<std::size_t>(s.members[end].second)];
            s.bodies.push_back(o);
            if (o->isActive()) sleeping = false;
        }
        while (next < islandManifolds && IslandOf(s.manifolds[next]) < island) ++next;
        int last = next;
        while (last < islandManifolds && IslandOf(s.manifolds[last]) == island) ++last;
        if (!sleeping)
            solveIsland(info, &s.bodies[0], s.bodies.size(), last > next ? &s.manifolds[next] : nullptr, last - next);
        next = last;
    }
    if (s.batchBodies.size() || s.batchManifolds.size()) solveBatch(info);
    m_constraintSolver->allSolved(info, getDebugDrawer());
}

void HouseDynamicsWorld::updateActivationState(btScalar step) {
    const bool sleepersKeep = awakeKnown && !gDisableDeactivation && gDeactivationTime != 0.0f;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!body) continue;
        if (sleepersKeep && body->getActivationState() == ISLAND_SLEEPING &&
            body->getUserIndex() == static_cast<int>(OwnerKind::Body) &&
            !static_cast<const BodyHandle*>(body->getUserPointer())->wasAwake)
            continue;
        // As Bullet's pass: time still counts towards sleep; one that may sleep waits for its
        // island (a kinematic one sleeps at once), a sleeping one keeps no speed, others wake.
        body->updateDeactivation(step);
        if (!body->wantsSleeping()) {
            if (body->getActivationState() != DISABLE_DEACTIVATION) body->setActivationState(ACTIVE_TAG);
        } else if (body->isStaticOrKinematicObject()) {
            body->setActivationState(ISLAND_SLEEPING);
        } else {
            if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
            if (body->getActivationState() == ISLAND_SLEEPING) {
                body->setAngularVelocity(btVector3(0, 0, 0));
                body->setLinearVelocity(btVector3(0, 0, 0));
            }
        }
    }
}

// ---- stepping -----------------------------------------------------------------------------------

namespace {

// How far a body could drop before it meets something solid (at most RigidBody::kSettleGap);
// nothing when it has no support that close below.
std::optional<float> SupportGap(PhysicsWorld::Impl& m, BodyHandle& b) {
    const btTransform& at = b.rigid->getWorldTransform();
    const btTransform down(btQuaternion::getIdentity(), btVector3(0, -RigidBody::kSettleGap, 0));
    std::optional<float> gap;
    for (ColliderHandle* part : b.parts) {
        if (!part->shape->isConvex()) continue;
        const btTransform from = at * part->offset, to = down * from;
        ClosestSweep cb(from.getOrigin(), to.getOrigin());
        cb.filter.skip = b.rigid.get();
        cb.filter.hitTriggers = false;
        m.world.convexSweepTest(static_cast<btConvexShape*>(part->shape.get()), from, to, cb);
        if (cb.hasHit()) gap = std::min(gap.value_or(1e30f), cb.m_closestHitFraction * RigidBody::kSettleGap);
    }
    return gap;
}

// Bodies that RigidBody::sleep() asked for: set down on their support and asleep.
void SettleSleepers(PhysicsWorld::Impl& m) {
    if (!std::exchange(m.sleepWanted, false)) return;
    for (auto& bp : m.bodies) {
        BodyHandle& b = *bp;
        if (!std::exchange(b.sleepWanted, false) || !b.dynamic || !b.inWorld) continue;
        const std::optional<float> gap = SupportGap(m, b);
        if (!gap) continue;
        btTransform x = b.rigid->getWorldTransform();
        x.getOrigin() -= btVector3(0, *gap, 0);
        b.rigid->setWorldTransform(x);
        b.rigid->setInterpolationWorldTransform(x);
        b.rigid->setLinearVelocity(btVector3(0, 0, 0));
        b.rigid->setAngularVelocity(btVector3(0, 0, 0));
        b.rigid->setActivationState(ISLAND_SLEEPING);
        b.previous = x;
        m.world.updateSingleAabb(b.rigid.get());
        Transform& t = b.body->transform();
        t.setPosition(FromBt(x.getOrigin()));
        b.position = t.position();
        b.unsettle();
    }
}

}  // namespace

namespace {

// The list of changed handles in the order they joined, emptied into `taken` (the two swap their
// room, so neither allocates once both are large enough).
template <class Handle>
void TakeChanged(std::vector<Handle*>& list, std::vector<Handle*>& taken) {
    taken.clear();
    taken.swap(list);
    InJoiningOrder(taken);
    for (Handle* h : taken) h->listed = false;
}

}  // namespace

void PhysicsWorld::syncTransforms() {
    Impl& m = *impl_;
    std::vector<ColliderHandle*>& changed = m.takenColliders;
    TakeChanged(m.changedColliders, changed);
    for (ColliderHandle* hp : changed) {
        ColliderHandle& h = *hp;
        if (!h.object) {
            // A part of a body's compound: a resized part rebuilds the compound.
            if (h.body && h.shapeChanged) {
                BuildShape(h, h.collider->transform().lossyScale());
                RebuildCompound(m, *h.body);
                ApplySettings(*this, *h.body);
            }
            continue;
        }
        if (!h.poseChanged && !h.shapeChanged) continue;
        const Transform& t = h.collider->transform();
        const bool sameShape = !h.shapeChanged;
        h.poseChanged = false;
        const Vector3 scale = t.lossyScale();
        if (scale != h.scale || !sameShape) {
            BuildShape(h, scale);
            h.object->setCollisionShape(h.shape.get());
            PlaceStandalone(h, t.position(), t.rotation());
            m.world.updateSingleAabb(h.object.get());
            continue;
        }
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        if (SamePose(p, q, h.position, h.rotation)) continue;
        PlaceStandalone(h, p, q);
        h.moved = true;
        m.world.updateSingleAabb(h.object.get());
    }
    std::vector<BodyHandle*>& moved = m.takenBodies;
    TakeChanged(m.changedBodies, moved);
    for (BodyHandle* b : moved) syncPose(*b);
    // Game code may assign a body's fields at any time.
    for (auto& bp : m.bodies)
        if (SettingsChanged(*bp)) ApplySettings(*this, *bp);
}

int PhysicsWorld::islandBodiesVisited() const { return impl_->world.islandBodiesVisited(); }

void PhysicsWorld::useBulletIslands(bool on) { impl_->world.bulletIslands = on; }

void PhysicsWorld::colliderChanged(Collider& c) {
    if (!c.handle_) return;
    c.handle_->shapeChanged = true;
    c.handle_->list();
}

void PhysicsWorld::syncBody(BodyHandle& b) {
    ApplySettings(*this, b);
    syncPose(b);
}

void PhysicsWorld::syncPose(BodyHandle& b) {
    if (!std::exchange(b.poseChanged, false)) return;
    const Transform& t = b.body->transform();
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    if (SamePose(p, q, b.position, b.rotation)) return;
    b.position = p;
    b.rotation = q;
    b.unsettle();
    b.stillSteps = 0;
    b.rigid->setWorldTransform(ToBt(p, q));
    // Placed from outside, a dynamic body jumps there and keeps its velocity; a kinematic one
    // wakes so that it pushes and wakes what it meets.
    if (b.dynamic) b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
    b.rigid->activate(true);
    impl_->world.updateSingleAabb(b.rigid.get());
}

namespace {

// Remembers where each awake body was, for sweeping fast ones through thin volumes after the
// step (a sleeping one is where it was), and lists the awake ones.
void RememberPoses(PhysicsWorld::Impl& m) {
    m.awake.clear();
    for (auto& bp : m.bodies) {
        BodyHandle& b = *bp;
        b.wasAwake = b.rigid->isActive();
        if (!b.wasAwake) continue;
        m.awake.push_back(&b);
        b.previous = b.rigid->getWorldTransform();
        // A body that was awake may move in the step even if it falls asleep at its end.
        if (b.dynamic) b.unsettle();
    }
}

// Adds the bodies that the step woke to the awake ones, in the order of the world's list. Bodies
// asleep before and after the step did not move in it.
void ListWoken(PhysicsWorld::Impl& m) {
    const std::size_t before = m.awake.size();
    for (auto& bp : m.bodies)
        if (!bp->wasAwake && bp->rigid->isActive()) m.awake.push_back(bp.get());
    if (m.awake.size() != before) InJoiningOrder(m.awake);
}

// Dynamic bodies move their objects (world pose; the parent chain is respected). A kinematic
// body that kept still through a whole step falls asleep: it costs nothing until it is moved
// again, and keeps the velocity of that still step (Bullet's for a body that has not moved),
// which a contact with something awake reads as today. Nothing asleep keeps a still door
// awake, nor a door the items beside it.
void WritePoses(PhysicsWorld::Impl& m) {
    for (BodyHandle* bp : m.awake) {
        BodyHandle& b = *bp;
        if (!b.rigid->isActive()) continue;
        if (!b.dynamic) {
            if (b.inWorld && ++b.stillSteps >= 2) b.rigid->setActivationState(ISLAND_SLEEPING);
            continue;
        }
        const btTransform& x = b.rigid->getWorldTransform();
        Transform& t = b.body->transform();
        b.writing = true;
        t.setPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
        b.writing = false;
        b.position = t.position();
        b.rotation = t.rotation();
    }
}

// Triggers on moving objects follow them before the overlaps are taken.
void FollowMovingVolumes(PhysicsWorld::Impl& m) {
    InJoiningOrder(m.changedColliders);
    for (ColliderHandle* hp : m.changedColliders) {
        ColliderHandle& h = *hp;
        if (!h.object || h.group != groups::kTrigger || !h.poseChanged) continue;
        h.poseChanged = false;
        const Transform& t = h.collider->transform();
        if (SamePose(t.position(), t.rotation(), h.position, h.rotation)) continue;
        PlaceStandalone(h, t.position(), t.rotation());
        m.world.updateSingleAabb(h.object.get());
    }
}

bool ColliderSettled(const Collider& c) {
    const ColliderHandle* h = PhysicsWorld::Impl::handleOf(c);
    if (!h) return false;
    if (h->body) return h->body->inWorld && IsSettled(h->body->rigid.get());
    return h->object && h->settled;
}

// What lies in a volume's bounds, leaving out its own object's colliders and body (an object's
// volume does not report the object: a moving character's volume would otherwise pay for a
// test against its own body every step).
struct OthersNear : VolumesNear {
    const GameObject* own = nullptr;
    bool process(const btBroadphaseProxy* p) override {
        const Collider* c = ColliderOf(static_cast<const btCollisionObject*>(p->m_clientObject));
        return c && &c->gameObject() == own ? true : VolumesNear::process(p);
    }
};

// The trigger overlaps of this step, marked pair by pair in the list of the last step's.
struct Overlaps {
    PhysicsWorld::Impl& m;

    void note(Collider* trigger, Collider* other) {
        if (!trigger || !other || trigger == other) return;
        if (&trigger->gameObject() == &other->gameObject()) return;
        PhysicsWorld::Impl::PairKey key{trigger, other};
        if (other->isTrigger && other < trigger) key = {other, trigger};
        auto it = m.pairs.find(key);
        if (it == m.pairs.end()) {
            it = m.pairs
                     .emplace(key, PhysicsWorld::Impl::Pair{Ref<Collider>(const_cast<Collider*>(key.first)),
                                                            Ref<Collider>(const_cast<Collider*>(key.second))})
                     .first;
            it->second.entered = true;
        }
        it->second.seen = true;
    }

    // A pair whose two sides kept their poses since the last step keeps what it was.
    void keepSettledPairs() {
        for (auto& [key, pair] : m.pairs)
            pair.seen = pair.trigger && pair.other && ColliderSettled(*pair.trigger) && ColliderSettled(*pair.other);
    }

    // Volumes that moved are tested against everything but still scenery and their own object:
    // boxes, capsules and spheres by an exact test, other shapes by Bullet's.
    void testMovedVolumes() {
        for (ColliderHandle* hp : m.unsettled) {
            ColliderHandle& h = *hp;
            if (!h.object || h.group != groups::kTrigger || h.settled) continue;
            btCollisionObject* volume = h.object.get();
            OthersNear near;
            near.own = &h.collider->gameObject();
            near.filter.skip = volume;
            near.filter.skipStillScenery = true;
            btVector3 low, high;
            volume->getCollisionShape()->getAabb(volume->getWorldTransform(), low, high);
            m.world.getBroadphase()->aabbTest(low, high, near);
            for (btCollisionObject* other : near.found) touchOther(h, other);
        }
    }

    // Each part of a shape (each child of a compound, else the shape itself) in its world pose,
    // to `part`, which answers whether its test was exact; false at the first that was not.
    template <class Part>
    static bool EachPartExactly(const btCollisionShape* shape, const btTransform& x, Part part) {
        if (!shape->isCompound()) return part(shape, x, -1);
        const auto* c = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < c->getNumChildShapes(); ++i)
            if (!part(c->getChildShape(i), x * c->getChildTransform(i), i)) return false;
        return true;
    }

    void touchOther(ColliderHandle& h, btCollisionObject* other) {
        const btCollisionShape* volumeShape = h.object->getCollisionShape();
        const btTransform& at = h.object->getWorldTransform();
        const btCollisionShape* shape = other->getCollisionShape();
        const btTransform& x = other->getWorldTransform();
        auto part = [&](const btCollisionShape* s, const btTransform& partAt, int child) {
            const std::optional<bool> touch = ShapesTouch(volumeShape, at, s, partAt);
            if (touch && *touch) note(h.collider, ColliderOf(other, child));
            return touch.has_value();
        };
        if (EachPartExactly(shape, x, part)) return;
        Touching cb;
        cb.self = h.object.get();
        m.world.contactPairTest(h.object.get(), other, cb);
        for (auto& [o, child] : cb.found) note(h.collider, ColliderOf(o, child));
    }

    // Objects that moved (a few capsules and bodies) ask for the still volumes they touch.
    void testMovers() {
        for (ColliderHandle* hp : m.unsettled) {
            ColliderHandle& h = *hp;
            if (!h.object || h.group == groups::kTrigger || h.settled || IsFixedScenery(h.object.get())) continue;
            touchSettledVolumes(h.object.get());
        }
        // Not settled: unsettled, or dynamic and awake; in the world's order.
        m.movers.assign(m.unsettledBodies.begin(), m.unsettledBodies.end());
        for (BodyHandle* b : m.awake)
            if (b->settled) m.movers.push_back(b);
        InJoiningOrder(m.movers);
        for (BodyHandle* bp : m.movers)
            if (bp->inWorld && !IsSettled(bp->rigid.get())) touchSettledVolumes(bp->rigid.get());
    }

    // The trigger volumes listed again whenever objects came, went or changed their shapes.
    const std::vector<ColliderHandle*>& volumes() {
        if (m.volumesLayout != m.layout) {
            m.volumes.clear();
            for (auto& h : m.colliders)
                if (h->object && (h->object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
                    m.volumes.push_back(h.get());
            m.volumesLayout = m.layout;
        }
        return m.volumes;
    }

    // What the broad phase gives for the mover's bounds among the volumes (their leaves meeting
    // the bounds): from the list while it is short, else by the broad phase's walk, which then
    // costs less. The order does not matter, each touch only marks its pair.
    void touchSettledVolumes(btCollisionObject* mover) {
        constexpr std::size_t kListed = 64;  // about where the list's scan costs the walk's
        const btBroadphaseProxy* proxy = mover->getBroadphaseHandle();
        if (volumes().size() > kListed) {
            VolumesNear near;
            near.filter.skip = mover;
            near.filter.onlySettledTriggers = true;
            m.world.getBroadphase()->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, near);
            for (btCollisionObject* volume : near.found) touchVolume(mover, volume);
            return;
        }
        QueryFilter filter;
        filter.skip = mover;
        filter.onlySettledTriggers = true;
        const btDbvtVolume bounds = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
        for (ColliderHandle* h : volumes()) {
            btCollisionObject* volume = h->object.get();
            const auto* leaf = volume ? static_cast<const btDbvtProxy*>(volume->getBroadphaseHandle()) : nullptr;
            if (leaf && leaf->leaf && Intersect(leaf->leaf->volume, bounds) && filter.accepts(volume))
                touchVolume(mover, volume);
        }
    }

    // Boxes, capsules and spheres by an exact test; other shapes by Bullet's.
    void touchVolume(btCollisionObject* mover, btCollisionObject* volume) {
        const btCollisionShape* shape = mover->getCollisionShape();
        const btTransform& x = mover->getWorldTransform();
        Collider* trigger = ColliderOf(volume);
        auto part = [&](const btCollisionShape* s, const btTransform& at, int child) {
            const std::optional<bool> touch =
                ShapesTouch(s, at, volume->getCollisionShape(), volume->getWorldTransform());
            if (touch && *touch) note(trigger, ColliderOf(mover, child));
            return touch.has_value();
        };
        if (EachPartExactly(shape, x, part)) return;
        Touching cb;
        cb.self = mover;
        m.world.contactPairTest(mover, volume, cb);
        for (std::size_t i = 0; i < cb.found.size(); ++i)
            note(ColliderOf(cb.found[i].first, cb.found[i].second), ColliderOf(mover, cb.ownChildren[i]));
    }

    // A fast body may have crossed a thin volume between two steps: sweep it from where it was.
    void sweepFastBodies() {
        for (BodyHandle* bp : m.awake) {
            BodyHandle& b = *bp;
            if (!b.dynamic) continue;
            const btTransform& to = b.rigid->getWorldTransform();
            if ((to.getOrigin() - b.previous.getOrigin()).length() < kFastBodyDistance) continue;
            for (ColliderHandle* part : b.parts)
                if (part->shape->isConvex()) sweepPart(b, *part, b.previous * part->offset, to * part->offset);
        }
    }

    // Every trigger along the way, not only the first.
    void sweepPart(BodyHandle& b, ColliderHandle& part, const btTransform& a, const btTransform& z) {
        std::set<const btCollisionObject*> seen;
        for (int guard = 0; guard < 8; ++guard) {
            ClosestSweep cb(a.getOrigin(), z.getOrigin());
            cb.filter.skipSet = &seen;
            cb.filter.skip = b.rigid.get();
            m.world.convexSweepTest(static_cast<btConvexShape*>(part.shape.get()), a, z, cb);
            if (!cb.hasHit()) break;
            seen.insert(cb.m_hitCollisionObject);
            if (cb.m_hitCollisionObject->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)
                note(ColliderOf(cb.m_hitCollisionObject, cb.childIndex), part.collider);
        }
    }
};

// Leaves first, then entries, each told to both objects; the pairs not seen this step go.
void SendTriggerEvents(PhysicsWorld::Impl& m) {
    m.left.clear();
    m.entered.clear();
    for (auto it = m.pairs.begin(); it != m.pairs.end();) {
        PhysicsWorld::Impl::Pair& pair = it->second;
        if (!pair.seen) {
            m.left.push_back(pair);
            it = m.pairs.erase(it);
            continue;
        }
        if (std::exchange(pair.entered, false)) m.entered.push_back(pair);
        ++it;
    }
    for (auto* list : {&m.left, &m.entered})
        for (auto& pair : *list) {
            if (!pair.trigger || !pair.other) continue;
            const bool enter = list == &m.entered;
            // A collider that left the world meanwhile has had its leave already.
            if (enter && (!pair.trigger->inWorld() || !pair.other->inWorld())) continue;
            SendPairEvent(*pair.trigger, *pair.other, enter);
        }
}

}  // namespace

void PhysicsWorld::physicsStep(float step) {
    Impl& m = *impl_;
    syncTransforms();
    SettleSleepers(m);
    RememberPoses(m);
    m.world.awakeKnown = true;
    m.world.stepSimulation(step, 0);
    m.world.awakeKnown = false;
    ListWoken(m);
    for (BodyHandle* b : m.awake)
        if (b->dynamic && b->body->continuousCollision) StopAtFirstSolid(m.world, *b);
    WritePoses(m);
    FollowMovingVolumes(m);
    // Overlaps are tested again only where something moved since the last step.
    Overlaps overlaps{m};
    overlaps.keepSettledPairs();
    overlaps.testMovedVolumes();
    overlaps.testMovers();
    for (ColliderHandle* h : m.unsettled) {
        h->settled = true;
        h->unsettledListed = false;
    }
    m.unsettled.clear();
    for (BodyHandle* b : m.unsettledBodies) {
        b->settled = true;
        b->unsettledListed = false;
    }
    m.unsettledBodies.clear();
    overlaps.sweepFastBodies();
    // One that fell asleep stays where the step left it.
    for (BodyHandle* b : m.awake)
        if (!b->rigid->isActive()) b->previous = b->rigid->getWorldTransform();
    SendTriggerEvents(m);
}

// ---- queries ------------------------------------------------------------------------------------

namespace {

bool HitTriggers(const PhysicsWorld& w, QueryTriggers t) {
    return t == QueryTriggers::UseGlobal ? w.queriesHitTriggers : t == QueryTriggers::Collide;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                                QueryTriggers triggers) {
    const float len = glm::length(direction);
    if (len <= 0.0f || !(maxDistance > 0.0f)) return std::nullopt;
    maxDistance = std::min(maxDistance, 1.0e5f);
    const Vector3 dir = direction / len;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    ClosestRay cb(from, to);
    cb.filter.mask = mask;
    cb.filter.hitTriggers = HitTriggers(*this, triggers);
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    CastRayNearest(impl_->world, from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    return MakeHit(cb.m_collisionObject, cb.childIndex, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld),
                   cb.m_closestHitFraction * maxDistance);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                                 QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    const float len = glm::length(direction);
    if (len <= 0.0f || !(maxDistance > 0.0f)) return out;
    maxDistance = std::min(maxDistance, 1.0e5f);
    const Vector3 dir = direction / len;
    AllRays cb(ToBt(origin), ToBt(origin + dir * maxDistance));
    cb.filter.mask = mask;
    cb.filter.hitTriggers = HitTriggers(*this, triggers);
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    CastRayAll(impl_->world, cb.from, cb.to, cb);
    std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
    for (auto& h : cb.hits)
        out.push_back(MakeHit(h.object, h.child, origin + dir * (h.fraction * maxDistance), FromBt(h.normal),
                              h.fraction * maxDistance));
    return out;
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                   LayerMask mask, QueryTriggers triggers) {
    const float len = glm::length(direction);
    if (len <= 0.0f || !(maxDistance > 0.0f) || !(radius > 0.0f)) return std::nullopt;
    const Vector3 dir = direction / len;
    const btVector3 a = ToBt(origin), b = ToBt(origin + dir * maxDistance);
    ClosestSweep cb(a, b);
    cb.filter.mask = mask;
    cb.filter.hitTriggers = HitTriggers(*this, triggers);
    CastSphere(impl_->world, a, b, radius, cb);
    if (!cb.hasHit()) return std::nullopt;
    return MakeHit(cb.m_hitCollisionObject, cb.childIndex, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld),
                   cb.m_closestHitFraction * maxDistance);
}

std::optional<RaycastHit> Raycast(Scene& scene, Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                  QueryTriggers triggers) {
    return scene.system<PhysicsWorld>().raycast(origin, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> SphereCast(Scene& scene, Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                     LayerMask mask, QueryTriggers triggers) {
    return scene.system<PhysicsWorld>().sphereCast(origin, radius, direction, maxDistance, mask, triggers);
}

}  // namespace hh
