#pragma once
// The exact sweep of the character's capsule against a box, which nearly every collider is.
#include "platform/core/Math.h"

namespace hh {

struct CapsuleBoxHit {
    float fraction = 1.0f;  // of the motion
    Vector3 normal{0.0f};   // the box's, towards the capsule
    Vector3 point{0.0f};    // on the box
};

// The first touch of an upright capsule (its middle at `center`, its axis from center - halfAxis
// to center + halfAxis) moved by `motion` against a box of half extents `half` placed at `at`
// turned by `turn`, in world axes. Exact, where the general convex cast stops a few millimetres
// short. A capsule that starts touching and moves further in is met at 0; one that starts
// deeper than its radius, not.
bool SweepCapsuleBox(Vector3 center, Vector3 halfAxis, float radius, Vector3 motion, Vector3 at, Quaternion turn,
                     Vector3 half, CapsuleBoxHit& hit);

}  // namespace hh
