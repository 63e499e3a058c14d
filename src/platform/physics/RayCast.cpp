#include <algorithm>
#include <cmath>
#include <cstddef>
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

// First entry of a point moving w0 + t dw into the ball |w| <= r, from outside it.
bool EnterBall(const btVector3& w0, const btVector3& dw, float r, float& t) {
    const float a = dw.length2(), b = w0.dot(dw), c = w0.length2() - r * r;
    if (c <= 0.0f || a < 1e-12f || b >= 0.0f) return false;
    const float disc = b * b - a * c;
    if (disc < 0.0f) return false;
    t = (-b - std::sqrt(disc)) / a;
    return t <= 1.0f;
}

// Hands one object's nearest hit to the callback: boxes and capsules exactly, other shapes
// through Bullet.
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
    if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto* c = static_cast<const btCapsuleShape*>(shape);
        if (RayHitsCapsule(a, b, x, c->getUpAxis(), c->getHalfHeight(), c->getRadius(), e.fraction, e.normal))
            report(e, -1);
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

// Walks both trees of the broad phase along the ray, the nearer child first; for the nearest
// hit a branch whose bounds the ray enters beyond the best hit so far is not walked at all. A
// node's bounds are tested once, when it is reached from its parent: where the ray enters them
// is kept with it, which is all that a nearer hit found since can change.
struct RayWalk {
    struct Entry {
        const btDbvtNode* node;
        float along;  // metres along the ray to its bounds
    };
    btVector3 from, inverse;
    unsigned signs[3] = {};
    float length;
    bool nearestOnly;
    btCollisionWorld::RayResultCallback& result;
    btAlignedObjectArray<Entry> stack;

    RayWalk(const btVector3& a, const btVector3& b, bool nearest, btCollisionWorld::RayResultCallback& cb)
        : from(a), length((b - a).length()), nearestOnly(nearest), result(cb) {
        const btVector3 dir = (b - a) / length;
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            signs[i] = inverse[i] < 0.0f;
        }
        stack.reserve(64);
    }

    float limit() const { return nearestOnly ? result.m_closestHitFraction * length : length; }

    // Metres along the ray to where it enters the bounds (their least corner, the greatest
    // right after it), if it does before the limit.
    bool enters(const btVector3* bounds, float& along) const {
        return btRayAabb2(from, inverse, signs, bounds, along, 0.0f, limit());
    }
    bool enters(const btDbvtNode* node, float& along) const { return enters(&node->volume.Mins(), along); }

    // `exactLeaves`: the tree's leaves hold their proxies' own bounds (the broad phase's set of
    // things that have kept still), so they need no second test.
    void walk(const btDbvtNode* root, const btVector3& to, bool exactLeaves) {
        float along = 0.0f;
        if (!root || !enters(root, along)) return;
        stack.resize(0);
        stack.push_back({root, along});
        while (stack.size() > 0) {
            const Entry e = stack[stack.size() - 1];
            stack.pop_back();
            if (nearestOnly && !(e.along < limit())) continue;  // beyond a hit found since
            const btDbvtNode* node = e.node;
            if (node->isleaf()) {
                leaf(static_cast<btBroadphaseProxy*>(node->data), to, exactLeaves);
                continue;
            }
            float near0 = 0.0f, near1 = 0.0f;
            const bool in0 = enters(node->childs[0], near0);
            const bool in1 = enters(node->childs[1], near1);
            // Pushed last, walked first.
            if (in0 && in1) {
                const int first = near0 <= near1 ? 0 : 1;
                stack.push_back({node->childs[1 - first], first == 0 ? near1 : near0});
                stack.push_back({node->childs[first], first == 0 ? near0 : near1});
            } else if (in0 || in1) {
                stack.push_back({node->childs[in0 ? 0 : 1], in0 ? near0 : near1});
            }
        }
    }

    void leaf(btBroadphaseProxy* proxy, const btVector3& to, bool exactLeaves) {
        if (!result.needsCollision(proxy)) return;
        // The moving set's boxes are enlarged for moving things: the proxy's own bounds are exact.
        float along = 0.0f;
        if (!exactLeaves && !enters(&proxy->m_aabbMin, along)) return;
        TestObject(from, to, static_cast<btCollisionObject*>(proxy->m_clientObject), result);
    }
};

// The walk reads a box's two corners in place, as Bullet's ray test takes them: one after the other.
static_assert(offsetof(btBroadphaseProxy, m_aabbMax) == offsetof(btBroadphaseProxy, m_aabbMin) + sizeof(btVector3));
static_assert(sizeof(btDbvtAabbMm) == 2 * sizeof(btVector3));

void CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, bool nearestOnly,
             btCollisionWorld::RayResultCallback& cb) {
    if (!((to - from).length() > 0.0f)) return;
    auto* broadphase = static_cast<btDbvtBroadphase*>(world.getBroadphase());
    RayWalk walk(from, to, nearestOnly, cb);
    // Set 0 holds what moved lately, in enlarged boxes; set 1 what has kept still, in its own.
    walk.walk(broadphase->m_sets[0].m_root, to, false);
    walk.walk(broadphase->m_sets[1].m_root, to, true);
}

}  // namespace

bool RayHitsCapsule(const btVector3& a, const btVector3& b, const btTransform& x, int up, float half, float r,
                    float& fraction, btVector3& normal) {
    const btVector3 p = x.invXform(a), d = x.invXform(b) - p;
    btVector3 core(0, 0, 0);
    core[up] = std::clamp(p[up], -half, half);
    if ((p - core).length2() <= r * r) return false;
    float best = 2.0f, t = 0.0f;
    btVector3 n(0, 0, 0);
    btVector3 w0 = p, dw = d;
    w0[up] = 0.0f;
    dw[up] = 0.0f;
    if (EnterBall(w0, dw, r, t) && std::abs(p[up] + d[up] * t) <= half) {
        best = t;
        n = w0 + dw * t;
    }
    for (float s : {-1.0f, 1.0f}) {
        btVector3 end(0, 0, 0);
        end[up] = s * half;
        if (EnterBall(p - end, d, r, t) && t < best) {
            best = t;
            n = p + d * t - end;
        }
    }
    if (best > 1.0f || n.length2() < 1e-12f) return false;
    fraction = best;
    normal = x.getBasis() * n.normalized();
    return true;
}

bool AllBoxes(const btCompoundShape& c) {
    for (int i = 0; i < c.getNumChildShapes(); ++i)
        if (c.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    return true;
}

void CastRayAll(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                btCollisionWorld::RayResultCallback& cb) {
    CastRay(world, from, to, false, cb);
}

void CastRayNearest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& cb) {
    CastRay(world, from, to, true, cb);
}

}  // namespace hh
