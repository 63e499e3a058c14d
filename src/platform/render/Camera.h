#pragma once
// A view into the scene: perspective or orthographic, drawn to the window or into a texture.
//
// Screen points are in pixels from the bottom-left corner of the screen, y up (the way the GL
// viewport counts). The screen is the window's drawable area while a window is open, else a
// 1920x1080 stand-in, so that headless runs aim exactly as windowed ones would.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"

namespace hh {

class Scene;
class Texture;

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, -1.0f};  // unit length
    Vector3 pointAt(float distance) const { return origin + direction * distance; }
};

enum class CameraClear {
    Color = 0,      // clear colour and depth before drawing
    DepthOnly = 1,  // keep what cameras below drew, clear depth (a view drawn over another)
};

class Camera : public Component {
    HH_COMPONENT(Camera)
public:
    // Scene-set.
    float fieldOfView = 60.0f;  // vertical (degrees)
    float nearClip = 0.1f;      // (scene units)
    float farClip = 200.0f;     // (scene units)
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height (scene units)
    float depth = 0.0f;             // draw order: higher draws over lower
    CameraClear clearFlags = CameraClear::Color;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    // When set, the camera draws into this picture instead of the window.
    std::shared_ptr<Texture> targetTexture;
    // Part of the screen (or target) drawn into, as fractions: origin bottom-left.
    Vector2 viewportPosition{0.0f, 0.0f};
    Vector2 viewportSize{1.0f, 1.0f};
    // The map's view. From the medium quality up it draws only the renderers marked `mapOnly`,
    // each in its own colour, unlit and unfogged; the plain look draws everything, lit.
    bool unlit = false;
    // Layers of the objects this camera draws (the map's markers are for the map's camera only).
    // Still geometry is merged across layers and drawn by every camera: keep what a mask leaves
    // out off the static batches.
    LayerMask cullingMask = Layers::kAll;

    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer & 1u) != 0; }

    // The first live camera on an object tagged "MainCamera"; null when there is none.
    static Camera* main(const Scene& scene);

    // Size of the screen that cameras without a target draw on (pixels).
    static Vector2 screenSize();
    static void setScreenSize(Vector2 pixels);
    static void resetScreenSize();
    static constexpr Vector2 kHeadlessScreenSize{1920.0f, 1080.0f};
    // The screen's middle pixel with integer halving (the aim point): (960, 540) headless.
    static Vector2 screenCentre();

    // Pixels of the surface this camera draws on (its target texture, else the screen).
    Vector2 surfaceSize() const;
    // Its viewport on that surface, in pixels: x, y of the bottom-left corner, width, height.
    Vector4 pixelRect() const;
    float aspect() const;

    Matrix4 viewMatrix() const;
    Matrix4 projectionMatrix() const;

    // The ray from the camera through a screen point (see the top of this file for the units).
    // Perspective rays start on the near plane; orthographic ones are parallel to the forward.
    Ray screenPointToRay(Vector2 pixel) const;
    // x, y: pixels on the surface; z: distance in front of the camera (scene units, negative
    // behind it).
    Vector3 worldToScreenPoint(Vector3 world) const;
};

}  // namespace hh
