// The high look's pieces that need no window: the held torch following the view, and the ring
// of the screen that the colour fringes are drawn over.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/render/PostPass.h"
#include "platform/render/Renderer.h"

namespace hh::test {
namespace {

float DegreesBetween(Vector3 a, Vector3 b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

Vector3 Yawed(Vector3 v, float degrees) { return glm::angleAxis(glm::radians(degrees), Vector3(0, 1, 0)) * v; }

// A swipe turns the view in one frame; the beam must be on the new view at once (within the
// small lag), however far the turn, a half turn included.
TEST(TorchFollow, BeamIsNeverMoreThanASmallAngleBehindTheView) {
    const Vector3 ahead(0, 0, -1);
    for (const float turn : {5.0f, 30.0f, 90.0f, 150.0f, 179.5f, 180.0f}) {
        SCOPED_TRACE(turn);
        const Vector3 view = Yawed(ahead, turn);
        const Vector3 beam = FollowView(ahead, view, 1.0f / 60.0f);
        EXPECT_LE(DegreesBetween(beam, view), kMaxTorchLagDegrees + 0.01f);
        EXPECT_NEAR(glm::length(beam), 1.0f, 1e-4f);
        // Behind the view, never past it nor off to one side of a level turn.
        EXPECT_LE(DegreesBetween(beam, ahead), turn + 0.01f);
        if (turn < 179.0f) {
            EXPECT_NEAR(beam.y, 0.0f, 1e-4f);
        }
    }
}

// A small turn still lags a little, then the beam settles on the view within a few tenths of a
// second: the hand's lag is kept where it is small.
TEST(TorchFollow, SmallTurnLagsAndSettles) {
    const Vector3 ahead(0, 0, -1), view = Yawed(ahead, 4.0f);
    Vector3 beam = FollowView(ahead, view, 1.0f / 60.0f);
    const float first = DegreesBetween(beam, view);
    EXPECT_GT(first, 2.0f) << "a hand follows a little late";
    EXPECT_LT(first, 4.0f);
    for (int frame = 0; frame < 30; ++frame) beam = FollowView(beam, view, 1.0f / 60.0f);
    EXPECT_LT(DegreesBetween(beam, view), 0.05f);
    EXPECT_EQ(FollowView(view, view, 1.0f / 60.0f), view);
}

// The shader shifts red and blue by fromCentre * (r^2 - 0.06) * amount; every pixel it moves by
// half a pixel or more must be inside the ring, and the middle must be left out.
bool InRing(const std::vector<float>& ring, Vector2 p) {
    for (size_t i = 0; i + 5 < ring.size(); i += 6) {
        const Vector2 a(ring[i], ring[i + 1]), b(ring[i + 2], ring[i + 3]), c(ring[i + 4], ring[i + 5]);
        const auto side = [&](Vector2 u, Vector2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
        const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
    }
    return false;
}

TEST(FringeRing, HoldsEveryPixelThatMovesAndLeavesOutTheMiddle) {
    struct Case {
        glm::ivec2 size;
        float amount;
    };
    for (const Case& c :
         {Case{{1280, 720}, 0.012f}, Case{{640, 360}, 0.012f}, Case{{720, 1280}, 0.012f}, Case{{2400, 1080}, 0.03f}}) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << " " << c.amount);
        const auto ring = PostPass::FringeRing(c.size, c.amount);
        ASSERT_FALSE(ring.empty());
        int moved = 0, inRing = 0, pixels = 0;
        for (int y = 0; y < c.size.y; y += 3)
            for (int x = 0; x < c.size.x; x += 3) {
                const Vector2 uv((static_cast<float>(x) + 0.5f) / static_cast<float>(c.size.x),
                                 (static_cast<float>(y) + 0.5f) / static_cast<float>(c.size.y));
                const Vector2 f = uv - 0.5f;
                const Vector2 shift = f * (glm::dot(f, f) - 0.06f) * c.amount * Vector2(c.size);
                const bool inside = InRing(ring, uv * 2.0f - 1.0f);
                ++pixels;
                inRing += inside ? 1 : 0;
                if (std::max(std::abs(shift.x), std::abs(shift.y)) < 0.5f) continue;
                ++moved;
                ASSERT_TRUE(inside) << "pixel " << x << "," << y << " moves but is left out";
            }
        EXPECT_GT(moved, 0);
        EXPECT_FALSE(InRing(ring, {0.0f, 0.0f}));
        EXPECT_LT(inRing, pixels * 3 / 4) << "the ring should leave out the middle of the screen";
    }
}

TEST(FringeRing, IsEmptyWhereNothingWouldMove) {
    EXPECT_TRUE(PostPass::FringeRing({64, 64}, 0.012f).empty()) << "under half a pixel everywhere";
    EXPECT_TRUE(PostPass::FringeRing({1280, 720}, 0.0f).empty());
    EXPECT_TRUE(PostPass::FringeRing({0, 720}, 0.012f).empty());
    EXPECT_TRUE(PostPass::FringeRing({1280, 720}, std::nanf("")).empty());
}

}  // namespace
}  // namespace hh::test
