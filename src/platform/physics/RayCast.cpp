#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/PhysicsInternal.h"

namespace hh {
namespace {

// A box met by a ray: where along it (0..1) and the face's outward normal in world axes.
struct BoxEntry {
    float fraction;
    btVector3 normal;
};

// Exact slab test of the segment a..b against a box of half extents h placed at x. A segment
// that starts inside the box does not hit it, as for every other shape.
bool RayBox(const btVector3& a, const btVector3& b, const btTransform& x, const btVector3& h, BoxEntry& out) {
    const btVector3 p = x.invXform(a), d = x.invXform(b) - p;
    float near = 0.0f, far = 1.0f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(p[i]) > h[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t0 = (-h[i] - p[i]) * inv, t1 = (h[i] - p[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > near || axis < 0) {
            if (t0 > near) axis = i;
            near = std::max(near, t0);
        }
        far = std::min(far, t1);
        if (near > far) return false;
    }
    if (axis < 0 || near <= 0.0f) return false;  // starts inside (or on) the box
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    out = {near, x.getBasis() * n};
    return true;
}

// A compound made only of boxes (every item and door): its children, else nothing.
bool AllBoxes(const btCompoundShape& c) {
    for (int i = 0; i < c.getNumChildShapes(); ++i)
        if (c.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    return true;
}

// Hands one object's nearest hit to the callback: boxes exactly, other shapes through Bullet.
void TestObject(const btVector3& a, const btVector3& b, btCollisionObject* o, btCollisionWorld::RayResultCallback& cb) {
    const btCollisionShape* shape = o->getCollisionShape();
    const btTransform& x = o->getWorldTransform();
    auto report = [&](const BoxEntry& e, int child) {
        if (e.fraction > cb.m_closestHitFraction) return;
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult r(o, child >= 0 ? &info : nullptr, e.normal, e.fraction);
        cb.addSingleResult(r, true);
    };
    BoxEntry e{};
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        if (RayBox(a, b, x, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), e)) report(e, -1);
        return;
    }
    if (shape->isCompound() && AllBoxes(*static_cast<const btCompoundShape*>(shape))) {
        const auto* c = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < c->getNumChildShapes(); ++i) {
            const auto* box = static_cast<const btBoxShape*>(c->getChildShape(i));
            if (RayBox(a, b, x * c->getChildTransform(i), box->getHalfExtentsWithMargin(), e)) report(e, i);
        }
        return;
    }
    btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
    from.setOrigin(a);
    to.setOrigin(b);
    btCollisionWorld::rayTestSingle(from, to, o, shape, x, cb);
}

// What the broad phase finds along the ray, with where the ray enters each one's bounds.
struct Candidates : btBroadphaseRayCallback {
    btVector3 from, to;
    float length;
    btCollisionWorld::RayResultCallback& result;
    struct Entry {
        float along;  // metres from `from` to the bounds
        btCollisionObject* object;
    };
    std::vector<Entry> found;
    Candidates(const btVector3& a, const btVector3& b, btCollisionWorld::RayResultCallback& cb)
        : from(a), to(b), length((b - a).length()), result(cb) {
        const btVector3 dir = (b - a) / length;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!result.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        // The tree's boxes are enlarged for moving things: the proxy's own bounds are exact.
        const btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
        btScalar along = 0.0f;
        if (!btRayAabb2(from, m_rayDirectionInverse, m_signs, bounds, along, 0.0f, length)) return true;
        found.push_back({std::max(0.0f, along), static_cast<btCollisionObject*>(proxy->m_clientObject)});
        return true;
    }
};

}  // namespace

void CastRayAll(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                btCollisionWorld::RayResultCallback& cb) {
    if (!((to - from).length() > 0.0f)) return;
    Candidates walk(from, to, cb);
    world.getBroadphase()->rayTest(from, to, walk);
    for (const auto& c : walk.found) TestObject(from, to, c.object, cb);
}

}  // namespace hh
