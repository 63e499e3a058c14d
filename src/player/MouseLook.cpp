/*
 * Adds each frame's look input to two stored target rotations, yaw for the body and pitch for the
 * camera, and writes them to the transforms. Attach must run before the first Turn, and again
 * after other code has turned the body or the camera: Turn builds on the stored targets and would
 * put the old direction back.
 */
#include "player/MouseLook.h"

#include <algorithm>
#include <cmath>

#include "game/Levels.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"

namespace hh {

namespace PlayerLook {
int& ControlType() { return RunState::contrType; }
}  // namespace PlayerLook

void MouseLook::Attach(const Transform& body, const Transform& camera) {
    m_CharacterTargetRot = body.localRotation();
    m_CameraTargetRot = camera.localRotation();
}

void MouseLook::Turn(Transform& body, Transform& camera, const Input& input, float frameTime) {
    float yaw = 0.0f;
    float pitch = 0.0f;
    if (PlayerLook::ControlType() == 0) {
        // Swipe: reference pixels moved this frame; 20 pixels count as one joystick unit.
        yaw = input.touchAxis("Horizontal1") * XSensitivity / 20.0f;
        pitch = input.touchAxis("Vertical1") * YSensitivity / 20.0f;
    } else {
        yaw = input.axis("Horizontal1") * XSensitivity;
        pitch = input.axis("Vertical1") * YSensitivity;
    }
    if (invertVertical) pitch = -pitch;

    // The look axes run +y up, so a positive vertical value tilts the view up (negative pitch).
    m_CharacterTargetRot = m_CharacterTargetRot * YawRotation(yaw);
    m_CameraTargetRot = m_CameraTargetRot * PitchRotation(-pitch);
    if (clampVerticalRotation) m_CameraTargetRot = ClampPitch(m_CameraTargetRot);

    if (smooth) {
        // With smoothTime 5 and a frame of 0.02 s, t is 0.1, a tenth of the remaining turn. The
        // clamp keeps a long frame from overshooting the target.
        const float t = std::clamp(smoothTime * frameTime, 0.0f, 1.0f);
        body.setLocalRotation(glm::slerp(body.localRotation(), glm::normalize(m_CharacterTargetRot), t));
        camera.setLocalRotation(glm::slerp(camera.localRotation(), glm::normalize(m_CameraTargetRot), t));
    } else {
        body.setLocalRotation(m_CharacterTargetRot);
        camera.setLocalRotation(m_CameraTargetRot);
    }
}

Quaternion MouseLook::ClampPitch(Quaternion q) const {
    // Near a half turn w is almost 0 and the divisions below would blow up.
    if (std::abs(q.w) < 1e-6f) return q;
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    // PitchRotation(d) has x / w = -tan(d / 2).
    float angle = -2.0f * glm::degrees(std::atan(q.x));
    angle = std::clamp(angle, MinimumX, MaximumX);
    // A pitch of 100 degrees is clamped to 90 and gives x = -tan(45 degrees) = -1 beside w = 1.
    q.x = -std::tan(glm::radians(angle) * 0.5f);
    return glm::normalize(q);
}

}  // namespace hh
