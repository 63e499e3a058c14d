#pragma once
// Exact overlap tests of boxes against boxes and capsules, which trigger volumes and the things
// that move through them nearly always are. Touching counts as overlapping.
#include "platform/core/Math.h"

namespace hh {

// Two boxes of half extents `half`, placed at `at` and turned by `turn`.
bool BoxTouchesBox(Vector3 at, Quaternion turn, Vector3 half, Vector3 at2, Quaternion turn2, Vector3 half2);
// A box and a capsule whose core runs from center - halfAxis to center + halfAxis (a sphere: a
// zero half axis).
bool BoxTouchesCapsule(Vector3 at, Quaternion turn, Vector3 half, Vector3 center, Vector3 halfAxis, float radius);

}  // namespace hh
