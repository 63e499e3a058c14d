#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/CapsuleCast.h"

namespace hh::test {

// The capsule of these cases: radius 0.4, its axis 1 m long (1.8 m tall).
constexpr float kRadius = 0.4f, kHalfAxis = 0.5f;

Quaternion Turned(Vector3 axis, float degrees) { return glm::angleAxis(glm::radians(degrees), axis); }

TEST(CapsuleBoxSweepTest, MeetsFacesEdgesAndRidgesOfBoxesWhereTheyAre) {
    const Quaternion still = kIdentityRotation;
    const float ridge = std::sqrt(0.5f);  // a 1 m square turned 45 degrees reaches this far
    struct Case {
        const char* what;
        Quaternion turn;  // the box's, at the origin
        Vector3 half, from, motion;
        float fraction;  // negative: no hit
        Vector3 normal, point;
        Vector3 checked;  // which of the point's coordinates are unique (1) or any along a line (0)
    } cases[] = {
        {"side face", still, {1, 1, 1}, {3, 0, 0}, {-2, 0, 0}, 0.8f, {1, 0, 0}, {1, 0, 0}, {1, 0, 1}},
        {"landing on top", still, {1, 1, 1}, {0, 3, 0}, {0, -2, 0}, 0.55f, {0, 1, 0}, {0, 1, 0}, {1, 1, 1}},
        {"upright edge",
         still,
         {1, 2, 1},
         {3, 0.5f, 3},
         {-2, 0, -2},
         (2 - 0.4f * ridge) / 2,
         {ridge, 0, ridge},
         {1, 0, 1},
         {1, 0, 1}},
        {"turned box's edge",
         Turned({0, 1, 0}, 45),
         {1, 1, 1},
         {3, 0, 0},
         {-3, 0, 0},
         (3 - std::sqrt(2.0f) - 0.4f) / 3,
         {1, 0, 0},
         {std::sqrt(2.0f), 0, 0},
         {1, 0, 1}},
        // A step's top edge meets the lower end: the normal tilts up towards the capsule.
        {"step's edge",
         still,
         {1, 0.1f, 2},
         {-3, 0.82f, 0},
         {2, 0, 0},
         (2 - std::sqrt(0.16f - 0.0484f)) / 2,
         {-std::sqrt(0.16f - 0.0484f) / 0.4f, 0.55f, 0},
         {-1, 0.1f, 0},
         {1, 1, 1}},
        // A horizontal ridge across the axis's middle: neither end touches it.
        {"ridge",
         Turned({1, 0, 0}, 45),
         {1, 0.5f, 0.5f},
         {0, 0, 3},
         {0, 0, -2},
         (3 - ridge - 0.4f) / 2,
         {0, 0, 1},
         {0, 0, ridge},
         {1, 1, 1}},
        {"starts touching, moves in", still, {1, 1, 1}, {1.39f, 0, 0}, {-1, 0, 0}, 0, {1, 0, 0}, {1, 0, 0}, {1, 0, 1}},
        {"starts touching, moves away", still, {1, 1, 1}, {1.39f, 0, 0}, {1, 0, 0}, -1, {}, {}, {}},
        {"passes beside", still, {1, 1, 1}, {3, 0, 1.5f}, {-6, 0, 0}, -1, {}, {}, {}},
        {"stops short", still, {1, 1, 1}, {3, 0, 0}, {-1.5f, 0, 0}, -1, {}, {}, {}},
        {"passes over", still, {1, 1, 1}, {-3, 2.0f, 0}, {6, 0, 0}, -1, {}, {}, {}},
    };
    for (const Case& c : cases) {
        CapsuleBoxHit hit;
        const bool met =
            SweepCapsuleBox(c.from, {0, kHalfAxis, 0}, kRadius, c.motion, Vector3(0.0f), c.turn, c.half, hit);
        ASSERT_EQ(met, c.fraction >= 0) << c.what;
        if (!met) continue;
        EXPECT_NEAR(hit.fraction, c.fraction, 1e-5f) << c.what;
        EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(glm::length((hit.point - c.point) * c.checked), 0.0f, 1e-4f) << c.what;
        if (hit.fraction == 0.0f) continue;  // it started nearer than its radius
        // Where it stops, the capsule's axis is its radius from the box's point, along the normal.
        const Vector3 centre = c.from + c.motion * hit.fraction;
        const Vector3 axisPoint(centre.x, std::clamp(hit.point.y, centre.y - kHalfAxis, centre.y + kHalfAxis),
                                centre.z);
        EXPECT_NEAR(glm::dot(axisPoint - hit.point, hit.normal), kRadius, 1e-4f) << c.what;
    }
}

}  // namespace hh::test
