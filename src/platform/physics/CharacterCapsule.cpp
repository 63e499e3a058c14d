#include "platform/physics/CharacterCapsule.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsInternal.h"

namespace hh {

struct CharacterCapsule::Sweep {
    float distance = 0.0f;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    const btCollisionObject* object = nullptr;
    int child = -1;
};

// What may stop the capsule: the object, the broad-phase leaf it was met by and whether its
// shape is swept exactly (a box, or a body of boxes), as it was when it was gathered.
struct CapsuleCandidate {
    btCollisionObject* object;
    const btDbvtNode* leaf;
    bool boxes;
};

// The candidates of one move's sweeps, while it is being made.
struct CharacterCapsule::Near {
    bool valid = false;
    btVector3 lo, hi;
    std::vector<CapsuleCandidate> found;

    // Whether bounds lie wholly inside what was gathered.
    bool holds(const btVector3& boxLo, const btVector3& boxHi) const {
        return boxLo.x() >= lo.x() && boxLo.y() >= lo.y() && boxLo.z() >= lo.z() && boxHi.x() <= hi.x() &&
               boxHi.y() <= hi.y() && boxHi.z() <= hi.z();
    }

    // Where the last move left the capsule's middle and what the broad phase held around it
    // there, each as it was; `clear`: nothing overlapped it (it started clear and every sweep
    // was exact), so while all of that is unchanged the next move need not test for overlaps.
    struct Resting {
        const btCollisionObject* object;
        const btCollisionShape* shape;
        btTransform at;
        bool operator==(const Resting& o) const { return object == o.object && shape == o.shape && at == o.at; }
    };
    bool clear = false;
    Vector3 restAt{0.0f};
    std::uint64_t layout = 0;
    std::vector<Resting> resting, around;
};

CharacterCapsule::CharacterCapsule() = default;
CharacterCapsule::~CharacterCapsule() = default;

namespace {

// Every solid collider stops the capsule, loose bodies too: the capsule is moved, not
// simulated, so a crate it walks into holds it and hears of it (the player then pushes it).
bool Blocks(const btCollisionObject* o, const btCollisionObject* self) {
    if (o == self || !o->getUserPointer()) return false;
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    // What the capsule carries under its own object (an item held in hand) moves with it and
    // must not push it.
    const Collider* mine = ColliderOf(self);
    const Collider* theirs = ColliderOf(o);
    if (!theirs) return true;
    if (mine && theirs->transform().isChildOf(mine->transform())) return false;
    const auto* capsule = static_cast<const CharacterCapsule*>(mine);
    const int layer = theirs->gameObject().layer();
    return !capsule || layer < 0 || layer >= 32 || (capsule->collideWith & (1u << layer)) != 0;
}

// Nearest blocking surface that faces against the motion; surfaces the capsule only grazes or
// leaves do not stop it.
struct CapsuleSweep : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    btVector3 direction;
    int child = -1;
    CapsuleSweep(const btVector3& a, const btVector3& b, const btCollisionObject* s)
        : ClosestConvexResultCallback(a, b), self(s), direction((b - a).normalized()) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return Blocks(static_cast<const btCollisionObject*>(p->m_clientObject), self);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(direction) > -1e-4f) return m_closestHitFraction;
        const bool compound = r.m_hitCollisionObject->getCollisionShape()->isCompound();
        child = compound && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

bool AllBoxShapes(const btCollisionShape* shape) {
    return shape->getShapeType() == BOX_SHAPE_PROXYTYPE ||
           (shape->isCompound() && AllBoxes(*static_cast<const btCompoundShape*>(shape)));
}

// What the broad phase holds within some bounds that may stop the capsule, with the tree leaf
// the broad phase met it by, in the order of its walk.
struct InBounds : btBroadphaseAabbCallback {
    const btCollisionObject* self;
    std::vector<CapsuleCandidate>& found;
    InBounds(const btCollisionObject* s, std::vector<CapsuleCandidate>& out) : self(s), found(out) {}
    bool process(const btBroadphaseProxy* p) override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (Blocks(o, self))
            found.push_back({o, static_cast<const btDbvtProxy*>(p)->leaf, AllBoxShapes(o->getCollisionShape())});
        return true;
    }
};

// The bounds of the upright capsule with its middle at `at`: what its shape gives for an
// unturned transform, without the call through the shape.
void UprightBounds(const btCapsuleShape& shape, const btVector3& at, btVector3& lo, btVector3& hi) {
    if (shape.getUpAxis() != 1) {
        shape.getAabb(btTransform(btQuaternion::getIdentity(), at), lo, hi);
        return;
    }
    const float r = shape.getRadius();
    const btVector3 half(r, r + shape.getHalfHeight(), r);
    lo = at - half;
    hi = at + half;
}

// One sweep of the capsule: where its middle starts, its half axis, its radius and the motion.
struct CapsuleAxis {
    btVector3 center, half;
    float radius;
    btVector3 motion;
};

// The sweep against one object: boxes (and bodies made of boxes) exactly, the rest by Bullet's
// convex cast.
void SweepAgainst(const CapsuleAxis& c, const btConvexShape* shape, const btTransform& a, const btTransform& b,
                  const CapsuleCandidate& candidate, CapsuleSweep& cb) {
    btCollisionObject* o = candidate.object;
    const btCollisionShape* target = o->getCollisionShape();
    const btTransform& x = o->getWorldTransform();
    auto test = [&](const btTransform& at, const btCollisionShape* box, int child) {
        CapsuleBoxHit h;
        const btVector3 extents = static_cast<const btBoxShape*>(box)->getHalfExtentsWithMargin();
        if (!SweepCapsuleBox(c.center, c.half, c.radius, c.motion, at, extents, h)) return;
        if (h.fraction > cb.m_closestHitFraction) return;
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalConvexResult r(o, child >= 0 ? &info : nullptr, ToBt(h.normal), ToBt(h.point),
                                              h.fraction);
        cb.addSingleResult(r, true);
    };
    if (!candidate.boxes) {
        btCollisionWorld::objectQuerySingle(shape, a, b, o, target, x, cb, 0.0f);
        return;
    }
    if (target->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        test(x, target, -1);
        return;
    }
    {
        const auto* compound = static_cast<const btCompoundShape*>(target);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            test(x * compound->getChildTransform(i), compound->getChildShape(i), i);
    }
}

struct Penetrations : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    btVector3 push{0, 0, 0};
    float deepest = 0.0f;
    explicit Penetrations(const btCollisionObject* s) : self(s) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return Blocks(static_cast<const btCollisionObject*>(p->m_clientObject), self);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        if (d >= -1e-4f) return 0;
        // The normal on B points from B towards A.
        const btVector3 out = a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        if (-d > deepest) {
            deepest = -d;
            push = out * (-d);
        }
        return 0;
    }
};

struct DownRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    DownRay(const btVector3& a, const btVector3& b, const btCollisionObject* s)
        : ClosestRayResultCallback(a, b), self(s) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return Blocks(static_cast<const btCollisionObject*>(p->m_clientObject), self);
    }
};

}  // namespace

ColliderShape CharacterCapsule::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = std::max(height_, 2.0f * radius_);
    s.vertical = true;
    return s;
}

Vector3 CharacterCapsule::base() const { return transform().position() + transform().rotation() * center_; }

bool CharacterCapsule::sweep(Vector3 from, Vector3 delta, Sweep& hit) const {
    const float len = glm::length(delta);
    if (len < 1e-6f) return false;
    auto& w = world_->impl().world;
    const btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(from + delta));
    CapsuleSweep cb(a.getOrigin(), b.getOrigin(), handle_->object.get());
    const auto* shape = static_cast<const btCapsuleShape*>(handle_->shape.get());
    btVector3 lo, hi, lo2, hi2;
    UprightBounds(*shape, a.getOrigin(), lo, hi);
    UprightBounds(*shape, b.getOrigin(), lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    const CapsuleAxis axis{a.getOrigin(), btVector3(0, shape->getHalfHeight(), 0), shape->getRadius(),
                           b.getOrigin() - a.getOrigin()};
    const bool inMove = near_ && near_->valid && near_->holds(lo, hi);
    if (inMove) {
        // What the broad phase would give for these bounds: the move's candidates whose leaves
        // meet them, in the same order.
        const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
        for (const CapsuleCandidate& f : near_->found)
            if (Intersect(f.leaf->volume, bounds)) SweepAgainst(axis, shape, a, b, f, cb);
    } else {
        std::vector<CapsuleCandidate> found;
        InBounds near(handle_->object.get(), found);
        w.getBroadphase()->aabbTest(lo, hi, near);
        for (const CapsuleCandidate& f : found) SweepAgainst(axis, shape, a, b, f, cb);
    }
    if (!cb.hasHit()) return false;
    hit.distance = cb.m_closestHitFraction * len;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
    hit.object = cb.m_hitCollisionObject;
    hit.child = cb.child;
    return true;
}

void CharacterCapsule::recordHit(const Sweep& s) {
    Collider* c = ColliderOf(s.object, s.child);
    if (!c) return;
    for (auto& h : hits_)
        if (h.collider == c) return;
    hits_.push_back({c, &c->gameObject(), s.point, s.normal, moveDir_, moveLen_});
}

Vector3 CharacterCapsule::slide(Vector3 pos, Vector3 delta, bool horizontalWalls, CollisionFlags& flags,
                                int iterations) {
    const float cosLimit = std::cos(glm::radians(slopeLimit));
    const Vector3 wanted = delta;
    for (int i = 0; i < iterations && glm::length(delta) > 1e-5f; ++i) {
        Sweep s;
        if (!sweep(pos, delta, s)) {
            pos += delta;
            break;
        }
        const float len = glm::length(delta);
        const Vector3 dir = delta / len;
        const float travel = std::max(0.0f, s.distance - skinWidth);
        pos += dir * travel;
        recordHit(s);
        Vector3 n = s.normal;
        if (n.y >= cosLimit) flags = flags | CollisionFlags::Below;
        else if (n.y <= -0.5f) flags = flags | CollisionFlags::Above;
        else flags = flags | CollisionFlags::Sides;
        delta = dir * (len - travel);
        if (horizontalWalls && n.y < cosLimit) {
            // Too steep to walk: it blocks like a wall, without lifting the capsule.
            n.y = 0.0f;
            if (glm::length(n) < 1e-4f) break;
            n = glm::normalize(n);
        }
        delta -= glm::dot(delta, n) * n;
        if (glm::dot(delta, wanted) <= 0.0f) break;
    }
    return pos;
}

Vector3 CharacterCapsule::depenetrate(Vector3 pos) const {
    auto& w = world_->impl().world;
    btCollisionObject* self = handle_->object.get();
    for (int i = 0; i < 4; ++i) {
        self->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
        Penetrations cb(self);
        w.contactTest(self, cb);
        if (cb.deepest <= 0.0f) break;
        pos += FromBt(cb.push) * 1.01f;
    }
    return pos;
}

void CharacterCapsule::place(Vector3 pos) {
    Transform& t = transform();
    t.setPosition(pos - t.rotation() * center_);
    handle_->position = t.position();
    handle_->rotation = t.rotation();
    handle_->poseChanged = false;
    handle_->unsettle();
    handle_->object->setWorldTransform(ToBt(handle_->position, handle_->rotation) * handle_->offset);
    world_->impl().world.updateSingleAabb(handle_->object.get());
}

// What one move asks for, worked out once for its attempts.
struct CharacterCapsule::Plan {
    Vector3 origin{0.0f};      // the capsule's middle, pushed out of anything it overlapped
    Vector3 horizontal{0.0f};  // the move's horizontal part
    Vector3 ahead{0.0f};       // its direction (zero for none)
    float up = 0.0f, down = 0.0f;
    float snap = 0.0f;  // how far it may drop to stay on the ground (walking down stairs)
    float cosLimit = 1.0f;
};

struct CharacterCapsule::Attempt {
    Vector3 pos{0.0f};
    CollisionFlags flags = CollisionFlags::None;
    bool onWalkable = false;
    std::vector<CapsuleHit> hits;
};

// One walk through the broad phase for every sweep of a move: whatever the move can reach from
// where it starts (it rises, walks, slides and drops at most this far).
void CharacterCapsule::gatherNear(const Plan& plan) {
    if (!near_) near_ = std::make_unique<Near>();
    const auto* shape = static_cast<const btCapsuleShape*>(handle_->shape.get());
    btVector3 lo, hi;
    UprightBounds(*shape, ToBt(plan.origin), lo, hi);
    const float reach = glm::length(plan.horizontal) + plan.up + plan.down + std::max(stepOffset, 0.0f) + plan.snap +
                        std::abs(skinWidth) + 0.01f;
    near_->lo = lo - btVector3(reach, reach, reach);
    near_->hi = hi + btVector3(reach, reach, reach);
    near_->found.clear();
    InBounds near(handle_->object.get(), near_->found);
    world_->impl().world.getBroadphase()->aabbTest(near_->lo, near_->hi, near);
    near_->valid = true;
}

// What the broad phase holds that may stop the capsule and meets its bounds with its middle at
// `at`, as it is now: the move's candidates whose leaves meet those bounds (what a contact test
// there would look at), into the list of where the move ends or of where the next one starts.
// False when the bounds reach beyond what the move gathered.
bool CharacterCapsule::around(Vector3 at, bool ending) {
    std::vector<Near::Resting>& out = ending ? near_->resting : near_->around;
    out.clear();
    btVector3 lo, hi;
    UprightBounds(*static_cast<const btCapsuleShape*>(handle_->shape.get()), ToBt(at), lo, hi);
    if (!near_->holds(lo, hi)) return false;
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    for (const CapsuleCandidate& f : near_->found)
        if (Intersect(f.leaf->volume, bounds))
            out.push_back({f.object, f.object->getCollisionShape(), f.object->getWorldTransform()});
    return true;
}

// The capsule starts where the last move left it clear, and nothing there has changed since:
// no object came, went, moved or changed its shape.
bool CharacterCapsule::restsClear(Vector3 start) {
    if (!near_->clear || start != near_->restAt || near_->layout != world_->impl().layout) return false;
    return around(start, false) && near_->around == near_->resting;
}

// Remembers where the move ended and what is around it. It ends clear when it started clear and
// every candidate was met by an exact sweep (a box, or a body of boxes), which stops short of it.
void CharacterCapsule::rest(Vector3 at, bool startedClear) {
    bool exact = startedClear;
    for (const CapsuleCandidate& f : near_->found) exact = exact && f.boxes;
    near_->clear = exact && around(at, true);
    near_->restAt = at;
    near_->layout = world_->impl().layout;
}

// Whether the ground at a point is walkable, by a short ray down through it.
bool CharacterCapsule::surfaceIsWalkable(const Plan& plan, Vector3 at) const {
    const Vector3 a = at + Vector3(0.0f, 0.05f, 0.0f), b = at - Vector3(0.0f, 0.05f, 0.0f);
    DownRay ray(ToBt(a), ToBt(b), handle_->object.get());
    CastRayNearest(world_->impl().world, ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    return ray.hasHit() && ray.m_hitNormalWorld.normalized().y() >= plan.cosLimit;
}

// An edge's contact normal is tilted, so the surface just beside the contact decides: towards
// the capsule's axis, or ahead in the direction of the move (the top of a step being climbed).
bool CharacterCapsule::walkable(const Plan& plan, const Sweep& s, Vector3 capsuleAt) const {
    if (s.normal.y >= plan.cosLimit) return true;
    Vector3 towards(capsuleAt.x - s.point.x, 0.0f, capsuleAt.z - s.point.z);
    if (glm::length(towards) > 1e-4f) towards = glm::normalize(towards);
    return surfaceIsWalkable(plan, s.point + towards * 0.02f) || surfaceIsWalkable(plan, s.point + plan.ahead * 0.02f);
}

// Up by the move's rise and the step-up, as far as the ceiling allows.
void CharacterCapsule::rise(const Plan& plan, float stepUp, Vector3& p, CollisionFlags& flags) {
    const float rise = plan.up + stepUp;
    if (rise <= 0.0f) return;
    Sweep s;
    if (!sweep(p, Vector3(0.0f, rise, 0.0f), s)) {
        p.y += rise;
        return;
    }
    p.y += std::max(0.0f, s.distance - skinWidth);
    if (plan.up > 0.0f && s.distance - skinWidth < plan.up) flags = flags | CollisionFlags::Above;
    if (plan.up > 0.0f) recordHit(s);
}

// Down by the move's fall and what the step lifted, onto walkable ground within the snap.
void CharacterCapsule::drop(const Plan& plan, float stepped, Vector3& p, Attempt& r) {
    const float needed = stepped + plan.down;
    Sweep s;
    if (needed + plan.snap <= 0.0f || !sweep(p, Vector3(0.0f, -(needed + plan.snap), 0.0f), s)) {
        p.y -= needed;
        return;
    }
    const float fall = std::max(0.0f, s.distance - skinWidth);
    // Ground higher than a step above the feet is a ledge, not a step.
    const float feet = plan.origin.y - std::max(height_, 2.0f * radius_) * 0.5f;
    const bool flat = walkable(plan, s, p) && s.point.y <= feet + stepOffset + 0.01f;
    if (flat && fall <= needed + plan.snap) {
        p.y -= fall;
        r.flags = r.flags | CollisionFlags::Below;
        r.onWalkable = true;
        recordHit(s);
    } else if (fall <= needed) {
        // A steep surface below: slide down it for the rest of the drop.
        p.y -= fall;
        r.flags = r.flags | CollisionFlags::Below;
        recordHit(s);
        p = slide(p, Vector3(0.0f, -(needed - fall), 0.0f), false, r.flags, 3);
    } else {
        p.y -= needed;
    }
}

CharacterCapsule::Attempt CharacterCapsule::attempt(const Plan& plan, float stepUp) {
    hits_.clear();
    Attempt r;
    Vector3 p = plan.origin;
    rise(plan, stepUp, p, r.flags);
    const float stepped = std::clamp(p.y - plan.origin.y - plan.up, 0.0f, stepUp);
    p = slide(p, plan.horizontal, true, r.flags, 4);
    drop(plan, stepped, p, r);
    r.pos = p;
    r.hits = hits_;
    return r;
}

// A step that lands nowhere walkable (the foot of a steep slope, a ledge too high) is not taken.
// Nor is one that something stops: lifted by the step, the capsule's top can catch on what it
// fits under when walking flat (a door's lintel), so the flat walk is tried too and the one
// that gets farther is kept.
CharacterCapsule::Attempt CharacterCapsule::walk(const Plan& plan) {
    const bool tryStep = grounded_ && stepOffset > 0.0f && glm::length(plan.horizontal) > 1e-6f;
    Attempt result = attempt(plan, tryStep ? stepOffset : 0.0f);
    if (!tryStep) return result;
    const bool stopped = HasFlag(result.flags, CollisionFlags::Sides) || HasFlag(result.flags, CollisionFlags::Above);
    if (!result.onWalkable) return attempt(plan, 0.0f);
    if (!stopped) return result;
    auto progress = [&](const Attempt& r) { return glm::dot(r.pos - plan.origin, plan.ahead); };
    Attempt flat = attempt(plan, 0.0f);
    return progress(flat) > progress(result) + 1e-4f ? flat : result;
}

// Hit events after the move, so that handlers see the capsule where it ended.
void CharacterCapsule::sendHits(const std::vector<CapsuleHit>& hits) {
    std::vector<Ref<Component>> listeners;
    for (auto& c : gameObject().components()) listeners.emplace_back(c.get());
    for (const CapsuleHit& hit : hits) {
        Ref<Collider> alive(hit.collider);
        for (auto& c : listeners) {
            if (!alive) break;
            if (c && c->isActiveAndEnabled()) c->onCapsuleHit(hit);
        }
    }
}

CollisionFlags CharacterCapsule::move(Vector3 displacement) {
    if (!handle_ || !world_) {
        transform().translate(displacement);
        return CollisionFlags::None;
    }
    hits_.clear();
    moveLen_ = glm::length(displacement);
    moveDir_ = moveLen_ > 0.0f ? displacement / moveLen_ : Vector3(0.0f);
    const Vector3 start = base();
    Plan plan;
    plan.origin = start;
    plan.horizontal = Vector3(displacement.x, 0.0f, displacement.z);
    plan.ahead = glm::length(plan.horizontal) > 1e-6f ? glm::normalize(plan.horizontal) : Vector3(0.0f);
    plan.up = std::max(displacement.y, 0.0f);
    plan.down = std::max(-displacement.y, 0.0f);
    plan.snap = grounded_ && displacement.y <= 0.0f ? stepOffset : 0.0f;
    plan.cosLimit = std::cos(glm::radians(slopeLimit));

    gatherNear(plan);
    bool clear = restsClear(start);
    if (!clear) {
        plan.origin = depenetrate(start);
        clear = plan.origin == start;
        if (!clear) gatherNear(plan);
    }
    const Attempt result = walk(plan);
    place(result.pos);
    rest(base(), clear);
    near_->valid = false;
    flags_ = result.flags;
    grounded_ = HasFlag(flags_, CollisionFlags::Below);
    const float dt = time().deltaTime();
    velocity_ = dt > 0.0f ? (result.pos - start) / dt : Vector3(0.0f);
    sendHits(result.hits);
    return flags_;
}

HH_REGISTER_COMPONENT(CharacterCapsule, [](auto& t) {
    shapeField<CharacterCapsule>(t, "center", [](CharacterCapsule& c) -> Vector3& { return c.center_; });
    shapeField<CharacterCapsule>(t, "radius", [](CharacterCapsule& c) -> float& { return c.radius_; });
    shapeField<CharacterCapsule>(t, "height", [](CharacterCapsule& c) -> float& { return c.height_; });
    t.field("stepOffset", &CharacterCapsule::stepOffset);
    t.field("slopeLimit", &CharacterCapsule::slopeLimit);
    t.field("skinWidth", &CharacterCapsule::skinWidth);
    // The mask's bits as the field table's int (signed and unsigned views of one object may alias).
    t.field("collideWith", &CharacterCapsule::collideWith);
})

}  // namespace hh
