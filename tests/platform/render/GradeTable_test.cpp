// The colour grade's lookup table: it never turns a darker grey lighter than a brighter one,
// keeps black black and white near white, and tints the shadows cold.
#include <gtest/gtest.h>

#include "platform/render/PostPass.h"

namespace hh::test {
namespace {

TEST(GradeTable, GreysStayInOrderAndTheShadowsGoCold) {
    constexpr int n = 16;
    const auto table = MakeGradeTable(n);
    ASSERT_EQ(table.size(), static_cast<size_t>(n * n * n * 4));
    const auto entry = [&](int r, int g, int b) { return &table[(static_cast<size_t>((b * n + g) * n + r)) * 4]; };
    int previous = -1;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* e = entry(i, i, i);
        const int luma = e[0] * 2 + e[1] * 7 + e[2];
        EXPECT_GE(luma, previous) << "grey " << i;
        previous = luma;
    }
    EXPECT_EQ(entry(0, 0, 0)[0], 0);
    EXPECT_GT(entry(n - 1, n - 1, n - 1)[1], 230);
    const std::uint8_t* dark = entry(3, 3, 3);
    EXPECT_GT(dark[2], dark[0]) << "a dark grey comes out bluer than red";
}

}  // namespace
}  // namespace hh::test
