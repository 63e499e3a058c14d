/*
 * Turns a camera's settings and its object's transform into matrices, and converts points between
 * pixels and the world. pixelRect is the base of it: the aspect comes from the rectangle, the
 * projection from the aspect, and both conversions use all of these, so a change there shifts them
 * together. Results are worked out at each call, with nothing cached. The screen size is one value
 * shared by all cameras without a sized target.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/FieldTable.h"
#include "platform/core/Scene.h"
#include "platform/render/Texture.h"

namespace hh {
namespace {

Vector2 g_screenSize = Camera::kHeadlessScreenSize;

}  // namespace

HH_REGISTER_COMPONENT(Camera, [](auto& t) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("near", &Camera::nearClip);
    t.field("far", &Camera::farClip);
    t.field("orthographic", &Camera::orthographic);
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("depth", &Camera::depth);
    t.field("clearFlags", &Camera::clearFlags);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.field("targetTexture", &Camera::targetTexture);
    t.field("viewportPosition", &Camera::viewportPosition);
    t.field("viewportSize", &Camera::viewportSize);
    t.field("unlit", &Camera::unlit);
})

Camera* Camera::main(const Scene& scene) {
    for (auto* camera : scene.findComponents<Camera>())
        if (camera->isActiveAndEnabled() && camera->gameObject().compareTag("MainCamera")) return camera;
    return nullptr;
}

Vector2 Camera::screenSize() { return g_screenSize; }

void Camera::setScreenSize(Vector2 pixels) {
    // At least one pixel each way, so a window of no size can't lead to a division by zero in the
    // aspect.
    g_screenSize = Vector2(std::max(pixels.x, 1.0f), std::max(pixels.y, 1.0f));
}

Vector2 Camera::screenCentre() {
    // A 1367 x 769 screen gives (683, 384), whole pixels rather than halves.
    return Vector2(static_cast<float>(static_cast<int>(g_screenSize.x) / 2),
                   static_cast<float>(static_cast<int>(g_screenSize.y) / 2));
}

void Camera::resetScreenSize() { g_screenSize = kHeadlessScreenSize; }

Vector2 Camera::surfaceSize() const {
    // A target that has no size yet counts as none, and the screen's size is used.
    if (targetTexture && targetTexture->width > 0 && targetTexture->height > 0)
        return Vector2(static_cast<float>(targetTexture->width), static_cast<float>(targetTexture->height));
    return g_screenSize;
}

Vector4 Camera::pixelRect() const {
    const Vector2 surface = surfaceSize();
    const Vector2 origin = glm::clamp(viewportPosition, Vector2(0.0f), Vector2(1.0f)) * surface;
    // Position (0.5, 0) and size (0.5, 1) on 1920 x 1080 give the rectangle (960, 0, 960, 1080).
    // The floor of one pixel keeps aspect() and screenPointToRay from dividing by zero.
    const Vector2 size = glm::max(glm::clamp(viewportSize, Vector2(0.0f), Vector2(1.0f)) * surface, Vector2(1.0f));
    return Vector4(origin, size);
}

float Camera::aspect() const {
    const Vector4 rect = pixelRect();
    return rect.z / rect.w;
}

Matrix4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // The inverse of the object's placement: move back first, then turn back. The conjugate
    // inverts a unit quaternion, and the object's scale is left out.
    return glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(Matrix4(1.0f), -t.position());
}

Matrix4 Camera::projectionMatrix() const {
    // Near stays above 0 and far beyond near, whatever the scene sets; equal planes would make the
    // projection divide by zero.
    const float n = std::max(nearClip, 1e-4f);
    const float f = std::max(farClip, n + 1e-3f);
    if (orthographic) {
        const float h = orthographicSize;
        const float w = h * aspect();
        return glm::ortho(-w, w, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect(), n, f);
}

Ray Camera::screenPointToRay(Vector2 pixel) const {
    const Vector4 rect = pixelRect();
    // Pixels to -1..1 across the viewport: (960, 540) in a full 1920 x 1080 one gives (0, 0).
    const Vector2 ndc = (pixel - Vector2(rect.x, rect.y)) / Vector2(rect.z, rect.w) * 2.0f - 1.0f;
    const Matrix4 inverse = glm::inverse(projectionMatrix() * viewMatrix());
    Vector4 nearPoint = inverse * Vector4(ndc, -1.0f, 1.0f);
    Vector4 farPoint = inverse * Vector4(ndc, 1.0f, 1.0f);
    // Undoing a perspective projection leaves w other than 1, so divide before using the points.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.origin = Vector3(nearPoint);
    ray.direction = glm::normalize(Vector3(farPoint) - Vector3(nearPoint));
    return ray;
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const {
    const Vector4 rect = pixelRect();
    const Vector4 viewPoint = viewMatrix() * Vector4(world, 1.0f);
    Vector4 clip = projectionMatrix() * viewPoint;
    // A point in the camera's plane has no projection; keep the maths finite.
    if (std::abs(clip.w) < 1e-7f) clip.w = 1e-7f;
    // Behind a perspective camera w is negative and the pixel comes out mirrored; check that z is
    // positive before using x and y.
    const Vector2 ndc = Vector2(clip) / clip.w;
    const Vector2 pixel = Vector2(rect.x, rect.y) + (ndc * 0.5f + 0.5f) * Vector2(rect.z, rect.w);
    // View space looks along -z, so the sign is turned to make distances ahead positive.
    return Vector3(pixel, -viewPoint.z);
}

}  // namespace hh
