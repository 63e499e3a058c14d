#pragma once
// Frame and physics-step clocks of the running game.
#include <cstdint>

namespace hh {

class Time {
public:
    // Physics step length (seconds).
    static constexpr float kFixedDeltaTime = 0.02f;
    // Longest frame that game time accepts; a stall longer than this is not caught up (seconds).
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    // Frame time in game seconds (scaled); inside a physics step, the step time.
    float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    // Game seconds since the application started; stands still while the time scale is 0.
    double time() const { return time_; }
    double realtimeSinceStartup() const { return realtime_; }
    // Frames run since the application started; counts whatever the time scale.
    std::int64_t frameCount() const { return frameCount_; }
    // The last frame's time was measured on a clock (a window's frames), not the fixed frame
    // time that headless and --fixed-frames runs advance by.
    bool measuredFrames() const { return measuredFrames_; }

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

    bool inFixedStep() const { return inFixedStep_; }

    // Driven by the engine's frame loop; a frame counts from its start.
    void beginFrame(float realDelta, bool measured = false);
    // Physics steps owed this frame, consumed one at a time.
    bool takeFixedStep();
    void setInFixedStep(bool on) { inFixedStep_ = on; }

private:
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double realtime_ = 0.0;
    double fixedTime_ = 0.0;
    std::int64_t frameCount_ = 0;
    float timeScale_ = 1.0f;
    bool inFixedStep_ = false;
    bool measuredFrames_ = false;
};

}  // namespace hh
