#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/PhysicsInternal.h"

namespace hh {
namespace {

// Bullet's cast steps towards a surface until it is within a millimetre and reports a touch from
// there, even for a sphere that starts that near and only slides along it: what the sphere never
// comes this near over its sweep, Bullet's cast cannot report (with room for its rounding).
constexpr float kCastReach = 0.01f;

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
// Bullet's contact test finds it; what it comes near is handed to Bullet's cast, whose answer
// is the query's; the rest is left out unasked.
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
        if (worthCasting(o)) {
            const btTransform a(btQuaternion::getIdentity(), from_), b(btQuaternion::getIdentity(), to_);
            btCollisionWorld::objectQuerySingle(&sphere_, a, b, o, o->getCollisionShape(), o->getWorldTransform(), cb_,
                                                0.0f);
        }
        return true;
    }

private:
    enum class Near { Inside, Close, Far };

    // Whether Bullet's cast is to be asked about the object: it does not start in it and comes
    // near it.
    bool worthCasting(btCollisionObject* o) {
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& x = o->getWorldTransform();
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: return box(x, shape) == Near::Close;
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto* c = static_cast<const btCapsuleShape*>(shape);
                return round(x, c->getUpAxis(), c->getHalfHeight(), c->getRadius()) == Near::Close;
            }
            case SPHERE_SHAPE_PROXYTYPE:
                return round(x, 1, 0.0f, static_cast<const btSphereShape*>(shape)->getRadius()) == Near::Close;
            default: break;
        }
        if (shape->isCompound() && AllBoxes(*static_cast<const btCompoundShape*>(shape))) {
            // Touching any of its boxes where it starts leaves the whole body out.
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            bool close = false;
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                const Near n = box(x * compound->getChildTransform(i), compound->getChildShape(i));
                if (n == Near::Inside) return false;
                close = close || n == Near::Close;
            }
            return close;
        }
        AnyContact start;
        btCollisionObject probe;
        probe.setCollisionShape(&sphere_);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), from_));
        world_.contactPairTest(&probe, o, start);
        return !start.touching;
    }

    Near box(const btTransform& x, const btCollisionShape* shape) const {
        const auto* b = static_cast<const btBoxShape*>(shape);
        const btVector3 inner = b->getHalfExtentsWithoutMargin();
        const float touch = radius_ + b->getMargin(), reach = touch + kCastReach;
        if (BallTouchesBox(from_, touch, x, inner)) return Near::Inside;
        CapsuleBoxHit h;
        const bool close = BallTouchesBox(from_, reach, x, inner) ||
                           SweepCapsuleBox(from_, btVector3(0, 0, 0), reach, to_ - from_, x, inner, h);
        return close ? Near::Close : Near::Far;
    }

    Near round(const btTransform& x, int up, float half, float r) const {
        if (BallTouchesCapsule(from_, radius_, x, up, half, r)) return Near::Inside;
        float t = 0.0f;
        btVector3 n;
        const bool close = BallTouchesCapsule(from_, radius_ + kCastReach, x, up, half, r) ||
                           RayHitsCapsule(from_, to_, x, up, half, r + radius_ + kCastReach, t, n);
        return close ? Near::Close : Near::Far;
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
