// Day 1 at each picture quality. Low draws the house exactly as it was drawn before it had
// materials and trim; medium and high light it their own way; the map, from medium up, is the
// plan with the player's arrow. Needs a display; skips without one.
#include <gtest/gtest.h>

#include "menu/ComfortOptions.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/store/SettingsStore.h"
#include "scenes/GameScenes.h"
#include "support/Display.h"
#include "support/WindowFixture.h"

namespace hh::test {
namespace {

constexpr int kWidth = 640, kHeight = 360;

class HouseLookTest : public WindowFixture {
protected:
    HouseLookTest() { RegisterGameScenes(); }

    void SetUp() override {
        openWindow(kWidth, kHeight);
        if (IsSkipped() || HasFatalFailure()) return;
        engine->service<SettingsStore>().setInt(SettingsKeys::Quality, 0);
        engine->loadSceneNow("1");
        runFrames(3);
    }

    // Drawn again as it stands at `quality`, twice so that the merge follows the quality.
    PixelImage draw(RenderQuality quality) {
        renderer->setQuality(quality);
        renderer->render();
        renderer->render();
        return renderer->readBackBuffer();
    }

    // Everything the dressing added or changed, taken away again.
    void undress() {
        Scene& s = scene();
        for (auto* r : s.findComponents<MeshRenderer>(true)) {
            r->material = nullptr;
            r->mapOnly = false;
        }
        for (const char* name : {"Dressing", "MapPlan", "PlayerArrow"})
            if (GameObject* go = s.find(name)) go->setActive(false);
        for (auto* c : s.findComponents<Camera>(true)) c->unlit = false;
        for (auto* l : s.findComponents<Light>(true)) l->flicker = 0.0f;
    }

    const std::shared_ptr<Texture>& mapPicture() {
        return scene().find("MapCamera")->getComponent<Camera>()->targetTexture;
    }
};

TEST_F(HouseLookTest, LowDrawsTheHouseAsItWasDrawnBeforeItsDressing) {
    ASSERT_NE(scene().find("Dressing"), nullptr) << "a day in a window is dressed";
    const PixelImage dressed = draw(RenderQuality::Low);
    const PixelImage dressedMap = renderer->readTexture(*mapPicture());
    const RenderStats dressedStats = renderer->stats();
    undress();
    const PixelImage plain = draw(RenderQuality::Low);
    const PixelImage plainMap = renderer->readTexture(*mapPicture());
    ASSERT_EQ(dressed.width, kWidth);
    EXPECT_EQ(dressed.rgba, plain.rgba);
    EXPECT_EQ(dressedMap.rgba, plainMap.rgba);
    EXPECT_EQ(dressedStats.drawCalls, renderer->stats().drawCalls) << "low costs no more draws than before";
    EXPECT_EQ(dressedStats.staticBatches, renderer->stats().staticBatches);
    EXPECT_EQ(dressedStats.depthDraws, 0);
    EXPECT_EQ(dressedStats.shadowDraws, 0);
}

TEST_F(HouseLookTest, MediumAndHighLightTheHouseTheirOwnWay) {
    const PixelImage low = draw(RenderQuality::Low);
    const PixelImage medium = draw(RenderQuality::Medium);
    const RenderStats mediumStats = renderer->stats();
    const PixelImage high = draw(RenderQuality::High);
    const RenderStats highStats = renderer->stats();
    EXPECT_GT(DifferentPixels(low, medium, 8), kWidth * kHeight / 5) << "materials, the held torch, the grade";
    EXPECT_GT(DifferentPixels(medium, high, 8), 0) << "shadows and dust in the beam";
    EXPECT_GT(mediumStats.depthDraws, 0) << "depth first, so each pixel is lit once";
    EXPECT_EQ(mediumStats.shadowDraws, 0);
    EXPECT_TRUE(highStats.shadowDraws > 0 || highStats.shadowMapKept) << "the torch's shadow map, drawn or kept";
    EXPECT_GT(highStats.textureBytes, mediumStats.textureBytes / 2);
}

TEST_F(HouseLookTest, FromMediumUpTheMapIsThePlanWithThePlayersArrow) {
    GameObject* player = scene().find("Player");
    GameObject* mapCamera = scene().find("MapCamera");
    ASSERT_TRUE(player && mapCamera);
    player->transform().setRotation(kIdentityRotation);  // facing north: the arrow points up the map
    mapCamera->transform().setPosition(player->transform().position() + Vector3{0.0f, 5.0f, 0.0f});
    draw(RenderQuality::Medium);
    const PixelImage map = renderer->readTexture(*mapPicture());
    ASSERT_GT(map.width, 0);
    // The map is 18 m across its picture, centred on the player.
    const float perMetre = static_cast<float>(map.width) / 18.0f;
    const auto pixel = [&](float east, float south) {
        const int x = map.width / 2 + static_cast<int>(east * perMetre),
                  y = map.height / 2 + static_cast<int>(south * perMetre);
        return &map.rgba[(static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x)) * 4];
    };
    // Inside the arrow, 0.3 m ahead of the player; behind its notch, the plan's floor.
    const std::uint8_t* arrow = pixel(0.1f, -0.3f);
    EXPECT_GT(arrow[1], 200) << "the player's green arrow";
    EXPECT_GT(arrow[1], 2 * arrow[0]);
    const std::uint8_t* behind = pixel(0.0f, 0.45f);
    EXPECT_LT(behind[1], 200) << "the notch shows the plan, so the arrow shows which way is ahead";
    // Unlit: the plan shows its own colours wherever the torch and lamps are.
    draw(RenderQuality::Low);
    const PixelImage litMap = renderer->readTexture(*mapPicture());
    EXPECT_GT(DifferentPixels(map, litMap, 8), map.width * map.height / 4);
}

}  // namespace
}  // namespace hh::test
