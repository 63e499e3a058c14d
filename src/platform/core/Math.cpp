/*
 * Builds and reads rotations with glm, in degrees outside and radians inside, and adds small
 * vector helpers. YawOf() and PitchOf() follow the sign flip of YawRotation() and PitchRotation(),
 * so a yaw of 90 faces +x and reads back as 90.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace hh {

Quaternion AngleAxis(float degrees, Vector3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quaternion YawRotation(float degrees) { return AngleAxis(-degrees, kWorldUp); }

Quaternion PitchRotation(float degrees) { return AngleAxis(-degrees, kWorldRight); }

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    if (glm::length(forward) < 1e-6f) return kIdentityRotation;
    forward = glm::normalize(forward);
    // An up hint parallel to forward gives a zero cross product and so no usable rotation. When
    // looking straight up or down, +z takes its place.
    if (std::abs(glm::dot(forward, glm::normalize(up))) > 0.9999f)
        up = std::abs(forward.y) > 0.5f ? Vector3(0, 0, 1) : kWorldUp;
    return glm::quatLookAtRH(forward, up);
}

float YawOf(const Quaternion& q) {
    Vector3 f = q * kWorldForward;
    return glm::degrees(std::atan2(f.x, -f.z));
}

float PitchOf(const Quaternion& q) {
    Vector3 f = q * kWorldForward;
    return glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
}

Vector3 MoveTowards(Vector3 from, Vector3 to, float maxDistance) {
    Vector3 d = to - from;
    float len = glm::length(d);
    if (len <= maxDistance || len == 0.0f) return to;
    return from + d / len * maxDistance;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float AngleBetween(Vector3 a, Vector3 b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos() gives NaN.
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

}  // namespace hh
