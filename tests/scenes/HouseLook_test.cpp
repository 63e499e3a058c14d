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
#include "player/HidingCam.h"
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

// Mean luminance of a box of the picture, its corners as fractions of the width and height.
float MeanLuminance(const PixelImage& image, float x0, float y0, float x1, float y1) {
    double sum = 0.0;
    int n = 0;
    for (auto y = static_cast<int>(y0 * static_cast<float>(image.height));
         y < static_cast<int>(y1 * static_cast<float>(image.height)); ++y)
        for (auto x = static_cast<int>(x0 * static_cast<float>(image.width));
             x < static_cast<int>(x1 * static_cast<float>(image.width)); ++x, ++n) {
            const std::uint8_t* p =
                &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
            sum += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
        }
    return n ? static_cast<float>(sum / n) : 0.0f;
}

// Under the west room's bed: from medium up its slats run across the top of the view and the
// blanket hangs down both of the opening's ends, lit so that they are seen; low keeps the plain
// frame it always had.
TEST_F(HouseLookTest, FromMediumUpTheHidingViewIsFramedBySlatsAndABlanketThatAreSeen) {
    Scene& s = scene();
    GameObject* bed = nullptr;
    for (auto& o : s.objects())
        if (o->name() == "Bed" && glm::length(o->transform().position() - Vector3{4.0f, 0.0f, 3.5f}) < 0.1f)
            bed = o.get();
    ASSERT_NE(bed, nullptr) << "day 1 has a bed in the west room";
    GameObject* frame = nullptr;
    for (auto& o : s.objects())
        if (o->name() == "HidingFrame" && !o->getComponent<MeshRenderer>() &&
            glm::length(o->transform().position() - bed->transform().position()) < 1e-3f)
            frame = o.get();
    ASSERT_NE(frame, nullptr) << "the bed is dressed";
    bed->getComponent<HidingCam>()->ActivateHideCamera();
    const Camera& view = *bed->transform().child(0)->gameObject().getComponent<Camera>();

    // In the hiding view's frustum: some slats, and the blanket over the opening.
    const Matrix4 toClip = view.projectionMatrix() * view.viewMatrix();
    int slatsSeen = 0, drapesSeen = 0;
    for (MeshRenderer* r : frame->getComponentsInChildren<MeshRenderer>(true)) {
        ASSERT_TRUE(r->mesh);
        EXPECT_EQ(r->minQuality, RenderQuality::Medium);
        const Matrix4 toWorld = r->transform().localToWorld();
        float low = 1e9f, high = -1e9f;
        bool seen = false;
        // Points along every triangle's edges: a slat is longer than the view is wide.
        const auto& at = r->mesh->positions;
        const auto& tri = r->mesh->indices;
        for (size_t i = 0; i < tri.size(); ++i) {
            const Vector3 a = at[tri[i]], b = at[tri[i % 3 == 2 ? i - 2 : i + 1]];
            for (int k = 0; k <= 16; ++k) {
                const Vector4 c = toClip * toWorld * Vector4(glm::mix(a, b, static_cast<float>(k) / 16.0f), 1.0f);
                seen |= c.w > 0.0f && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && std::abs(c.z) <= c.w;
            }
            low = std::min(low, a.y);
            high = std::max(high, a.y);
        }
        if (!seen) continue;
        if (high - low < 0.03f && low > 0.3f) ++slatsSeen;
        if (low < 0.2f) ++drapesSeen;
    }
    EXPECT_GE(slatsSeen, 2) << "slats overhead";
    EXPECT_GE(drapesSeen, 1) << "the blanket hanging over the opening";

    // Lit: the top of the view, where the plain frame is black, and both ends (the vignette
    // darkens the picture's edges) are not black.
    struct Part {
        const char* name;
        float x0, y0, x1, y1;
    };
    const PixelImage medium = draw(RenderQuality::Medium);
    const PixelImage low = draw(RenderQuality::Low);
    EXPECT_GT(MeanLuminance(medium, 0.3f, 0.01f, 0.95f, 0.15f), 3.0f * MeanLuminance(low, 0.3f, 0.01f, 0.95f, 0.15f))
        << "the plain frame overhead is all but black";
    for (const Part& part : {Part{"slats", 0.3f, 0.01f, 0.95f, 0.15f}, Part{"left end", 0.02f, 0.45f, 0.12f, 0.6f},
                             Part{"right end", 0.9f, 0.45f, 0.97f, 0.6f}}) {
        SCOPED_TRACE(part.name);
        EXPECT_GT(MeanLuminance(medium, part.x0, part.y0, part.x1, part.y1), 8.0f);
    }
}

}  // namespace
}  // namespace hh::test
