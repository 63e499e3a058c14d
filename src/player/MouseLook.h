#pragma once
// The player's look: turns the body left and right and tilts the camera up and down from the
// look axes, with the camera's pitch held between two limits.
#include "platform/core/Math.h"

namespace hh {

class Input;
class Transform;

namespace PlayerLook {
// The process-wide control type the look reads every frame: 0 swipe, 1 joystick. Writable so
// that the in-level control-type selector (and tests) can switch it.
int& ControlType();
}  // namespace PlayerLook

// A plain record owned by the player, not a component.
struct MouseLook {
    float XSensitivity = 25.0f;  // yaw factor
    float YSensitivity = 16.0f;  // pitch factor
    bool clampVerticalRotation = true;
    float MinimumX = -90.0f;  // highest upward pitch (degrees; positive pitch looks down)
    float MaximumX = 90.0f;   // lowest downward pitch (degrees)
    bool smooth = false;
    float smoothTime = 5.0f;  // easing rate (fraction per second)
    // Pushing the look up tilts the view down (a comfort option, off by default).
    bool invertVertical = false;

    Quaternion m_CharacterTargetRot = kIdentityRotation;
    Quaternion m_CameraTargetRot = kIdentityRotation;

    // Takes the targets from the body's and the camera's local rotations.
    void Attach(const Transform& body, const Transform& camera);
    // One frame of look from `input` over `frameTime` seconds.
    void Turn(Transform& body, Transform& camera, const Input& input, float frameTime);
    // Holds the pitch of a rotation about the horizontal axis within [MinimumX, MaximumX].
    Quaternion ClampPitch(Quaternion q) const;
};

}  // namespace hh
