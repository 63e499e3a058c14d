// Level 1 as the renderer draws it: what is left out of a camera's view, and the house's panes
// merged with the other still geometry, change nothing a player sees. Needs a display; skips
// without one.
#include <gtest/gtest.h>

#include "menu/ComfortOptions.h"
#include "platform/store/SettingsStore.h"

#include <cstdlib>

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "scenes/GameScenes.h"
#include "support/Display.h"
#include "support/WindowFixture.h"

namespace hh::test {
namespace {

constexpr int kWidth = 640, kHeight = 360;

const std::uint8_t* Pixel(const PixelImage& image, int x, int y) {
    return &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
}

class LevelPictureTest : public WindowFixture {
protected:
    LevelPictureTest() { RegisterGameScenes(); }

    void SetUp() override {
        openWindow(kWidth, kHeight);
        if (IsSkipped() || HasFatalFailure()) return;
        // The plain look, which these pictures were worked out for (and no trial of the others).
        engine->service<SettingsStore>().setInt(SettingsKeys::Quality, 0);
        engine->loadSceneNow("1");
        runFrames(3);
    }

    // The scene as it stands drawn again, without running a frame: the window's picture.
    PixelImage draw() {
        renderer->render();
        return renderer->readBackBuffer();
    }
};

TEST_F(LevelPictureTest, CullingChangesNeitherTheViewNorTheMapAndTheMapShowsTheEnemy) {
    Scene& s = scene();
    GameObject* enemy = s.find("Enemy");
    GameObject* mapCamera = s.find("MapCamera");
    GameObject* spot = s.find("PatrolPoints/PatrolPoint1");
    ASSERT_TRUE(enemy && mapCamera && spot);
    const auto& picture = mapCamera->getComponent<Camera>()->targetTexture;
    ASSERT_NE(picture, nullptr);
    // The enemy on its first patrol point (open floor), facing north: its arrow, 1 m across
    // and 1.4 m long, lies flat under it. The map above it as it would be above a player
    // there (the player's pivot stands 2 cm above the floor, the map 5 m above the pivot).
    enemy->transform().setPosition(spot->transform().position());
    enemy->transform().setRotation(kIdentityRotation);
    mapCamera->transform().setPosition(spot->transform().position() + Vector3{0.0f, 5.02f, 0.0f});

    const PixelImage view = draw();
    const PixelImage map = renderer->readTexture(*picture);
    const RenderStats culled = renderer->stats();
    renderer->setCulling(false);
    const PixelImage fullView = draw();
    const PixelImage fullMap = renderer->readTexture(*picture);
    const RenderStats full = renderer->stats();
    renderer->setCulling(true);

    EXPECT_GT(culled.culled, 0);
    EXPECT_EQ(full.culled, 0);
    EXPECT_LT(culled.drawCalls, full.drawCalls);
    EXPECT_EQ(culled.drawCalls + culled.culled, full.drawCalls);
    ASSERT_EQ(view.width, kWidth);
    EXPECT_EQ(view.rgba, fullView.rgba);
    ASSERT_EQ(map.width, picture->width);
    EXPECT_EQ(map.rgba, fullMap.rgba);

    // The map: 18 m high (orthographic size 9) over its pixels, north at the top, centred on
    // its camera above the player. The arrow's end 0.55 m south of the enemy is clear of its
    // body (0.28 m round) and its limbs (on its east-west line).
    const Vector3 offset =
        enemy->transform().position() + Vector3{0.0f, 0.0f, 0.55f} - mapCamera->transform().position();
    const float perMetre = static_cast<float>(map.width) / 18.0f;
    const int x = map.width / 2 + static_cast<int>(offset.x * perMetre);
    const int y = map.height / 2 + static_cast<int>(offset.z * perMetre);
    const std::uint8_t* arrow = Pixel(map, x, y);
    EXPECT_GT(arrow[0], 150) << "the enemy's red arrow";
    EXPECT_GT(arrow[0], 3 * arrow[1]);
    EXPECT_GT(arrow[0], 3 * arrow[2]);
}

// Red pixels of the enemy's map arrow (bright, red well over green and blue).
int RedPixels(const PixelImage& image) {
    int n = 0;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        if (image.rgba[i] > 120 && image.rgba[i] > 3 * image.rgba[i + 1] && image.rgba[i] > 3 * image.rgba[i + 2]) ++n;
    return n;
}

TEST_F(LevelPictureTest, TheMapsMarkersAreDrawnOnTheMapOnlyNotInTheWorld) {
    Scene& s = scene();
    GameObject* player = s.find("Player");
    GameObject* enemy = s.find("Enemy");
    ASSERT_TRUE(player && enemy);
    for (auto* camera : s.findComponents<Camera>()) {
        const bool map = camera->targetTexture != nullptr;
        EXPECT_EQ(camera->drawsLayer(Layers::nameToLayer("Map")), map) << camera->gameObject().name();
    }
    // The enemy 2.5 m ahead of the player, who looks down at the floor at its feet, where its
    // arrow lies.
    Camera* view = Camera::main(s);
    ASSERT_NE(view, nullptr);
    const Vector3 feet = player->transform().position();
    enemy->transform().setPosition(feet + player->transform().forward() * 2.5f);
    view->transform().setLocalRotation(PitchRotation(40.0f));

    const PixelImage game = draw();
    const LayerMask gameMask = view->cullingMask;
    view->cullingMask = Layers::kAll;
    const PixelImage everything = draw();
    view->cullingMask = gameMask;

    EXPECT_GT(RedPixels(everything), 200) << "without the mask the red slab lies on the floor";
    EXPECT_EQ(RedPixels(game), 0) << "the player's own view shows no map marker";
}

TEST_F(LevelPictureTest, PanesMergedWithTheHouseDrawAsTheyDidOneByOne) {
    Scene& s = scene();
    // A pane of the house, seen from 1.5 m in front in its own light (the player's torch out).
    MeshRenderer* pane = nullptr;
    for (auto* r : s.findComponents<MeshRenderer>())
        if (r->gameObject().name() == "Glass") {
            pane = r;
            break;
        }
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isStatic) << "panes never move: they go with the house's merged geometry";
    s.find("Player/MainCamera")->getComponent<Light>()->setEnabled(false);
    // The pane is thin across its normal (3 cm against a cell's width).
    const Vector3 size = pane->size;
    const Vector3 normal = size.x < size.z ? Vector3{1, 0, 0} : Vector3{0, 0, 1};
    const Vector3 centre = pane->transform().position();
    GameObject& eye = s.createObject("PaneCamera");
    eye.transform().setPosition(centre + normal * 1.5f);
    eye.transform().setRotation(LookRotation(-normal));
    auto& camera = eye.addComponent<Camera>();
    camera.depth = 5.0f;  // over the player's view
    camera.nearClip = 0.05f;
    auto& torch = eye.addComponent<Light>();
    torch.kind = LightType::Spot;
    torch.spotAngle = 90.0f;
    torch.range = 10.0f;
    torch.intensity = 0.5f;

    const PixelImage merged = draw();
    const int mergedBuffers = renderer->stats().staticBatches;
    const int mergedOneByOne = renderer->stats().dynamicDraws;
    for (auto* r : s.findComponents<MeshRenderer>())
        if (r->gameObject().name() == "Glass") r->isStatic = false;
    const PixelImage oneByOne = draw();
    EXPECT_EQ(renderer->stats().staticBatches, mergedBuffers);
    EXPECT_GT(renderer->stats().dynamicDraws, mergedOneByOne) << "the pane in view is drawn on its own";
    pane->gameObject().setActive(false);
    const PixelImage none = draw();

    // Merged vertices are placed on the processor, single ones on the GPU: edges may differ by
    // a rounding, nothing more.
    EXPECT_LT(DifferentPixels(merged, oneByOne, 2), kWidth * kHeight / 200);
    // The pane fills the middle of the view and shows bluish in the light.
    const std::uint8_t* middle = Pixel(merged, kWidth / 2, kHeight / 2);
    EXPECT_GT(middle[2], middle[0]);
    EXPECT_GT(DifferentPixels(merged, none, 8), kWidth * kHeight / 8) << "without the pane the view is another";
}

}  // namespace
}  // namespace hh::test
