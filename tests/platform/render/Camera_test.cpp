/*
 * Checks how a camera turns screen pixels into world rays and world points back into pixels, which
 * camera a scene treats as its main one, and that the camera's settings can be looked up by name.
 * The projection tests load an empty scene, place a camera in a known pose and compare its results
 * with values worked out by hand. Pixels count from the bottom left, an unrotated camera looks
 * along -z, and a projected point carries its depth in z. The screen size is static state that
 * outlives a single test, so the fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/TextureLoad.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Takes away the part of the offset that runs along the ray and measures what is left. This needs
// a unit-length direction, and it measures to the whole line, so a point behind the origin can
// also give zero.
float DistanceToRay(const Ray& ray, Vector3 p) {
    const Vector3 d = p - ray.origin;
    return glm::length(d - ray.direction * glm::dot(d, ray.direction));
}

}  // namespace

class CameraTest : public EngineFixture {
protected:
    CameraTest() { Camera::resetScreenSize(); }
    ~CameraTest() override { Camera::resetScreenSize(); }

    // Needs a loaded scene. Pitch is applied first and yaw second, so the yaw turns about the
    // world's up axis and the camera never rolls. A positive pitch looks down.
    Camera& addCamera(Vector3 position, float yaw, float pitch, const char* tag = "MainCamera") {
        GameObject& go = scene().createObject("cam");
        go.setTag(tag);
        go.transform().setPosition(position);
        go.transform().setRotation(YawRotation(yaw) * PitchRotation(pitch));
        return go.addComponent<Camera>();
    }
};

TEST_F(CameraTest, HeadlessScreenIsFullHd) { EXPECT_EQ(Camera::screenSize(), Vector2(1920.0f, 1080.0f)); }

TEST_F(CameraTest, ScreenCentreHalvesTheScreenInWholePixels) {
    EXPECT_EQ(Camera::screenCentre(), Vector2(960, 540));
    Camera::setScreenSize({1281, 721});
    // Odd sizes round down: 1281 / 2 = 640.5 gives 640, and 721 / 2 = 360.5 gives 360.
    EXPECT_EQ(Camera::screenCentre(), Vector2(640, 360));
}

TEST_F(CameraTest, ScreenCentreRayRunsAlongTheCameraForwardFromTheNearPlane) {
    loadScene([](Scene&) {});
    struct Case {
        Vector2 screen;
        float yaw, pitch, fov;
    };
    const Case cases[] = {
        {{1920, 1080}, 0, 0, 60},   {{1920, 1080}, 90, 0, 60},  {{1280, 720}, -35, 20, 75},
        {{800, 600}, 170, -45, 40}, {{2560, 1080}, 10, 80, 90}, {{1080, 1920}, 250, -10, 60},
    };
    for (const auto& c : cases) {
        Camera::setScreenSize(c.screen);
        // Cameras from earlier cases stay in the scene, so each case works through the reference
        // returned here and not through a lookup of the main camera.
        Camera& camera = addCamera({1, 2, 3}, c.yaw, c.pitch);
        camera.fieldOfView = c.fov;
        camera.nearClip = 0.3f;
        const Ray ray = camera.screenPointToRay(Camera::screenCentre());
        const Vector3 forward = camera.transform().forward();
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch << " screen " << c.screen.x);
        ExpectNear(ray.direction, forward);
        ExpectNear(ray.origin, Vector3(1, 2, 3) + forward * 0.3f, 1e-3f);
    }
}

TEST_F(CameraTest, PointOnTheTopEdgeOfTheViewProjectsToTheTopRowOfPixels) {
    loadScene([](Scene&) {});
    Camera& camera = addCamera({0, 0, 0}, 0, 0);
    camera.fieldOfView = 60.0f;
    // 10 units ahead, the view's half height is 10 tan 30°.
    const Vector3 top = camera.worldToScreenPoint({0, 10.0f * std::tan(glm::radians(30.0f)), -10});
    EXPECT_NEAR(top.x, 960.0f, 1e-2f);
    // The point is 10 tan 30° = 5.77 units up, which lands on y = 1080 and not 0, so screen y
    // grows upwards.
    EXPECT_NEAR(top.y, 1080.0f, 1e-2f);
    EXPECT_NEAR(top.z, 10.0f, 1e-4f);
    // Half the width of the screen is the aspect times the half height.
    const float halfWidth = 10.0f * std::tan(glm::radians(30.0f)) * 1920.0f / 1080.0f;
    const Vector3 left = camera.worldToScreenPoint({-halfWidth, 0, -10});
    EXPECT_NEAR(left.x, 0.0f, 1e-2f);
    EXPECT_NEAR(left.y, 540.0f, 1e-2f);
    EXPECT_LT(camera.worldToScreenPoint({0, 0, 5}).z, 0.0f) << "a point behind the camera has a negative depth";
}

TEST_F(CameraTest, ProjectedPointLiesOnTheRayBackThroughItsPixel) {
    loadScene([](Scene&) {});
    Camera& camera = addCamera({2, 1.6f, -1}, 30, 15);
    const Vector3 points[] = {{0, 0, -8}, {5, 3, -4}, {-3, 1, -12}, {2.5f, 1.0f, -20}};
    for (const Vector3& p : points) {
        const Vector3 screen = camera.worldToScreenPoint(p);
        // Only a point in front of the camera has a pixel whose ray leads back to it, so a depth
        // of zero or less stops the test here.
        ASSERT_GT(screen.z, 0.0f);
        const Ray ray = camera.screenPointToRay(Vector2(screen));
        EXPECT_LT(DistanceToRay(ray, p), 1e-3f) << "point " << p.x << "," << p.y << "," << p.z;
        // The depth is the distance along the camera's forward.
        EXPECT_NEAR(screen.z, glm::dot(p - camera.transform().position(), camera.transform().forward()), 1e-3f);
    }
}

TEST_F(CameraTest, OrthographicRaysAreParallelToTheForwardAndSpreadOverTheViewSize) {
    loadScene([](Scene&) {});
    // A map camera: high above, looking straight down.
    Camera& camera = addCamera({4, 110, -6}, 0, 90, "Untagged");
    camera.orthographic = true;
    camera.orthographicSize = 20.0f;
    const Vector3 forward = camera.transform().forward();
    ExpectNear(forward, {0, -1, 0});
    // Without perspective the pixel moves only the ray's origin, so corners and centre must share
    // one direction.
    for (Vector2 pixel : {Vector2(0, 0), Vector2(960, 540), Vector2(1919, 3), Vector2(100, 1000)})
        ExpectNear(camera.screenPointToRay(pixel).direction, forward);
    // The top-centre pixel is orthographicSize from the centre along the camera's up (-z here).
    const Ray centre = camera.screenPointToRay({960, 540});
    const Ray top = camera.screenPointToRay({960, 1080});
    // Going from y = 540 to y = 1080 covers half the view height, so orthographicSize is a half
    // height: 540 pixels span 20 units.
    ExpectNear(top.origin - centre.origin, camera.transform().up() * 20.0f, 1e-3f);
    ExpectNear(centre.origin, Vector3(4, 110, -6) + forward * camera.nearClip, 1e-3f);
}

TEST_F(CameraTest, CameraDrawingIntoATextureAimsOverThatTexture) {
    loadScene([](Scene&) {});
    Camera& camera = addCamera({0, 0, 0}, 0, 0, "Untagged");
    camera.targetTexture = MakeRenderTexture(256, 256);
    EXPECT_EQ(camera.surfaceSize(), Vector2(256, 256));
    EXPECT_FLOAT_EQ(camera.aspect(), 1.0f);
    // Pixel (128, 128) is the middle of the 256 x 256 texture. Measured against the 1920 x 1080
    // screen it would lie near the bottom left corner and the ray would point well off the
    // forward.
    ExpectNear(camera.screenPointToRay({128, 128}).direction, camera.transform().forward());
}

TEST_F(CameraTest, ViewportLimitsTheCameraToPartOfTheScreen) {
    loadScene([](Scene&) {});
    Camera& camera = addCamera({0, 0, 0}, 0, 0);
    camera.viewportPosition = {0.5f, 0.0f};
    camera.viewportSize = {0.5f, 0.5f};
    // The rectangle is x, y, width, height in pixels: 0.5 x 1920 = 960 and 0.5 x 1080 = 540. Its
    // middle is therefore (960 + 480, 0 + 270) = (1440, 270).
    EXPECT_EQ(camera.pixelRect(), Vector4(960, 0, 960, 540));
    // The middle of the bottom-right quarter looks straight ahead.
    ExpectNear(camera.screenPointToRay({1440, 270}).direction, camera.transform().forward());
}

TEST_F(CameraTest, MainIsTheFirstLiveCameraTaggedMainCamera) {
    Camera* expected = nullptr;
    // Each camera created before the live one fails for a different single reason: no tag, an
    // inactive object, or a disabled component. The later one qualifies too, so creation order has
    // to decide between the last two.
    loadScene([&](Scene& s) {
        s.createObject("untagged").addComponent<Camera>();
        GameObject& hidden = s.createObject("hidden");
        hidden.setTag("MainCamera");
        hidden.addComponent<Camera>();
        hidden.setActive(false);
        GameObject& disabled = s.createObject("disabled");
        disabled.setTag("MainCamera");
        disabled.addComponent<Camera>().setEnabled(false);
        GameObject& live = s.createObject("live");
        live.setTag("MainCamera");
        expected = &live.addComponent<Camera>();
        GameObject& later = s.createObject("later");
        later.setTag("MainCamera");
        later.addComponent<Camera>();
    });
    EXPECT_EQ(Camera::main(scene()), expected);
    // With the first match switched off, the next call must move on to the later camera, so an
    // earlier answer may not be kept.
    expected->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(scene()), scene().find("later")->getComponent<Camera>());
}

TEST_F(CameraTest, SceneWithoutATaggedCameraHasNoMainCamera) {
    loadScene([](Scene& s) { s.createObject("cam").addComponent<Camera>(); });
    EXPECT_EQ(Camera::main(scene()), nullptr);
}

TEST_F(CameraTest, FieldsReachEveryCameraSetting) {
    const ComponentType& type = Camera::staticType();
    for (const char* name : {"fieldOfView", "near", "far", "orthographic", "orthographicSize", "depth", "clearFlags",
                             "backgroundColor", "targetTexture", "viewportPosition", "viewportSize"})
        EXPECT_NE(type.field(name), nullptr) << name;
}

}  // namespace hh::test
