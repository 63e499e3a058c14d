// The main menu's backdrop: a picture drawn from its recipe, the same for the same seed, dim
// enough for the menu's words with one cold light in it; drawn a slice at a time alike; shown
// behind the menu from medium up, its light wavering, and the plain page kept at low.
#include <gtest/gtest.h>

#include <algorithm>

#include "menu/MenuBackdrop.h"
#include "menu/MenuLight.h"
#include "platform/core/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "scenes/GameScenes.h"
#include "support/WindowFixture.h"

namespace hh::test {
namespace {

float Luminance(const PixelImage& p, size_t pixel) {
    const std::uint8_t* c = &p.rgba[pixel * 4];
    return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

TEST(MenuBackdrop, TheSameSeedGivesTheSamePixelsAndAnotherSeedOthers) {
    const PixelImage a = DrawMenuBackdrop(132, 55, 13u), b = DrawMenuBackdrop(132, 55, 13u);
    const PixelImage other = DrawMenuBackdrop(132, 55, 14u);
    ASSERT_EQ(a.width, 132);
    ASSERT_EQ(a.height, 55);
    ASSERT_EQ(a.rgba.size(), 132u * 55u * 4u);
    EXPECT_EQ(a.rgba, b.rgba);
    EXPECT_NE(a.rgba, other.rgba);
    // Drawn a few rows at a time, as the splash does, it is the same picture.
    PixelImage sliced = a;
    std::fill(sliced.rgba.begin(), sliced.rgba.end(), std::uint8_t{0});
    for (int row = 0; row < 55; row += 7) DrawMenuBackdropRows(sliced, 13u, row, row + 7);
    EXPECT_EQ(sliced.rgba, a.rgba);
    // Sizes out of range are held to it rather than refused.
    EXPECT_EQ(DrawMenuBackdrop(0, 99999, 1u).width, 16);
    EXPECT_EQ(DrawMenuBackdrop(0, 99999, 1u).height, 2048);
}

TEST(MenuBackdrop, ItIsDarkAroundOneColdLight) {
    const PixelImage p = DrawMenuBackdrop(kMenuBackdropWidth, kMenuBackdropHeight, 13u);
    const size_t count = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    double sum = 0.0, red = 0.0, blue = 0.0;
    size_t bright = 0, brightest = 0;
    for (size_t i = 0; i < count; ++i) {
        const float l = Luminance(p, i);
        sum += l;
        if (l > 40.0f) {
            red += p.rgba[i * 4];
            blue += p.rgba[i * 4 + 2];
        }
        bright += l > 120.0f;
        if (l > Luminance(p, brightest)) brightest = i;
        ASSERT_EQ(p.rgba[i * 4 + 3], 255) << "opaque";
    }
    EXPECT_LT(sum / static_cast<double>(count), 30.0) << "dim, so that the title and the buttons read over it";
    EXPECT_GT(bright, 0u) << "the light through the door";
    EXPECT_LT(bright, count / 50) << "a slit of it, not a lit room";
    EXPECT_GT(blue, 1.1 * red) << "cold: what the light reaches is bluer than red";
    // The door stands left of the middle, clear of the buttons down the middle of the menu.
    EXPECT_LT(static_cast<int>(brightest % static_cast<size_t>(p.width)), p.width * 2 / 5);
}

TEST(MenuBackdrop, TheLightWaversSlowlyAndNowAndThenFails) {
    float least = 1.0f, most = 0.0f, steadyStep = 0.0f;
    int failures = 0;
    float last = MenuLight::Strength(0.0f);
    for (int frame = 1; frame < 60 * 60; ++frame) {
        const float s = MenuLight::Strength(static_cast<float>(frame) / 60.0f);
        ASSERT_GE(s, 0.0f);
        ASSERT_LE(s, 1.0f);
        least = std::min(least, s);
        most = std::max(most, s);
        if (s < 0.6f && last >= 0.6f) ++failures;
        if (s >= 0.6f && last >= 0.6f) steadyStep = std::max(steadyStep, std::abs(s - last));
        last = s;
    }
    EXPECT_GT(most, 0.9f);
    EXPECT_LT(least, 0.6f) << "the light fails now and then";
    EXPECT_GE(failures, 3) << "over a minute";
    EXPECT_LE(failures, 60);
    EXPECT_LT(steadyStep, 0.01f) << "between failures it changes slowly";
    EXPECT_EQ(MenuLight::Strength(12.5f), MenuLight::Strength(12.5f));
}

class MenuBackdropShown : public WindowFixture {
protected:
    MenuBackdropShown() { RegisterGameScenes(); }
    void SetUp() override { openWindow(320, 180); }

    GameObject* picture() {
        for (auto& o : scene().objects())
            if (o->name() == "Picture" && o->transform().parent() &&
                o->transform().parent()->gameObject().name() == "GeneralMenu")
                return o.get();
        return nullptr;
    }
};

TEST_F(MenuBackdropShown, FromMediumUpTheMenuHasItsPictureAndLowKeepsThePlainPage) {
    SettingsStore& store = engine->service<SettingsStore>();
    store.setInt(SettingsKeys::Quality, 2);
    engine->loadSceneNow("MainMenu");
    runFrames(2);
    GameObject* shown = picture();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->activeInHierarchy());
    const Image* image = shown->getComponent<Image>();
    ASSERT_TRUE(image && image->texture);
    EXPECT_EQ(image->texture->width, kMenuBackdropWidth);
    EXPECT_FALSE(shown->getComponent<Widget>()->raycastTarget) << "presses go to the buttons";
    store.setInt(SettingsKeys::Quality, 0);  // chosen in the menu's own options
    runFrames(1);
    EXPECT_FALSE(shown->activeSelf()) << "low: the plain page, as the menu always was";
    store.setInt(SettingsKeys::Quality, 1);
    runFrames(1);
    EXPECT_TRUE(shown->activeSelf());
}

TEST(MenuBackdropHeadless, NothingIsDrawnWhereNobodySeesIt) {
    RegisterGameScenes();
    EngineOptions options;
    options.headless = true;
    Engine engine(options);
    engine.service<SettingsStore>().setInt(SettingsKeys::Quality, 2);
    engine.loadSceneNow("MainMenu");
    for (int i = 0; i < 3; ++i) engine.runFrame();
    for (auto& o : engine.activeScene().objects())
        if (o->name() == "Picture") {
            EXPECT_FALSE(o->activeSelf());
            EXPECT_FALSE(o->getComponent<Image>()->texture);
        }
}

}  // namespace
}  // namespace hh::test
