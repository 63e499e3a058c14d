#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace hh {
namespace {

// The segment c + u a (u from -1 to 1) against the box of half extents h round the origin: on
// each stretch between the points where the segment crosses a face's plane, the squared
// distance is one quadratic in u, whose least value is taken exactly.
float SegmentBoxDistance2(const btVector3& c, const btVector3& a, const btVector3& h) {
    float cuts[8] = {-1.0f, 1.0f};
    int count = 2;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i]) < 1e-9f) continue;
        for (float s : {-1.0f, 1.0f}) {
            const float u = (s * h[i] - c[i]) / a[i];
            if (!(u > -1.0f && u < 1.0f)) continue;
            // Kept in order as they come (at most six).
            int at = count++;
            for (; at > 0 && cuts[at - 1] > u; --at) cuts[at] = cuts[at - 1];
            cuts[at] = u;
        }
    }
    float best = 1e30f;
    for (int k = 0; k + 1 < count; ++k) {
        const float u0 = cuts[k], u1 = cuts[k + 1], mid = 0.5f * (u0 + u1);
        float qa = 0.0f, qb = 0.0f, qc = 0.0f;  // qa u^2 + qb u + qc on this stretch
        for (int i = 0; i < 3; ++i) {
            const float p = c[i] + mid * a[i];
            if (std::abs(p) <= h[i]) continue;
            const float off = c[i] - (p > 0.0f ? h[i] : -h[i]);
            qa += a[i] * a[i];
            qb += 2.0f * a[i] * off;
            qc += off * off;
        }
        const float u = qa > 1e-12f ? std::clamp(-qb / (2.0f * qa), u0, u1) : u0;
        best = std::min(best, (qa * u + qb) * u + qc);
    }
    return std::max(0.0f, best);
}

// Separating axes of two boxes (their faces' normals and the crosses of their edges); touching
// counts as overlapping.
bool BoxesOverlap(const btTransform& xa, const btVector3& ha, const btTransform& xb, const btVector3& hb) {
    const btMatrix3x3 r = xa.getBasis().transposeTimes(xb.getBasis());  // b's axes in a's frame
    const btVector3 t = xa.invXform(xb.getOrigin());
    btMatrix3x3 ar;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ar[i][j] = std::abs(r[i][j]) + 1e-6f;
    for (int i = 0; i < 3; ++i)
        if (std::abs(t[i]) > ha[i] + hb.dot(ar[i])) return false;
    for (int j = 0; j < 3; ++j) {
        const btVector3 col(r[0][j], r[1][j], r[2][j]), acol(ar[0][j], ar[1][j], ar[2][j]);
        if (std::abs(t.dot(col)) > ha.dot(acol) + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
            const float rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// A sphere or a capsule as its core segment (c ± half) and radius.
bool AsSegment(const btCollisionShape* s, const btTransform& x, btVector3& c, btVector3& half, float& radius) {
    c = x.getOrigin();
    if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        half.setZero();
        radius = static_cast<const btSphereShape*>(s)->getRadius();
        return true;
    }
    if (s->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
    const auto* capsule = static_cast<const btCapsuleShape*>(s);
    half = x.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
    radius = capsule->getRadius();
    return true;
}

}  // namespace

std::optional<bool> ShapesTouch(const btCollisionShape* a, const btTransform& xa, const btCollisionShape* b,
                                const btTransform& xb) {
    if (a->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return b->getShapeType() == BOX_SHAPE_PROXYTYPE ? ShapesTouch(b, xb, a, xa) : std::nullopt;
    const btVector3 ha = static_cast<const btBoxShape*>(a)->getHalfExtentsWithMargin();
    if (b->getShapeType() == BOX_SHAPE_PROXYTYPE)
        return BoxesOverlap(xa, ha, xb, static_cast<const btBoxShape*>(b)->getHalfExtentsWithMargin());
    btVector3 c, half;
    float radius = 0.0f;
    if (!AsSegment(b, xb, c, half, radius)) return std::nullopt;
    return SegmentBoxDistance2(xa.invXform(c), half * xa.getBasis(), ha) <= radius * radius;
}

bool BoxTouchesBox(Vector3 at, Quaternion turn, Vector3 half, Vector3 at2, Quaternion turn2, Vector3 half2) {
    return BoxesOverlap(ToBt(at, turn), ToBt(half), ToBt(at2, turn2), ToBt(half2));
}

bool BoxTouchesCapsule(Vector3 at, Quaternion turn, Vector3 half, Vector3 center, Vector3 halfAxis, float radius) {
    const btTransform x = ToBt(at, turn);
    return SegmentBoxDistance2(x.invXform(ToBt(center)), ToBt(halfAxis) * x.getBasis(), ToBt(half)) <= radius * radius;
}

}  // namespace hh
