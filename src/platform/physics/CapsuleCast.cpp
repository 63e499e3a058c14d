#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace hh {
namespace {

// The earliest contact found so far, in the box's frame.
struct Earliest {
    float t = 2.0f;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    // n need not be of unit length; a zero one (touching at a single point) is no contact.
    void offer(float at, const btVector3& n, const btVector3& p) {
        if (at < 0.0f || at > 1.0f || at >= t) return;
        const float len = n.length();
        if (len < 1e-9f) return;
        t = at;
        normal = n / len;
        point = p;
    }
};

// Where a moving point (or segment) can come within r over the motion, axis by axis: a box
// feature outside it cannot be met, which leaves out most of a box's edges and corners cheaply.
struct Reach {
    btVector3 lo, hi;
    Reach(const btVector3& from, const btVector3& extent, const btVector3& v, float r) {
        const btVector3 to = from + v;
        lo = from;
        lo.setMin(to);
        hi = from;
        hi.setMax(to);
        const btVector3 grow = extent.absolute() + btVector3(r, r, r);
        lo -= grow;
        hi += grow;
    }
    bool covers(int axis, float at) const { return at >= lo[axis] && at <= hi[axis]; }
    bool covers(const btVector3& p) const { return covers(0, p.x()) && covers(1, p.y()) && covers(2, p.z()); }
    // Whether it meets the box of half extents h at all: every point of the box that can be met
    // lies in both.
    bool meets(const btVector3& h) const {
        return lo.x() <= h.x() && lo.y() <= h.y() && lo.z() <= h.z() && hi.x() >= -h.x() && hi.y() >= -h.y() &&
               hi.z() >= -h.z();
    }
};

// Entry of a moving point into a set given by |w0 + t dw|^2 = r^2: the first root, 0 when it
// starts inside and moves deeper, none when it never enters (or only leaves).
bool Enter(const btVector3& w0, const btVector3& dw, float r, float& t) {
    const float a = dw.length2(), b = w0.dot(dw), c = w0.length2() - r * r;
    if (c <= 0.0f) {
        if (b >= 0.0f) return false;
        t = 0.0f;
        return true;
    }
    if (a < 1e-12f || b >= 0.0f) return false;
    const float disc = b * b - a * c;
    if (disc < 0.0f) return false;
    t = (-b - std::sqrt(disc)) / a;
    return true;
}

// A sphere of radius r whose centre moves e + t v, against the box of half extents h: its faces,
// edges and corners grown by r (each piece is touched first where the rounded box is).
void SphereAgainstBox(const btVector3& e, const btVector3& v, float r, const btVector3& h, Earliest& out) {
    const Reach reach(e, btVector3(0, 0, 0), v, r);
    if (!reach.meets(h)) return;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            // The face at s*h[i]: the centre reaches r above its plane, inside its rectangle.
            const float gap = s * e[i] - h[i], closing = -s * v[i];
            if (gap < 0.0f || closing <= 0.0f) continue;
            const float t = std::max(0.0f, (gap - r) / closing);
            const btVector3 q = e + v * t;
            if (std::abs(q[j]) > h[j] || std::abs(q[k]) > h[k]) continue;
            btVector3 n(0, 0, 0), p = q;
            n[i] = s;
            p[i] = s * h[i];
            out.offer(t, n, p);
        }
        // The four edges along axis i: cylinders of radius r round them.
        for (float sj : {-1.0f, 1.0f})
            for (float sk : {-1.0f, 1.0f}) {
                if (!reach.covers(j, sj * h[j]) || !reach.covers(k, sk * h[k])) continue;
                btVector3 w0 = e, dw = v;
                w0[i] = 0.0f;
                dw[i] = 0.0f;
                w0[j] -= sj * h[j];
                w0[k] -= sk * h[k];
                float t = 0.0f;
                if (!Enter(w0, dw, r, t)) continue;
                const float along = e[i] + v[i] * t;
                if (std::abs(along) > h[i]) continue;
                btVector3 p(0, 0, 0);
                p[i] = along;
                p[j] = sj * h[j];
                p[k] = sk * h[k];
                out.offer(t, w0 + dw * t, p);
            }
    }
    for (int corner = 0; corner < 8; ++corner) {
        const btVector3 p(corner & 1 ? h.x() : -h.x(), corner & 2 ? h.y() : -h.y(), corner & 4 ? h.z() : -h.z());
        float t = 0.0f;
        if (reach.covers(p) && Enter(e - p, v, r, t)) out.offer(t, e + v * t - p, p);
    }
}

// The axis between the end spheres (from c - a to c + a) against the box's edges and corners;
// its faces are met first by an end sphere or along an edge.
void AxisAgainstBox(const btVector3& c, const btVector3& a, const btVector3& v, float r, const btVector3& h,
                    Earliest& out) {
    const float half2 = a.length2();
    if (half2 < 1e-12f) return;
    const btVector3 axis = a / std::sqrt(half2);
    const Reach reach(c, a, v, r);
    if (!reach.meets(h)) return;
    for (int corner = 0; corner < 8; ++corner) {
        const btVector3 p(corner & 1 ? h.x() : -h.x(), corner & 2 ? h.y() : -h.y(), corner & 4 ? h.z() : -h.z());
        if (!reach.covers(p)) continue;
        // The corner against the cylinder round the axis, its motion taken off the capsule's.
        const btVector3 w0 = c - p, dw = v;
        float t = 0.0f;
        if (!Enter(w0 - axis * w0.dot(axis), dw - axis * dw.dot(axis), r, t)) continue;
        const btVector3 w = w0 + dw * t;
        const float u = -w.dot(axis);
        if (u * u >= half2) continue;
        out.offer(t, w + axis * u, p);
    }
    for (int i = 0; i < 3; ++i) {
        btVector3 edge(0, 0, 0);
        edge[i] = 1.0f;
        const btVector3 cross = axis.cross(edge);
        if (cross.length2() < 1e-8f) continue;  // parallel: met at an end or a corner
        const btVector3 n = cross.normalized();
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        for (float sj : {-1.0f, 1.0f})
            for (float sk : {-1.0f, 1.0f}) {
                if (!reach.covers(j, sj * h[j]) || !reach.covers(k, sk * h[k])) continue;
                btVector3 base(0, 0, 0);
                base[j] = sj * h[j];
                base[k] = sk * h[k];
                const float gap0 = (c - base).dot(n), speed = v.dot(n);
                const float side = gap0 >= 0.0f ? 1.0f : -1.0f;
                if (side * gap0 < r || side * speed >= 0.0f) continue;
                const float t = (side * gap0 - r) / (-side * speed);
                // Closest points of the two lines at that moment, both inside their segments.
                const btVector3 d = c + v * t - base;
                const float ae = axis.dot(edge), denom = 1.0f - ae * ae;
                const float u = (ae * d.dot(edge) - d.dot(axis)) / denom;
                const float w = (d.dot(edge) - ae * d.dot(axis)) / denom;
                if (u * u >= half2 || std::abs(w) > h[i]) continue;
                out.offer(t, n * side, base + edge * w);
            }
    }
}

}  // namespace

bool SweepCapsuleBox(const btVector3& center, const btVector3& halfAxis, float radius, const btVector3& motion,
                     const btTransform& box, const btVector3& halfExtents, CapsuleBoxHit& hit) {
    const btMatrix3x3& basis = box.getBasis();
    const btVector3 c = box.invXform(center);
    const btVector3 a = halfAxis * basis, v = motion * basis;  // into the box's axes
    Earliest e;
    if (a.length2() < 1e-12f) {
        SphereAgainstBox(c, v, radius, halfExtents, e);  // a sphere: one end, no axis
    } else {
        SphereAgainstBox(c - a, v, radius, halfExtents, e);
        SphereAgainstBox(c + a, v, radius, halfExtents, e);
        AxisAgainstBox(c, a, v, radius, halfExtents, e);
    }
    if (e.t > 1.0f) return false;
    hit.fraction = e.t;
    hit.normal = FromBt(basis * e.normal);
    hit.point = FromBt(box * e.point);
    return true;
}

bool SweepCapsuleBox(Vector3 center, Vector3 halfAxis, float radius, Vector3 motion, Vector3 at, Quaternion turn,
                     Vector3 half, CapsuleBoxHit& hit) {
    return SweepCapsuleBox(ToBt(center), ToBt(halfAxis), radius, ToBt(motion), ToBt(at, turn), ToBt(half), hit);
}

}  // namespace hh
