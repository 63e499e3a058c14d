#include "platform/core/Time.h"

#include <algorithm>

namespace hh {

void Time::beginFrame(float realDelta, bool measured) {
    ++frameCount_;
    measuredFrames_ = measured;
    unscaledDeltaTime_ = std::clamp(realDelta, 0.0f, kMaximumDeltaTime);
    realtime_ += unscaledDeltaTime_;
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;
}

bool Time::takeFixedStep() {
    // Physics catches up with game time; a step is owed while it lags one full step behind.
    // The small epsilon keeps float drift from skipping a step that is exactly due.
    const double step = kFixedDeltaTime;
    if (timeScale_ <= 0.0f || fixedTime_ + step > time_ + 1e-7) return false;
    fixedTime_ += step;
    return true;
}

}  // namespace hh
