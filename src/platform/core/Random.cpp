#include "platform/core/Random.h"

namespace hh {

float Random::range(float min, float max) {
    // 24 random bits mapped onto 0..2^24-1 inclusive: both ends are as likely as any value.
    constexpr std::uint32_t kSteps = (1u << 24) - 1;
    const std::uint32_t bits = static_cast<std::uint32_t>(engine_() >> 40);
    const float unit = static_cast<float>(bits) / static_cast<float>(kSteps);
    return min + (max - min) * unit;
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> dist(min, max - 1);
    return dist(engine_);
}

}  // namespace hh
