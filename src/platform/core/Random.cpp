#include "platform/core/Random.h"

namespace hh {

// Both mappings are our own rather than <random>'s distributions, whose algorithms differ between
// standard libraries: the same seed must give the same run on every build.

std::uint32_t Random::bits32() { return static_cast<std::uint32_t>(engine_() >> 32); }

float Random::range(float min, float max) {
    // 24 random bits mapped onto 0..2^24-1 inclusive: both ends are as likely as any value.
    constexpr std::uint32_t kSteps = (1u << 24) - 1;
    const std::uint32_t bits = static_cast<std::uint32_t>(engine_() >> 40);
    const float unit = static_cast<float>(bits) / static_cast<float>(kSteps);
    return min + (max - min) * unit;
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + below(span));
}

std::uint32_t Random::below(std::uint32_t span) {
    // Lemire's multiply-and-shift: the high word of bits * span is the draw; the few low words
    // under 2^32 mod span are drawn again so that every value is equally likely.
    std::uint64_t product = static_cast<std::uint64_t>(bits32()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(bits32()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

}  // namespace hh
