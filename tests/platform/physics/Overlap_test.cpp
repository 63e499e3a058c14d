/*
 * Checks the box and capsule overlap tests against placements whose gaps are worked out by hand,
 * with no scene loaded. Both tests walk a table that has rows close to the border of contact,
 * about a centimetre either way for boxes and a millimetre for capsules. The row's name goes into
 * the failure message, so a failed row can be found.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/Overlap.h"

namespace hh::test {

// The axis must have unit length, since glm::angleAxis does not normalise it.
Quaternion Turn(Vector3 axis, float degrees) { return glm::angleAxis(glm::radians(degrees), axis); }

TEST(OverlapTest, BoxesTouchOnlyWhereNoAxisSeparatesThem) {
    const Vector3 half(0.5f);
    const float ridge = std::sqrt(2.0f) * 0.5f;  // a turned box's edge above its middle
    struct Case {
        const char* what;
        Quaternion turn, turn2;
        Vector3 at2;
        bool touch;
    } cases[] = {
        {"apart along x", kIdentityRotation, kIdentityRotation, {1.01f, 0, 0}, false},
        {"face to face", kIdentityRotation, kIdentityRotation, {1.0f, 0, 0}, true},
        {"overlapping", kIdentityRotation, kIdentityRotation, {0.6f, 0.6f, 0.6f}, true},
        {"corner past a diamond", kIdentityRotation, Turn({0, 1, 0}, 45), {1.0f + 0.02f, 0, 1.0f + 0.02f}, false},
        {"diamond's edge into a face", kIdentityRotation, Turn({0, 1, 0}, 45), {0.5f + ridge - 0.01f, 0, 0}, true},
        // Two crossed ridges: only the cross of their edges tells them apart.
        {"crossed ridges apart", Turn({1, 0, 0}, 45), Turn({0, 0, 1}, 45), {0, 2 * ridge + 0.01f, 0}, false},
        {"crossed ridges touching", Turn({1, 0, 0}, 45), Turn({0, 0, 1}, 45), {0, 2 * ridge - 0.01f, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxTouchesBox({0, 0, 0}, c.turn, half, c.at2, c.turn2, half), c.touch) << c.what;
        EXPECT_EQ(BoxTouchesBox(c.at2, c.turn2, half, {0, 0, 0}, c.turn, half), c.touch) << c.what << ", swapped";
    }
}

TEST(OverlapTest, ACapsuleTouchesABoxWithinItsRadiusOfItsCore) {
    const Vector3 half(1.0f);
    // Being 0.2 out on two or three axes at once leaves the diagonal as the gap: 0.28 to the edge,
    // 0.35 to the corner.
    const float edge = std::sqrt(2.0f) * 0.2f, corner = std::sqrt(3.0f) * 0.2f;
    struct Case {
        const char* what;
        Quaternion turn;
        Vector3 center, halfAxis;
        float distance;  // from the core to the box
    } cases[] = {
        {"upright beside an edge", kIdentityRotation, {1.2f, 0, 1.2f}, {0, 0.5f, 0}, edge},
        {"a sphere by a corner", kIdentityRotation, {1.2f, 1.2f, 1.2f}, {0, 0, 0}, corner},
        {"lying over the top", kIdentityRotation, {0, 1.3f, 0}, {3, 0, 0}, 0.3f},
        {"slanting past an edge", kIdentityRotation, {2, 2, 0}, {1, -1, 0}, std::sqrt(2.0f)},
        {"beside a turned box's edge", Turn({0, 1, 0}, 45), {std::sqrt(2.0f) + 0.3f, 0, 0}, {0, 0.5f, 0}, 0.3f},
        {"its end over a face", kIdentityRotation, {0, 2.0f, 0}, {0, 0.7f, 0}, 0.3f},
        {"core through the box", kIdentityRotation, {0, 0, 0}, {0, 3, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(BoxTouchesCapsule({0, 0, 0}, c.turn, half, c.center, c.halfAxis, c.distance + 1e-3f)) << c.what;
        // A core that meets the box has distance 0, and a radius below that would be negative.
        if (c.distance > 0.0f) {
            EXPECT_FALSE(BoxTouchesCapsule({0, 0, 0}, c.turn, half, c.center, c.halfAxis, c.distance - 1e-3f))
                << c.what;
        }
    }
}

}  // namespace hh::test
