/*
 * Checks number drawing at three levels: the bounds and coverage of whole and fractional ranges,
 * repeatability from a seed, and exact values for given seeds. Integer ranges leave out their
 * upper bound, while float ranges may reach it. The seeds are fixed, so even the statistical
 * checks give the same result on each run.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <random>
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
    // They start at the far ends, so that the first draw replaces both.
    float lo = 10.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        float v = r.range(5.0f, 10.0f);
        ASSERT_GE(v, 5.0f);
        ASSERT_LE(v, 10.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // 200000 draws over a width of 5 put about 40 within 0.001 of each end, so both limits are met
    // with room to spare.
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
        // The |= evaluates its right side even once differs is true, so c keeps drawing in step
        // with a and b.
        differs |= va != c.range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

// Fixed sequences: the desktop and the browser builds must draw the same numbers for a seed, so
// the mapping may never change silently. Worked out from the generator's published algorithm
// (its 10,000th output from the default seed is the standard's check value).
TEST(RandomTest, TheGeneratorIsTheStandardOne) {
    std::mt19937_64 engine;
    engine.discard(9999);
    EXPECT_EQ(engine(), 9981545732273789042ull);
}

TEST(RandomTest, FixedSeedsGiveFixedIntegerSequences) {
    struct Case {
        std::uint64_t seed;
        int min, max;
        std::array<int, 8> expected;
    };
    const Case cases[] = {
        {1, 0, 10, {1, 1, 4, 0, 3, 9, 4, 0}},
        {5, -3, 4, {1, -3, -2, 1, -3, -3, -3, 1}},
        {42, 0, 1000000007, {755155538, 639031398, 752145205, 136272684, 903268972, 94068312, 273874103, 390270884}},
    };
    for (const Case& c : cases) {
        Random r(c.seed);
        // All eight draws come from one generator, so a change in how many outputs a draw uses
        // would show from the second value on.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(r.range(c.min, c.max), c.expected[i]) << "seed " << c.seed << ", draw " << i;
    }
}

TEST(RandomTest, FixedSeedsGiveFixedFloatSequences) {
    struct Case {
        std::uint64_t seed;
        float min, max;
        std::array<double, 4> expected;
    };
    const Case cases[] = {
        {1, 0.0f, 1.0f, {0.133876629702844, 0.136407025838317, 0.451214876843386, 0.021024228395476}},
        {7, 10.0f, 20.0f, {17.5438533749493, 19.493012398064877, 11.174142430671598, 18.91913228745057}},
    };
    for (const Case& c : cases) {
        Random r(c.seed);
        // Floats carry about seven digits, so the tolerance grows with the range: 2e-6 up to 1,
        // 4e-5 up to 20.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(r.range(c.min, c.max), c.expected[i], 2e-6 * c.max) << "seed " << c.seed << ", draw " << i;
    }
}

TEST(RandomTest, TheWholeIntegerRangeIsAllowed) {
    Random r(3);
    bool negative = false, positive = false;
    for (int i = 0; i < 64; ++i) {
        // The width here, 4294967295, doesn't fit in an int, so range has to work it out in a
        // wider or unsigned type; the top value stays excluded.
        const int v = r.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(v, std::numeric_limits<int>::max());
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

}  // namespace hh::test
