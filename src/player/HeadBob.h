#pragma once
// The player's camera motion helpers: a curve-driven head bob and the dip after a landing.
// Both are plain records owned by the player component.
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/render/AnimationCurve.h"

namespace hh {

class HeadBob {
public:
    // Scene-set.
    float horizontalRange = 0.33f;  // metres of side-to-side travel at the curve's peak
    float verticalRange = 0.33f;    // metres of up-and-down travel at the curve's peak
    // One full cycle (two steps) of the bob; its last key's time is the cycle length.
    AnimationCurve curve{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {1.5f, -1.0f}, {2.0f, 0.0f}};
    float verticalToHorizontalRatio = 1.0f;  // vertical cycles per horizontal cycle

    // Call once when the scene starts: `baseInterval` is the distance of one cycle unit (the
    // step interval), `restPosition` the camera's local position at rest.
    void setup(float baseInterval, Vector3 restPosition);

    // The camera's local position for this physics step at speed `speed` (m/s) over `stepTime`
    // seconds: (rest.x + curve(cycleX) × horizontalRange, rest.y + curve(cycleY) × verticalRange, 0).
    // Advances the cycles afterwards, wrapping them at the cycle length.
    Vector3 doHeadBob(float speed, float stepTime);

    float cycleX() const { return cycleX_; }
    float cycleY() const { return cycleY_; }
    float cycleLength() const { return cycleLength_; }

private:
    float wrap(float cycle) const;
    float baseInterval_ = 1.0f;
    Vector3 restPosition_{0.0f};
    float cycleLength_ = 2.0f;
    float cycleX_ = 0.0f;
    float cycleY_ = 0.0f;
};

class LandingDip {
public:
    // Scene-set.
    float duration = 0.2f;  // seconds down, and as many back up
    float amount = 0.1f;    // metres the camera sinks at the bottom

    // How far the camera is lowered now (metres, >= 0 for a positive amount).
    float offset() const { return offset_; }

    // The dip as a timed sequence that advances once per physics step; start it from the owning
    // component (startRoutine(m_JumpBob.dip())). Overlapping dips write the same offset.
    Routine dip();

private:
    float offset_ = 0.0f;
};

}  // namespace hh
