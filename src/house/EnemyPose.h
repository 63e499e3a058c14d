#pragma once
// The enemy's body language from its Animator: a walk cycle that bobs and leans the child
// "model" in proportion to "WalkSpeed" (m/s), and a swaying, drooping stun pose while "Dizzy".
// Only the model moves; the enemy object (agent, colliders) is left alone.
#include "platform/render/Animator.h"
#include "platform/core/Math.h"

namespace hh {

class EnemyPose : public AnimationDriver {
    HH_COMPONENT(EnemyPose)
public:
    // Scene-set.
    Ref<Transform> model;         // the visible body; the child named "model" when not set
    float stepsPerMeter = 0.8f;   // footfalls per metre walked
    float bobHeight = 0.06f;      // metres of rise per step at full speed
    float fullSpeed = 5.0f;       // m/s at which the bob and sway reach their full size
    float leanPerSpeed = 2.0f;    // degrees of forward lean per m/s
    float swayAngle = 14.0f;      // degrees of the dizzy sway
    float swayRate = 0.6f;        // dizzy sways a second
    float blendTime = 0.25f;      // seconds to go into or out of the dizzy pose

    void awake() override;
    void animate(float frameTime) override;

    float walkPhase() const { return walkPhase_; }      // 0..1, one cycle = two steps
    float dizzyWeight() const { return dizzyWeight_; }  // 0 walking … 1 fully dizzy

private:
    Vector3 restPosition_{0.0f};
    Quaternion restRotation_ = kIdentityRotation;
    float walkPhase_ = 0.0f;
    float dizzyWeight_ = 0.0f;
    float dizzyTime_ = 0.0f;
};

}  // namespace hh
