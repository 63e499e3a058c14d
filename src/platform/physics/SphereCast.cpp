#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/PhysicsInternal.h"

namespace hh {
namespace {

// Bullet's cast steps towards a surface until it is within a millimetre and reports a touch from
// there, even for a sphere that starts that near and only slides along it: it reports nothing
// sooner than the sphere comes this near, nor anything where it never does (with room for its
// rounding).
constexpr float kCastReach = 0.003f;

// Whether a ball of radius r round c overlaps or touches a box of half extents h placed at x.
bool BallTouchesBox(const btVector3& c, float r, const btTransform& x, const btVector3& h) {
    const btVector3 q = x.invXform(c);
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float out = std::max(0.0f, std::abs(q[i]) - h[i]);
        d2 += out * out;
    }
    return d2 <= r * r;
}

// Whether a ball of radius r round c overlaps or touches a capsule placed at x (its core along
// the axis `up`, half as long as `half`, its radius `round`).
bool BallTouchesCapsule(const btVector3& c, float r, const btTransform& x, int up, float half, float round) {
    const btVector3 q = x.invXform(c);
    btVector3 core(0, 0, 0);
    core[up] = std::clamp(q[up], -half, half);
    return (q - core).length2() <= (r + round) * (r + round);
}

// Any contact at all (touching counts) between the probe and one object, by Bullet.
struct AnyContact : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0.0f) touching = true;
        return 0;
    }
};

// The broad phase's walk along the sweep, in Bullet's own order, and for each object what
// Bullet's contact test and cast would make of it. A box is what Bullet's sphere tests take it
// for: the box inside its margin, rounded by the margin (faces where the box's are, edges and
// corners rounded), which the sphere meets as its centre meets that inner box grown by the
// sphere's radius and the margin. What the sphere starts in or touches is left out, as
// Bullet's contact test finds it; what it comes near before the best hit so far is handed to
// Bullet's cast, whose answer is the query's; the rest is left out unasked.
class SphereSweep : public btBroadphaseRayCallback {
public:
    SphereSweep(btCollisionWorld& world, const btVector3& from, const btVector3& to, float radius,
                btCollisionWorld::ConvexResultCallback& cb)
        : world_(world), from_(from), to_(to), radius_(radius), sphere_(radius), cb_(cb) {
        // As Bullet's own sweep sets up its walk.
        const btVector3 motion = to - from;
        const btVector3 dir = motion.fuzzyZero() ? btVector3(0, 0, 0) : motion.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(motion);
    }

    void run() {
        sphere_.getAabb(btTransform::getIdentity(), lo_, hi_);
        world_.getBroadphase()->rayTest(from_, to_, *this, lo_, hi_);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb_.m_closestHitFraction == 0.0f) return false;  // nothing can come nearer
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb_.needsCollision(o->getBroadphaseHandle())) return true;
        // Bullet's cast stops no sooner than the sphere comes within its millimetre, so what
        // the sphere comes near only as late as the best hit so far cannot beat it.
        if (nearFrom(o) < cb_.m_closestHitFraction) {
            const btTransform a(btQuaternion::getIdentity(), from_), b(btQuaternion::getIdentity(), to_);
            btCollisionWorld::objectQuerySingle(&sphere_, a, b, o, o->getCollisionShape(), o->getWorldTransform(), cb_,
                                                0.0f);
        }
        return true;
    }

private:
    static constexpr float kNever = 2.0f;  // beyond any fraction of the sweep

    // When over the sweep (0..1) the sphere first comes near the object, for Bullet's cast to be
    // asked about it; kNever when it starts in it or never comes near.
    float nearFrom(btCollisionObject* o) {
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& x = o->getWorldTransform();
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: return box(x, shape);
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto* c = static_cast<const btCapsuleShape*>(shape);
                return round(x, c->getUpAxis(), c->getHalfHeight(), c->getRadius());
            }
            case SPHERE_SHAPE_PROXYTYPE:
                return round(x, 1, 0.0f, static_cast<const btSphereShape*>(shape)->getRadius());
            default: break;
        }
        if (shape->isCompound() && AllBoxes(*static_cast<const btCompoundShape*>(shape))) {
            // Touching any of its boxes where it starts leaves the whole body out.
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            float soonest = kNever;
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                const btTransform at = x * compound->getChildTransform(i);
                if (startsIn(at, compound->getChildShape(i))) return kNever;
                soonest = std::min(soonest, box(at, compound->getChildShape(i)));
            }
            return soonest;
        }
        AnyContact start;
        btCollisionObject probe;
        probe.setCollisionShape(&sphere_);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), from_));
        world_.contactPairTest(&probe, o, start);
        return start.touching ? kNever : 0.0f;
    }

    bool startsIn(const btTransform& x, const btCollisionShape* shape) const {
        const auto* b = static_cast<const btBoxShape*>(shape);
        return BallTouchesBox(from_, radius_ + b->getMargin(), x, b->getHalfExtentsWithoutMargin());
    }

    float box(const btTransform& x, const btCollisionShape* shape) const {
        if (startsIn(x, shape)) return kNever;
        const auto* b = static_cast<const btBoxShape*>(shape);
        const btVector3 inner = b->getHalfExtentsWithoutMargin();
        const float reach = radius_ + b->getMargin() + kCastReach;
        if (BallTouchesBox(from_, reach, x, inner)) return 0.0f;
        CapsuleBoxHit h;
        return SweepCapsuleBox(from_, btVector3(0, 0, 0), reach, to_ - from_, x, inner, h) ? h.fraction : kNever;
    }

    float round(const btTransform& x, int up, float half, float r) const {
        if (BallTouchesCapsule(from_, radius_, x, up, half, r)) return kNever;
        if (BallTouchesCapsule(from_, radius_ + kCastReach, x, up, half, r)) return 0.0f;
        float t = 0.0f;
        btVector3 n;
        return RayHitsCapsule(from_, to_, x, up, half, r + radius_ + kCastReach, t, n) ? t : kNever;
    }

    btCollisionWorld& world_;
    btVector3 from_, to_;
    float radius_;
    btSphereShape sphere_;
    btVector3 lo_, hi_;
    btCollisionWorld::ConvexResultCallback& cb_;
};

}  // namespace

void CastSphere(btCollisionWorld& world, const btVector3& from, const btVector3& to, float radius,
                btCollisionWorld::ConvexResultCallback& cb) {
    SphereSweep sweep(world, from, to, radius, cb);
    sweep.run();
}

}  // namespace hh
