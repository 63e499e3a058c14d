#pragma once
// Vector and rotation types of the whole game.
//
// The world is right-handed: +y is up, +x is right and a transform's forward is -z (as for an
// OpenGL camera). Yaw and pitch helpers take the player's point of view: positive yaw turns to
// the right, positive pitch tilts the view down.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace hh {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// Linear RGBA, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Vector3 kWorldUp{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 kWorldRight{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 kWorldForward{0.0f, 0.0f, -1.0f};
inline constexpr Quaternion kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Rotation of `degrees` about `axis` (right-handed: counter-clockwise looking down the axis).
Quaternion AngleAxis(float degrees, Vector3 axis);
// Turn about the vertical axis; positive turns right.
Quaternion YawRotation(float degrees);
// Tilt about the horizontal axis; positive looks down.
Quaternion PitchRotation(float degrees);
// Rotation whose forward (-z) points along `forward`, with `up` as the up hint.
Quaternion LookRotation(Vector3 forward, Vector3 up = kWorldUp);
// Yaw (positive right) and pitch (positive down) in degrees of a rotation's forward direction.
float YawOf(const Quaternion& q);
float PitchOf(const Quaternion& q);

Vector3 MoveTowards(Vector3 from, Vector3 to, float maxDistance);
float Clamp01(float v);
// Angle in degrees between two directions, 0..180.
float AngleBetween(Vector3 a, Vector3 b);

}  // namespace hh
