/*
 * Turns distance covered into a swaying camera position and plays the landing dip as two timed
 * ramps; setup() comes first, supplying the rest position and a divisor above zero.
 */
#include "player/HeadBob.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace hh {

void HeadBob::setup(float baseInterval, Vector3 restPosition) {
    // The negated test catches NaN as well as zero and negatives.
    if (!(baseInterval > 0.0f)) {
        LogWarning("HEADBOB: base interval must be positive (got {}); using 1", baseInterval);
        baseInterval = 1.0f;
    }
    baseInterval_ = baseInterval;
    restPosition_ = restPosition;
    cycleLength_ = curve.lastKeyTime();
    cycleX_ = 0.0f;
    cycleY_ = 0.0f;
}

float HeadBob::wrap(float cycle) const {
    if (!(cycleLength_ > 0.0f)) return 0.0f;
    while (cycle > cycleLength_) cycle -= cycleLength_;
    // Subtracting keeps the surplus: 2.03 becomes 0.03, so the bob does not jump.
    return cycle;
}

Vector3 HeadBob::doHeadBob(float speed, float stepTime) {
    const float x = restPosition_.x + curve.evaluate(cycleX_) * horizontalRange;
    const float y = restPosition_.y + curve.evaluate(cycleY_) * verticalRange;
    // At 8.4 m/s, 0.02 s and interval 4 this is 0.042, about 48 steps per cycle of 2.
    const float advance = speed * stepTime / baseInterval_;
    cycleX_ = wrap(cycleX_ + advance);
    cycleY_ = wrap(cycleY_ + advance * verticalToHorizontalRatio);
    return {x, y, 0.0f};
}

Routine LandingDip::dip() {
    const float step = Time::kFixedDeltaTime;
    float t = 0.0f;
    while (t < duration) {
        offset_ = amount * (t / duration);
        t += step;
        co_await NextPhysicsStep{};
    }
    t = 0.0f;
    while (t < duration) {
        offset_ = amount * (1.0f - t / duration);
        t += step;
        co_await NextPhysicsStep{};
    }
    offset_ = 0.0f;
}

}  // namespace hh
