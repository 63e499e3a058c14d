#include <gtest/gtest.h>

#include <set>

#include "platform/core/Random.h"

namespace hh::test {

TEST(RandomTest, IntegersExcludeTheUpperBoundAndCoverTheRest) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(1, 5);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(r.range(3, 3), 3) << "an empty range gives its lower bound";
}

TEST(RandomTest, FloatsStayWithinBothBoundsAndReachThem) {
    Random r(11);
    float lo = 10.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        float v = r.range(5.0f, 10.0f);
        ASSERT_GE(v, 5.0f);
        ASSERT_LE(v, 10.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 5.001f);
    EXPECT_GT(hi, 9.999f);
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, TheSameSeedGivesTheSameRun) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int va = a.range(0, 1000);
        EXPECT_EQ(va, b.range(0, 1000));
        differs |= va != c.range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

}  // namespace hh::test
