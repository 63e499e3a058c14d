/*
 * Keeps two lists of keys: the sorted ones as given, and a copy with each unset tangent filled in.
 * Adding a key changes the first and rebuilds the whole second one, so sampling is a search plus
 * one cubic but adding many keys costs a rebuild each. Sampling reads the filled copy alone.
 */
#include "platform/render/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace hh {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) {
    for (const Keyframe& k : keys) addKey(k);
}

void AnimationCurve::addKey(Keyframe key) {
    auto it =
        std::lower_bound(given_.begin(), given_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
    // Times match only when exactly equal; keys at 1.0 and 1.001 both stay.
    if (it != given_.end() && it->time == key.time) *it = key;
    else given_.insert(it, key);
    smoothTangents();
}

void AnimationCurve::smoothTangents() {
    // Start again from the given keys: tangents filled in last time are no longer NaN and would
    // stay stale beside a new neighbour.
    keys_ = given_;
    const std::size_t n = keys_.size();
    auto slope = [&](std::size_t a, std::size_t b) {
        const float dt = given_[b].time - given_[a].time;
        return dt > 0.0f ? (given_[b].value - given_[a].value) / dt : 0.0f;
    };
    for (std::size_t i = 0; i < n; ++i) {
        float smooth = 0.0f;
        if (n > 1) {
            // For keys (0, 0), (1, 2), (3, 3) the slopes come out as 2, 1 and 0.5.
            if (i == 0) smooth = slope(0, 1);
            else if (i == n - 1) smooth = slope(n - 2, n - 1);
            else smooth = slope(i - 1, i + 1);
        }
        Keyframe& k = keys_[i];
        if (std::isnan(k.inTangent)) k.inTangent = smooth;
        if (std::isnan(k.outTangent)) k.outTangent = smooth;
    }
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (std::isnan(time) || time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The end checks leave time strictly between the first and last key, so next has a key before
    // it and dt is above 0.
    auto next =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are per second, hence the dt. Halfway, the weights are 0.5, 0.125, 0.5 and -0.125.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace hh
