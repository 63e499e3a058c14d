#pragma once
// The run's one random generator; seeded from --seed so that a run can be repeated.
#include <cstdint>
#include <random>

namespace hh {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { seed_(seed); }
    void seed_(std::uint64_t seed) { engine_.seed(seed); }

    // Uniform float in [min, max]: both bounds can come out.
    float range(float min, float max);
    // Uniform integer in [min, max): the upper bound is excluded; min when max <= min.
    int range(int min, int max);
    // Uniform float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::uint32_t bits32();
    // Uniform integer in [0, span), span > 0.
    std::uint32_t below(std::uint32_t span);

    std::mt19937_64 engine_;
};

}  // namespace hh
