#pragma once
// A light of the scene. Point lights shine all round up to their range; a spot light shines
// along its object's forward within a cone (the flashlight on the view camera).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hh {

enum class LightType { Point = 0, Spot = 1 };

class Light : public Component {
    HH_COMPONENT(Light)
public:
    LightType kind = LightType::Point;  // field "type"
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;      // no light beyond it (scene units)
    float spotAngle = 45.0f;  // full cone (degrees)
    // 0 steady .. 1 a failing bulb: how deep the light dips from noise (medium quality up).
    float flicker = 0.0f;
    // A spot held in the hand beside the eye (medium quality up) points at what lies this far
    // along the view, at once rather than a little late; 0 keeps it parallel to the view.
    // Close up, a parallel beam from the hand misses what the eye is looking at.
    float aimDistance = 0.0f;
};

}  // namespace hh
