#pragma once
// A two-floor house built from boxes, shared by the navigation tests and benchmarks.
//
// Ground floor: 20 x 20 m, top at y 0, split by a wall along x = -4 from z -10 to 6 (the way
// round is at z 6 to 10). Stairs of 15 steps (0.2 m rise, 0.28 m tread) climb along +x from
// x -2 to 2.2 at z -9.5 to -7.5 onto an upper floor, top at y 3, over x 2.2 to 10.
#include "support/PhysicsScene.h"

namespace hh::test {

inline void BuildTwoFloorHouse(Scene& s) {
    AddBox(s, "Ground", {0, -0.5f, 0}, {20, 1, 20});
    AddBox(s, "Wall", {-4, 1.5f, -2}, {0.2f, 3, 16});
    for (int i = 0; i < 15; ++i) {
        const float top = 0.2f * static_cast<float>(i + 1);
        AddBox(s, "Stair", {-2.0f + 0.28f * static_cast<float>(i) + 0.14f, top / 2, -8.5f}, {0.28f, top, 2});
    }
    AddBox(s, "Upper", {6.1f, 2.9f, 0}, {7.8f, 0.2f, 20});
}

}  // namespace hh::test
