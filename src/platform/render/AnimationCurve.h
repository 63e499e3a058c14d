#pragma once
// A curve through keys, evaluated by time with cubic Hermite segments.
//
// Keys whose tangents are not given get smooth ones: interior keys the slope between their two
// neighbours (Catmull-Rom style), end keys the slope towards their one neighbour. Outside the
// first and last key the curve holds the end values.
#include <initializer_list>
#include <limits>
#include <vector>

#include "platform/core/Asset.h"

namespace hh {

struct Keyframe {
    static constexpr float kAuto = std::numeric_limits<float>::quiet_NaN();
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = kAuto;   // slope (value per second) arriving at the key
    float outTangent = kAuto;  // slope leaving the key
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(const std::vector<Keyframe>& keys);

    // Keeps keys sorted by time; a key at the time of an existing one replaces it.
    void addKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

    float evaluate(float time) const;
    float operator()(float time) const { return evaluate(time); }
    float firstKeyTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float lastKeyTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

private:
    void smoothTangents();
    std::vector<Keyframe> given_;  // keys as given, with their unset tangents
    std::vector<Keyframe> keys_;   // with every tangent filled in
};

// A curve that scenes can hand to a component through a field.
class CurveAsset : public Asset {
public:
    AnimationCurve curve;
};

}  // namespace hh
