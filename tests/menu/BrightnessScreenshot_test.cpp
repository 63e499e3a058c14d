// The brightness option end to end: the stored value, the game's own options page with its test
// pattern, and the picture the player sees. Needs a display; skips without one.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/render/TextureLoad.h"
#include "support/Display.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

// Mean green of a square patch of `half` pixels round (x, y).
float Green(const Texture& t, int x, int y, int half) {
    double sum = 0;
    int n = 0;
    for (int py = y - half; py <= y + half; ++py)
        for (int px = x - half; px <= x + half; ++px) {
            sum += t.pixels[(static_cast<size_t>(py) * static_cast<size_t>(t.width) + static_cast<size_t>(px)) * 4 + 1];
            ++n;
        }
    return static_cast<float>(sum / n);
}

// The main menu's options page in a 960x540 window with `brightness` stored; the screenshot.
std::shared_ptr<Texture> OptionsPageShot(const TempDir& dir, float brightness) {
    const auto script = dir.path() / "page.hhs";
    std::ofstream(script) << "scene MainMenu\n"
                          << "set Brightness float " << brightness << "\n"
                          << "frames 2\nclick OptionsButton\nframes 1\nclick MoreOptionsButton\nframes 2\n";
    const auto shot = dir.path() / ("page-" + std::to_string(brightness) + ".png");
    const std::string command = std::string("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 '") +
                                HH_HUSHHOUSE_EXE + "' --window-width 960 --window-height 540 --window-vsync false" +
                                " --screenshot-script '" + script.string() + "' --screenshot '" + shot.string() +
                                "' --data-dir '" + dir.path().string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return nullptr;
    return LoadTexture(shot);
}

TEST(BrightnessScreenshot, TheStoredBrightnessLiftsTheTestPatternThroughItsCurve) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    TempDir dir;
    // The menu's options card is 1500x1060 reference pixels in the middle of the screen (its
    // top-left at 210, 10); the pattern starts 450 in, 300 down, squares every 110, the fourth
    // drawn grey 32. The window shows the reference at half size.
    const int x = (210 + 450 + 3 * 110 + 55) / 2, y = (10 + 300) / 2;
    auto plain = OptionsPageShot(dir, 1.0f);
    auto bright = OptionsPageShot(dir, 2.0f);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(bright, nullptr);
    ASSERT_EQ(plain->width, 960);
    EXPECT_NEAR(Green(*plain, x, y, 8), 32.0f, 1.5f);
    EXPECT_NEAR(Green(*bright, x, y, 8), 255.0f * std::sqrt(32.0f / 255.0f), 1.5f);
    // The darkest step (grey 3) stays the darkest, lifted to where it can be told from black.
    const int darkest = (210 + 450 + 55) / 2;
    EXPECT_LT(Green(*plain, darkest, y, 8), 4.0f);
    EXPECT_NEAR(Green(*bright, darkest, y, 8), 255.0f * std::sqrt(3.0f / 255.0f), 1.5f);
}

}  // namespace
}  // namespace hh::test
