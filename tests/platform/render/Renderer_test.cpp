// Drawing tests: they need a display (`make test` gives them a virtual one) and skip without.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureLoad.h"
#include "platform/render/WindowEvents.h"
#include "platform/ui/Ui.h"
#include "scenario/TestRoom.h"
#include "support/Display.h"
#include "support/WindowFixture.h"

namespace hh::test {
namespace {

struct Rgb {
    float r, g, b;
    float luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

// Mean colour of a square patch of `half` pixels round (x, y), 0..255 a channel.
Rgb Patch(const PixelImage& image, int x, int y, int half) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int py = y - half; py <= y + half; ++py)
        for (int px = x - half; px <= x + half; ++px) {
            if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
            const auto* p =
                &image.rgba[(static_cast<size_t>(py) * static_cast<size_t>(image.width) + static_cast<size_t>(px)) * 4];
            r += p[0];
            g += p[1];
            b += p[2];
            ++n;
        }
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n)};
}

double LuminanceStdDev(const PixelImage& image) {
    double sum = 0, sumSq = 0;
    const size_t n = image.rgba.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        const auto* p = &image.rgba[i * 4];
        const double l = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
        sum += l;
        sumSq += l * l;
    }
    const double mean = sum / static_cast<double>(n);
    return std::sqrt(std::max(sumSq / static_cast<double>(n) - mean * mean, 0.0));
}

MeshRenderer& AddBox(Scene& s, Vector3 position, Vector3 size, Color color, bool isStatic, bool emissive = false) {
    GameObject& go = s.createObject("box");
    go.transform().setPosition(position);
    auto& r = go.addComponent<MeshRenderer>();
    r.size = size;
    r.color = color;
    r.isStatic = isStatic;
    r.emissive = emissive;
    return r;
}

Camera& AddCamera(Scene& s, const char* name, const char* tag, Color background) {
    GameObject& go = s.createObject(name);
    go.setTag(tag);
    go.transform().setPosition({0, 0, 5});
    auto& c = go.addComponent<Camera>();
    c.backgroundColor = background;
    return c;
}

}  // namespace

class RendererTest : public WindowFixture {
protected:
    static constexpr int kWidth = 640, kHeight = 360;

    void SetUp() override { openWindow(kWidth, kHeight); }

    // One frame, kept.
    const PixelImage& drawFrame() {
        renderer->captureNextFrame();
        runFrames(1);
        return renderer->capturedFrame();
    }
};

TEST_F(RendererTest, TestRoomShowsALitCentreAndAFoggedFarEnd) {
    loadScene(BuildTestRoom);
    const PixelImage& image = drawFrame();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    // Not a blank picture: walls, floor tiles, lit and dark parts.
    EXPECT_GT(LuminanceStdDev(image), 25.0);
    // The red box in the flashlight at the centre.
    const Rgb centre = Patch(image, kWidth / 2, kHeight / 2, 6);
    EXPECT_GT(centre.r, 150.0f);
    EXPECT_GT(centre.r, centre.g * 2.0f);
    // The far wall, 40 units off, lies 12 degrees above the centre of a 60-degree view:
    // tan 12° / tan 30° of the half height above the middle.
    const int farY =
        kHeight / 2 - static_cast<int>(std::tan(glm::radians(12.0f)) / std::tan(glm::radians(30.0f)) * kHeight / 2);
    const Rgb farEnd = Patch(image, kWidth / 2, farY, 4);
    EXPECT_LT(farEnd.luminance(), 12.0f) << "the far end shows the fog colour (5, 5, 8)";
    EXPECT_GT(centre.luminance(), farEnd.luminance() + 40.0f);
}

TEST_F(RendererTest, ScreenshotIsWrittenAsAPngOfTheWindow) {
    loadScene(BuildTestRoom);
    const auto file = dataDir.path() / "shot.png";
    renderer->captureNextFrame(file);
    runFrames(1);
    auto decoded = LoadTexture(file);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width, kWidth);
    EXPECT_EQ(decoded->height, kHeight);
    EXPECT_EQ(decoded->pixels, renderer->capturedFrame().rgba);
}

TEST_F(RendererTest, HouseOfThreeHundredStaticBoxesDrawsInAFewMergedBuffers) {
    loadScene([](Scene& s) { BuildBoxHouse(s, 300); });
    drawFrame();
    // Two looks in the house (tiled and plain), one merged buffer each.
    EXPECT_EQ(renderer->stats().staticBatches, 2);
    EXPECT_EQ(renderer->stats().dynamicDraws, 0);
    EXPECT_LE(renderer->stats().drawCalls, 60);
}

TEST_F(RendererTest, MovingBoxesAreDrawnOneByOne) {
    loadScene([](Scene& s) {
        BuildBoxHouse(s, 300);
        for (auto* r : s.findComponents<MeshRenderer>()) r->isStatic = false;
    });
    renderer->setCulling(false);
    drawFrame();
    EXPECT_EQ(renderer->stats().staticBatches, 0);
    EXPECT_EQ(renderer->stats().drawCalls, 301);  // the boxes and the floor
    // The outer columns lie beside the view: left out, each on its own.
    renderer->setCulling(true);
    drawFrame();
    EXPECT_EQ(renderer->stats().staticBatches, 0);
    EXPECT_EQ(renderer->stats().dynamicDraws, renderer->stats().drawCalls);
    EXPECT_GT(renderer->stats().culled, 0);
    EXPECT_EQ(renderer->stats().drawCalls + renderer->stats().culled, 301);
}

TEST_F(RendererTest, CullingLeavesOutOnlyWhatTheCameraCannotSee) {
    // The camera stands at z = 5 looking down -z with a 60-degree view 16:9 wide: at 5 units
    // the view is 5.8 units high and 10.3 wide.
    loadScene([](Scene& s) {
        AddCamera(s, "cam", "MainCamera", {0, 0, 0, 1});
        AddBox(s, {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1}, false, true);     // straight ahead
        AddBox(s, {0, 0, 10}, {1, 1, 1}, {0, 1, 0, 1}, false, true);    // behind
        AddBox(s, {40, 0, 0}, {1, 1, 1}, {0, 1, 0, 1}, false, true);    // far to the right
        AddBox(s, {0, 0, -300}, {1, 1, 1}, {0, 1, 0, 1}, false, true);  // past the far clip (200)
        // Centred behind the camera but reaching 3 units in front of it, to the right.
        AddBox(s, {1.5f, 0, 8}, {0.5f, 0.5f, 12}, {0, 0, 1, 1}, false, true);
    });
    const PixelImage culled = drawFrame();
    EXPECT_EQ(renderer->stats().culled, 3);
    EXPECT_EQ(renderer->stats().dynamicDraws, 2);
    const Rgb centre = Patch(culled, kWidth / 2, kHeight / 2, 2);
    EXPECT_GT(centre.r, 250.0f);
    EXPECT_LT(centre.g, 5.0f);
    // The long box's front end, 1.5 to 3 units ahead, shows right of the centre (the view is
    // 3.1 units to each side at 3 units): some of the picture is blue.
    int blue = 0;
    for (size_t i = 0; i < culled.rgba.size(); i += 4) blue += culled.rgba[i + 2] > 200 && culled.rgba[i] < 50;
    EXPECT_GT(blue, 100);

    renderer->setCulling(false);
    const PixelImage everything = drawFrame();
    EXPECT_EQ(renderer->stats().culled, 0);
    EXPECT_EQ(renderer->stats().dynamicDraws, 5);
    EXPECT_EQ(everything.rgba, culled.rgba) << "what was left out could not show";
}

TEST_F(RendererTest, ViewPaintedOverWhollyIsLeftOut) {
    Camera* over = nullptr;
    loadScene([&](Scene& s) {
        AddCamera(s, "main", "MainCamera", {1, 0, 0, 1});
        over = &AddCamera(s, "over", "Untagged", {0, 0, 1, 1});
        over->depth = 1.0f;
        AddBox(s, {0, 0, 0}, {1, 1, 1}, {0, 1, 0, 1}, false, true);
    });
    struct Case {
        Vector2 position, size;
        int cameras, covered;
        float leftRed;  // red of the picture's left edge, 0..255
    };
    const Case cases[] = {
        {{0, 0}, {1, 1}, 1, 1, 0.0f},          // over all of it: the main view is left out
        {{0.5f, 0}, {0.5f, 1}, 2, 0, 255.0f},  // over its right half: both are drawn
    };
    for (const Case& c : cases) {
        over->viewportPosition = c.position;
        over->viewportSize = c.size;
        renderer->setCulling(true);
        const PixelImage shown = drawFrame();
        EXPECT_EQ(renderer->stats().cameras, c.cameras);
        EXPECT_EQ(renderer->stats().coveredCameras, c.covered);
        EXPECT_NEAR(Patch(shown, 3, kHeight / 2, 2).r, c.leftRed, 1.0f);
        renderer->setCulling(false);
        EXPECT_EQ(drawFrame().rgba, shown.rgba);
        EXPECT_EQ(renderer->stats().cameras, 2);
    }
}

TEST_F(RendererTest, HidingAStaticBoxTakesItOutOfTheMergedBuffer) {
    MeshRenderer* box = nullptr;
    loadScene([&](Scene& s) {
        AddCamera(s, "cam", "MainCamera", {0, 0, 1, 1});
        box = &AddBox(s, {0, 0, 0}, {2, 2, 2}, {1, 0, 0, 1}, true, true);
        AddBox(s, {3, 0, -2}, {1, 1, 1}, {1, 0, 0, 1}, true, true);
    });
    const Rgb before = Patch(drawFrame(), kWidth / 2, kHeight / 2, 2);
    EXPECT_GT(before.r, 250.0f);
    box->gameObject().setActive(false);
    const Rgb after = Patch(drawFrame(), kWidth / 2, kHeight / 2, 2);
    EXPECT_LT(after.r, 5.0f);
    EXPECT_GT(after.b, 250.0f) << "the background shows where the box was";
    EXPECT_EQ(renderer->stats().staticBatches, 1);
}

TEST_F(RendererTest, CameraWithATargetTextureDrawsIntoIt) {
    std::shared_ptr<Texture> picture = MakeRenderTexture(64, 64);
    loadScene([&](Scene& s) {
        // A map camera: straight down onto an unlit red box.
        Camera& map = AddCamera(s, "map", "Untagged", {0, 0, 1, 1});
        map.transform().setPosition({0, 20, 0});
        map.transform().setRotation(PitchRotation(90));
        map.orthographic = true;
        map.orthographicSize = 4.0f;
        map.targetTexture = picture;
        AddBox(s, {0, 0, 0}, {2, 1, 2}, {1, 0, 0, 1}, false, true);
        // Looking down with the top of the picture towards -z: this one shows near the top.
        AddBox(s, {0, 0, -3}, {1, 1, 1}, {0, 1, 0, 1}, true, true);
    });
    drawFrame();
    EXPECT_NE(picture->gpuName, 0u);
    const PixelImage image = renderer->readTexture(*picture);
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 64);
    // The box covers the middle quarter (2 of 8 units across); the rest is background.
    const Rgb middle = Patch(image, 32, 32, 2);
    EXPECT_GT(middle.r, 250.0f);
    EXPECT_LT(middle.b, 5.0f);
    const Rgb corner = Patch(image, 3, 3, 2);
    EXPECT_GT(corner.b, 250.0f);
    EXPECT_LT(corner.r, 5.0f);
    // z = -3 of a view 8 units high maps to 1 unit (8 pixels) from the top row.
    EXPECT_GT(Patch(image, 32, 8, 1).g, 250.0f) << "the picture's first row is its top";
    EXPECT_LT(Patch(image, 32, 56, 1).g, 5.0f);
}

TEST_F(RendererTest, InterfaceGetsTheGpuNameOfAProceduralPicture) {
    loadScene([](Scene&) {});
    auto checker = MakeCheckerTexture(8, 2, {1, 1, 1, 1}, {0, 0, 0, 1});
    const unsigned name = renderer->textureName(checker);
    EXPECT_NE(name, 0u);
    EXPECT_EQ(checker->gpuName, name);
    EXPECT_EQ(renderer->textureName(checker), name) << "uploaded once";
    auto broken = std::make_shared<Texture>();
    broken->width = broken->height = 4;  // and no pixels
    EXPECT_EQ(renderer->textureName(broken), 0u);
}

TEST_F(RendererTest, CameraSwitchedOnDrawsOverTheMainView) {
    GameObject* hideView = nullptr;
    loadScene([&](Scene& s) {
        AddCamera(s, "main", "MainCamera", {1, 0, 0, 1});
        // The hiding view: higher depth, keeps the main view's colour and draws a green box
        // over its middle.
        Camera& over = AddCamera(s, "hide", "Untagged", {0, 0, 0, 1});
        over.depth = 1.0f;
        over.clearFlags = CameraClear::DepthOnly;
        over.transform().setPosition({0, 0, 105});
        AddBox(s, {0, 0, 100}, {1, 1, 1}, {0, 1, 0, 1}, false, true);
        hideView = &over.gameObject();
        hideView->setActive(false);
    });
    Rgb centre = Patch(drawFrame(), kWidth / 2, kHeight / 2, 2);
    EXPECT_GT(centre.r, 250.0f) << "only the main view: its background";
    EXPECT_EQ(renderer->stats().cameras, 1);

    hideView->setActive(true);
    const PixelImage& image = drawFrame();
    centre = Patch(image, kWidth / 2, kHeight / 2, 2);
    EXPECT_GT(centre.g, 250.0f);
    EXPECT_LT(centre.r, 5.0f);
    EXPECT_GT(Patch(image, 4, 4, 2).r, 250.0f) << "the main view shows round the hiding view's box";
    EXPECT_EQ(renderer->stats().cameras, 2);
}

TEST_F(RendererTest, FlashlightLightsOnlyWhatIsInItsCone) {
    loadScene([&](Scene& s) {
        s.system<RenderSettings>().ambientColor = {0, 0, 0, 1};
        Camera& camera = AddCamera(s, "main", "MainCamera", {0, 0, 0, 1});
        GameObject& torch = s.createObject("torch", &camera.gameObject());
        auto& spot = torch.addComponent<Light>();
        spot.kind = LightType::Spot;
        spot.spotAngle = 20.0f;
        spot.range = 20.0f;
        // A white wall facing the camera, 5 units ahead.
        AddBox(s, {0, 0, -0.5f}, {40, 40, 1}, {1, 1, 1, 1}, true);
    });
    const PixelImage& image = drawFrame();
    EXPECT_GT(Patch(image, kWidth / 2, kHeight / 2, 3).luminance(), 100.0f);
    EXPECT_LT(Patch(image, 20, 20, 3).luminance(), 2.0f) << "outside the cone, no ambient: black";
}

// The richer looks hold the torch beside the eye: a wall right in front of the eye lies outside
// a beam parallel to the view, and inside one aimed at what the eye looks at.
TEST_F(RendererTest, HeldTorchAimedCloseLightsWhatIsRightInFrontOfTheEye) {
    renderer->setQuality(RenderQuality::Medium);
    Light* spot = nullptr;
    loadScene([&](Scene& s) {
        s.system<RenderSettings>().ambientColor = {0, 0, 0, 1};
        Camera& camera = AddCamera(s, "main", "MainCamera", {0, 0, 0, 1});
        spot = &camera.gameObject().addComponent<Light>();
        spot->kind = LightType::Spot;
        spot->spotAngle = 55.0f;
        spot->range = 20.0f;
        // A white wall facing the camera (at z 5), 0.4 units ahead.
        AddBox(s, {0, 0, 4.1f}, {40, 40, 1}, {1, 1, 1, 1}, true);
    });
    const float parallel = Patch(drawFrame(), kWidth / 2, kHeight / 2, 3).luminance();
    spot->aimDistance = 0.4f;
    // Held on the point from the first frame: a beam that lagged would leave the catch's face dark.
    const float aimed = Patch(drawFrame(), kWidth / 2, kHeight / 2, 3).luminance();
    EXPECT_LT(parallel, 5.0f) << "a parallel beam from the hand misses the eye's centre this close";
    EXPECT_GT(aimed, 60.0f);
}

// The held torch follows the view a little late, but is on what the view turns to in the same
// frame: when the catch aims it at the enemy's face as the view whips round, and when a swipe
// turns the view half round (it is never more than a little behind).
TEST_F(RendererTest, TheTorchIsOnWhatTheViewTurnsToInTheSameFrame) {
    struct Case {
        const char* name;
        float aimDistance;  // 0: not aimed
        float wallZ;        // the wall ahead, before the turn back
        float turnDegrees;  // how far the view faced away while it settled
        float share;        // of the settled light that the first frame after the turn has
    };
    for (const Case& c :
         {Case{"aimed, quarter turn", 0.4f, 4.1f, 90.0f, 0.9f}, Case{"held, half turn", 0.0f, -0.5f, 180.0f, 0.4f}}) {
        SCOPED_TRACE(c.name);
        renderer->setQuality(RenderQuality::Medium);
        Camera* camera = nullptr;
        loadScene([&](Scene& s) {
            s.system<RenderSettings>().ambientColor = {0, 0, 0, 1};
            camera = &AddCamera(s, "main", "MainCamera", {0, 0, 0, 1});
            auto& spot = camera->gameObject().addComponent<Light>();
            spot.kind = LightType::Spot;
            spot.spotAngle = 55.0f;
            spot.range = 20.0f;
            spot.aimDistance = c.aimDistance;
            AddBox(s, {0, 0, c.wallZ}, {40, 40, 1}, {1, 1, 1, 1}, true);
        });
        Transform& view = camera->transform();
        const Quaternion ahead = view.rotation();
        view.setRotation(ahead * YawRotation(c.turnDegrees));  // facing away, long enough to settle
        for (int i = 0; i < 30; ++i) drawFrame();
        view.setRotation(ahead);
        const float first = Patch(drawFrame(), kWidth / 2, kHeight / 2, 3).luminance();
        float settled = 0;
        for (int i = 0; i < 30; ++i) settled = Patch(drawFrame(), kWidth / 2, kHeight / 2, 3).luminance();
        EXPECT_GT(settled, 60.0f);
        EXPECT_GT(first, c.share * settled) << "the beam lags the turn";
    }
}

// A view that holds no torch (the hiding view) sees the room dark-adapted from medium up;
// low draws it as it always has.
TEST_F(RendererTest, ViewWithoutTheTorchSeesTheDarkRoomBrighterFromMediumUp) {
    struct Case {
        RenderQuality quality;
        float least, most;  // the hiding view's luminance over the torch holder's
    };
    for (const Case& c : {Case{RenderQuality::Low, 0.99f, 1.01f}, Case{RenderQuality::Medium, 1.3f, 3.0f},
                          Case{RenderQuality::High, 1.3f, 3.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.quality));
        renderer->setQuality(c.quality);
        GameObject* hideView = nullptr;
        loadScene([&](Scene& s) {
            s.system<RenderSettings>().ambientColor = {0.12f, 0.12f, 0.12f, 1};
            Camera& main = AddCamera(s, "main", "MainCamera", {0, 0, 0, 1});
            auto& torch = main.gameObject().addComponent<Light>();
            torch.kind = LightType::Spot;
            torch.intensity = 0.0f;  // held, but lighting nothing: the ambient alone shows
            Camera& hide = AddCamera(s, "hide", "Untagged", {0, 0, 0, 1});
            hide.depth = 1.0f;
            hideView = &hide.gameObject();
            hideView->setActive(false);
            AddBox(s, {0, 0, -0.5f}, {40, 40, 1}, {1, 1, 1, 1}, true);
        });
        const float held = Patch(drawFrame(), kWidth / 2, kHeight / 2, 4).luminance();
        hideView->setActive(true);
        const float hidden = Patch(drawFrame(), kWidth / 2, kHeight / 2, 4).luminance();
        ASSERT_GT(held, 3.0f);
        EXPECT_GE(hidden / held, c.least);
        EXPECT_LE(hidden / held, c.most);
    }
}

TEST_F(RendererTest, PointLightFadesToNothingAtItsRange) {
    loadScene([&](Scene& s) {
        s.system<RenderSettings>().ambientColor = {0, 0, 0, 1};
        AddCamera(s, "main", "MainCamera", {0, 0, 0, 1});
        GameObject& lamp = s.createObject("lamp");
        lamp.transform().setPosition({0, 0, 1});
        auto& light = lamp.addComponent<Light>();
        light.range = 2.0f;
        AddBox(s, {0, 0, -0.5f}, {40, 40, 1}, {1, 1, 1, 1}, true);
    });
    const PixelImage& image = drawFrame();
    EXPECT_GT(Patch(image, kWidth / 2, kHeight / 2, 3).luminance(), 100.0f);
    // A screen corner sees the wall more than 2 units from the lamp.
    EXPECT_LT(Patch(image, 5, 5, 3).luminance(), 1.0f);
}

// From medium up a lamp whose reach comes nowhere into the view is left out (every pixel pays
// for each lamp); one that reaches what is seen, even from behind the eye, stays.
TEST_F(RendererTest, LampsThatReachNothingInViewAreLeftOutWithoutChangingAPixel) {
    struct Case {
        float behind, range;  // the lamp's distance behind the eye, its reach
        int lamps;            // lamps lighting the frame with culling on
    };
    renderer->setQuality(RenderQuality::Medium);
    for (const Case& c : {Case{3.0f, 2.0f, 1}, Case{1.0f, 8.0f, 2}}) {
        SCOPED_TRACE(c.range);
        loadScene([&](Scene& s) {
            s.system<RenderSettings>().ambientColor = {0, 0, 0, 1};
            AddCamera(s, "main", "MainCamera", {0, 0, 0, 1});
            for (const Vector3 at : {Vector3(0, 0, 1), Vector3(0, 0, 5 + c.behind)}) {
                GameObject& lamp = s.createObject("lamp");
                lamp.transform().setPosition(at);
                auto& light = lamp.addComponent<Light>();
                light.range = at.z > 5.0f ? c.range : 3.0f;
            }
            AddBox(s, {0, 0, -0.5f}, {40, 40, 1}, {1, 1, 1, 1}, true);
        });
        const PixelImage culled = drawFrame();
        EXPECT_EQ(renderer->stats().pointLights, c.lamps);
        renderer->setCulling(false);
        const PixelImage all = drawFrame();
        renderer->setCulling(true);
        EXPECT_EQ(renderer->stats().pointLights, 2);
        EXPECT_EQ(DifferentPixels(culled, all, 12), 0) << "only the film grain may differ";
    }
}

// From medium up static geometry is merged by chunk, and each chunk lit by the lamps that reach
// it alone: a floor with a short-reaching lamp at each end draws as it does with every lamp
// in every draw.
TEST_F(RendererTest, EachChunkIsLitByTheLampsThatReachItWithoutChangingAPixel) {
    renderer->setQuality(RenderQuality::Medium);
    loadScene([&](Scene& s) {
        s.system<RenderSettings>().ambientColor = {0.05f, 0.05f, 0.05f, 1};
        AddCamera(s, "main", "MainCamera", {0, 0, 0, 1});
        for (const float x : {-6.0f, 6.0f}) {
            GameObject& lamp = s.createObject("lamp");
            lamp.transform().setPosition({x, 0, -4});
            lamp.addComponent<Light>().range = 3.0f;
        }
        for (float x = -14.0f; x <= 14.0f; x += 4.0f) AddBox(s, {x, -1.5f, -4}, {4, 0.2f, 8}, {1, 1, 1, 1}, true);
    });
    const PixelImage perChunk = drawFrame();
    const RenderStats chunked = renderer->stats();
    EXPECT_GT(chunked.staticBatches, 1) << "one merge of the look a chunk";
    EXPECT_EQ(chunked.pointLights, 2);
    EXPECT_LT(chunked.lampDraws, chunked.drawCalls) << "no draw is reached by both lamps";
    // The floor under the west lamp and midway, 9 units ahead and 1.4 below the eye.
    EXPECT_GT(Patch(perChunk, 112, 228, 3).luminance(), Patch(perChunk, kWidth / 2, 228, 3).luminance() + 20.0f)
        << "the west lamp lights the floor under it, neither the middle";
    renderer->setCulling(false);
    const PixelImage everyLamp = drawFrame();
    renderer->setCulling(true);
    EXPECT_EQ(renderer->stats().lampDraws, 2 * renderer->stats().drawCalls);
    EXPECT_EQ(DifferentPixels(perChunk, everyLamp, 12), 0) << "only the film grain may differ";
}

// The torch's shadow map is drawn again only when the torch or something in its cone moved:
// a caster taken away leaves no shadow behind.
TEST_F(RendererTest, ShadowMapIsKeptUntilTheTorchOrACasterMoves) {
    renderer->setQuality(RenderQuality::High);
    MeshRenderer* caster = nullptr;
    loadScene([&](Scene& s) {
        s.system<RenderSettings>().ambientColor = {0, 0, 0, 1};
        Camera& camera = AddCamera(s, "main", "MainCamera", {0, 0, 0, 1});
        auto& spot = camera.gameObject().addComponent<Light>();
        spot.kind = LightType::Spot;
        spot.spotAngle = 50.0f;
        spot.range = 20.0f;
        AddBox(s, {0, 0, -0.5f}, {40, 40, 1}, {1, 1, 1, 1}, true);
        // Close to the wall, so that from the eye it hides only a little of its own shadow.
        caster = &AddBox(s, {0, 0, 0.8f}, {0.4f, 0.4f, 0.4f}, {1, 1, 1, 1}, false);
    });
    drawFrame();
    EXPECT_GT(renderer->stats().shadowDraws, 0);
    EXPECT_FALSE(renderer->stats().shadowMapKept);
    for (int i = 0; i < 40; ++i) drawFrame();  // the held torch settles on the view
    EXPECT_TRUE(renderer->stats().shadowMapKept);
    EXPECT_EQ(renderer->stats().shadowDraws, 0);
    caster->transform().setPosition({30, 0, 0.8f});
    const PixelImage& image = drawFrame();
    EXPECT_FALSE(renderer->stats().shadowMapKept);
    EXPECT_GT(Patch(image, kWidth / 2, kHeight / 2, 3).luminance(), 60.0f) << "the shadow went with its caster";
}

// High parts red from blue at light-to-dark edges towards the corners (colour fringes), and
// keeps them together in the middle of the screen.
TEST_F(RendererTest, HighPartsRedFromBlueAtTheCornersOnly) {
    renderer->setQuality(RenderQuality::High);
    loadScene([&](Scene& s) {
        AddCamera(s, "main", "MainCamera", {0, 0, 0, 1});
        // Upright white stripes a quarter unit wide, about 16 pixels here, with gaps as wide.
        for (int i = -12; i <= 12; ++i)
            AddBox(s, {static_cast<float>(i) * 0.5f, 0, 0}, {0.25f, 40, 0.02f}, {1, 1, 1, 1}, true, true);
    });
    const PixelImage& image = drawFrame();
    const auto parted = [&](int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const auto* p = &image.rgba[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
                n += std::abs(int(p[0]) - int(p[2])) > 40 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(parted(0, 0, 64, 48), 20) << "top left corner";
    EXPECT_GT(parted(kWidth - 64, kHeight - 48, 64, 48), 20) << "bottom right corner";
    EXPECT_EQ(parted(kWidth / 2 - 64, kHeight / 2 - 48, 128, 96), 0) << "the middle";
}

// The fringes' reads outward from the screen's last rows and columns land off the frame; they
// must come back from its edge, not as black (a red-less rim round an even picture).
TEST_F(RendererTest, HighFringesKeepTheScreensRimInColour) {
    renderer->setQuality(RenderQuality::High);
    loadScene([&](Scene& s) {
        AddCamera(s, "main", "MainCamera", {0, 0, 0, 1});
        AddBox(s, {0, 0, 0}, {40, 40, 0.02f}, {1, 1, 1, 1}, true, true);
    });
    const PixelImage& image = drawFrame();
    const auto at = [&](int x, int y) {
        return &image.rgba[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
    };
    int redless = 0, blueless = 0;
    const auto check = [&](int x, int y) {
        const auto* p = at(x, y);
        redless += p[0] * 2 < p[1] ? 1 : 0;
        blueless += p[2] * 2 < p[1] ? 1 : 0;
    };
    for (int x = 0; x < kWidth; ++x) {
        check(x, 0);
        check(x, kHeight - 1);
    }
    for (int y = 0; y < kHeight; ++y) {
        check(0, y);
        check(kWidth - 1, y);
    }
    EXPECT_GT(at(0, 0)[1], 40) << "the corner is lit at all";
    EXPECT_EQ(redless, 0);
    EXPECT_EQ(blueless, 0);
}

class OverlayRecorder : public SceneSystem {
public:
    explicit OverlayRecorder(Scene&) {}
    void drawOverlay(int width, int height) override {
        ++calls;
        lastWidth = width;
        lastHeight = height;
    }
    int calls = 0, lastWidth = 0, lastHeight = 0;
};

TEST_F(RendererTest, OverlaysOfBothScenesDrawAtTheDrawableSize) {
    loadScene([](Scene&) {});
    auto& active = scene().system<OverlayRecorder>();
    auto& persistent = engine->persistentScene().system<OverlayRecorder>();
    runFrames(2);
    EXPECT_EQ(active.calls, 2);
    EXPECT_EQ(persistent.calls, 2);
    EXPECT_EQ(active.lastWidth, window->drawableSize().x);
    EXPECT_EQ(active.lastHeight, window->drawableSize().y);
}

TEST_F(RendererTest, WindowSetsTheScreenSizeOfCameras) {
    loadScene([](Scene&) {});
    runFrames(1);
    EXPECT_EQ(Camera::screenSize(), Vector2(window->drawableSize()));
}

TEST_F(RendererTest, QuitEventEndsTheGame) {
    loadScene([](Scene&) {});
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    runFrames(1);
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(RendererTest, ListenersSeeEveryEventUntilRemoved) {
    loadScene([](Scene&) {});
    const Uint32 kind = SDL_RegisterEvents(1);
    int seen = 0;
    const int id = window->addEventListener([&](const SDL_Event& e) {
        if (e.type == kind) ++seen;
    });
    SDL_Event event{};
    event.type = kind;
    SDL_PushEvent(&event);
    SDL_PushEvent(&event);
    runFrames(1);
    EXPECT_EQ(seen, 2);
    window->removeEventListener(id);
    SDL_PushEvent(&event);
    runFrames(1);
    EXPECT_EQ(seen, 2);
}

TEST_F(RendererTest, LosingFocusStopsRealTimeUntilFocusReturns) {
    loadScene([](Scene&) {});
    runFrames(1);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    for (Uint8 lost : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        event.window.event = lost;
        window->dispatch(event);
        EXPECT_FALSE(window->focused());
        EXPECT_EQ(window->takeRealDelta(), 0.0f);
        event.window.event =
            lost == SDL_WINDOWEVENT_FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_RESTORED;
        window->dispatch(event);
        EXPECT_TRUE(window->focused());
        EXPECT_GT(window->takeRealDelta(), 0.0f);
    }
    SDL_Event background{};
    background.type = SDL_APP_DIDENTERBACKGROUND;
    window->dispatch(background);
    EXPECT_FALSE(window->focused());
}

TEST_F(RendererTest, GameTimeStandsStillWhileTheWindowIsInTheBackground) {
    loadScene([](Scene&) {});
    runFrames(1);
    SDL_Event background{};
    background.type = SDL_APP_DIDENTERBACKGROUND;
    window->dispatch(background);
    const double before = engine->time().time();
    for (int i = 0; i < 3; ++i) engine->runFrame(window->takeRealDelta());
    EXPECT_EQ(engine->time().time(), before);
    EXPECT_EQ(engine->time().timeScale(), 1.0f) << "the scene's time scale is left alone";
}

}  // namespace hh::test

namespace hh::test {

TEST_F(RendererTest, FrameRateCapSpacesFramesAtLeastItsIntervalApart) {
    loadScene([](Scene&) {});
    window->setFrameRateCap(20);
    window->takeRealDelta();
    for (int i = 0; i < 3; ++i) EXPECT_GE(window->takeRealDelta(), 0.049f);
}

TEST_F(RendererTest, F11SwitchesFullscreenBackAndForth) {
    loadScene([](Scene&) {});
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    window->dispatch(key);
    if (!window->fullscreen()) GTEST_SKIP() << "this display refuses fullscreen";
    key.key.repeat = 1;  // holding the key does not flicker
    window->dispatch(key);
    EXPECT_TRUE(window->fullscreen());
    key.key.repeat = 0;
    window->dispatch(key);
    EXPECT_FALSE(window->fullscreen());
}

}  // namespace hh::test

namespace hh::test {

TEST(AppScreenshot, ScreenshotOptionWritesTheLastFrameOfTheTestRoom) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    TempDir dir;
    const auto shot = dir.path() / "room.png";
    // The GL driver's own allocations would fail a sanitizer build's exit: the picture is
    // what this checks.
    const std::string command = std::string("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 '") +
                                HH_HUSHHOUSE_EXE +
                                "' --scene TestRoom --frames 5 --window-width 320 --window-height 240" +
                                " --window-vsync false --screenshot '" + shot.string() + "' --data-dir '" +
                                dir.path().string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto picture = LoadTexture(shot);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 320);
    EXPECT_EQ(picture->height, 240);
    PixelImage image{picture->width, picture->height, picture->pixels};
    EXPECT_GT(LuminanceStdDev(image), 25.0);
}

TEST(AppScreenshot, UnknownSceneIsRefusedBeforeAnyWindowOpens) {
    TempDir dir;
    const std::string command = std::string("'") + HH_HUSHHOUSE_EXE + "' --scene NoSuchRoom --frames 1 --data-dir '" +
                                dir.path().string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace hh::test

namespace hh::test {
namespace {

// A scene whose camera clears to a flat grey of `level` (0..255). (The interface drawn through
// the same curve is checked on the game's own options page, which needs a windowed engine.)
void BuildGreyScene(Scene& s, int level) {
    const float g = static_cast<float>(level) / 255.0f;
    AddCamera(s, "Camera", "MainCamera", {g, g, g, 1.0f});
}

struct GammaCase {
    float gamma;
    float expected;  // 255 * (64/255)^(1/gamma)
};

TEST_F(RendererTest, BrightnessBendsTheFrameThroughItsGammaCurve) {
    loadScene([](Scene& s) { BuildGreyScene(s, 64); });
    const GammaCase cases[] = {{1.0f, 64.0f}, {2.0f, 127.75f}, {0.5f, 16.06f}, {1.5f, 101.44f}};
    for (const GammaCase& c : cases) {
        renderer->setGamma(c.gamma);
        const Rgb grey = Patch(drawFrame(), kWidth / 2, kHeight / 2, 4);
        EXPECT_NEAR(grey.g, c.expected, 1.5f) << "gamma " << c.gamma;
    }
    renderer->setGamma(1.0f);
    EXPECT_NEAR(Patch(drawFrame(), kWidth / 2, kHeight / 2, 4).g, 64.0f, 0.5f) << "back to the picture as drawn";
}

TEST_F(RendererTest, GammaIsHeldToItsRange) {
    renderer->setGamma(5.0f);
    EXPECT_FLOAT_EQ(renderer->gamma(), Renderer::kMaxGamma);
    renderer->setGamma(0.1f);
    EXPECT_FLOAT_EQ(renderer->gamma(), Renderer::kMinGamma);
    renderer->setGamma(std::nanf(""));
    EXPECT_FLOAT_EQ(renderer->gamma(), 1.0f);
}

}  // namespace
}  // namespace hh::test
