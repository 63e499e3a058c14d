/*
 * Draws the application icon at several sizes and samples a few points to see that the picture is
 * there: clear corners, blue sky, dark house, warm window. The points are fractions of the
 * picture, so the same ones serve every size.
 */
#include <gtest/gtest.h>

#include "scenes/AppIcon.h"

namespace hh::test {
namespace {

struct Px {
    int r, g, b, a;
};

// Both fractions must stay below 1, since 1 would step past the last column or row. At size 32,
// 0.99 gives pixel 31. Each pixel takes four bytes, row after row.
Px At(const PixelImage& image, float fx, float fy) {
    const int x = static_cast<int>(fx * static_cast<float>(image.width));
    const int y = static_cast<int>(fy * static_cast<float>(image.height));
    const std::uint8_t* p =
        &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(AppIcon, IsASquareWithClearCornersADarkHouseAndOneWarmWindow) {
    for (int size : {32, 128, 256}) {
        SCOPED_TRACE(size);
        const PixelImage icon = DrawAppIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.rgba.size(), static_cast<size_t>(size * size * 4));
        EXPECT_EQ(At(icon, 0.0f, 0.0f).a, 0) << "the corner outside the rounded square";
        EXPECT_EQ(At(icon, 0.99f, 0.99f).a, 0);
        const Px sky = At(icon, 0.1f, 0.5f);
        EXPECT_EQ(sky.a, 255);
        EXPECT_GT(sky.b, sky.r) << "a night-blue sky";
        const Px wall = At(icon, 0.25f, 0.8f);
        EXPECT_LT(wall.r + wall.g + wall.b, 40) << "the house is dark";
        const Px window = At(icon, 0.33f, 0.64f);
        EXPECT_GT(window.r, 200);
        EXPECT_GT(window.r, window.b + 80) << "its window is lit warm";
    }
}

TEST(AppIcon, SizesOutsideTheRangeAreHeldToIt) {
    EXPECT_EQ(DrawAppIcon(0).width, 16);
    EXPECT_EQ(DrawAppIcon(5000).width, 1024);
}

}  // namespace
}  // namespace hh::test
