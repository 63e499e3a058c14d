#pragma once
// Swings a door about its hinge when its Animator's bool "OpenDoor" changes.
//
// The door object's own origin is the hinge: the builder places the leaf beside it. The object
// turns (eased) by `openAngle` degrees about the vertical in `swingTime` seconds each way; a
// kinematic collider on it turns with it. A swing reversed halfway goes back from where it is.
#include "platform/core/Math.h"
#include "platform/render/Animator.h"

namespace hh {

class DoorSwing : public AnimationDriver {
    HH_COMPONENT(DoorSwing)
public:
    // Scene-set.
    float openAngle = 90.0f;  // degrees from closed to open
    float swingSign = 1.0f;   // +1 opens turning right seen from above, -1 turning left
    float swingTime = 0.8f;   // seconds for a full swing either way

    void awake() override;
    void animate(float frameTime) override;

    // 0 closed … 1 open, eased.
    float openAmount() const;
    // Current yaw from the closed pose, degrees (signed like YawRotation).
    float angle() const { return swingSign * openAngle * openAmount(); }
    bool swinging() const { return progress_ != target_; }
    // Jumps to the pose the parameter asks for (a door that starts open).
    void snapToTarget();

private:
    void pose();
    Quaternion closedRotation_ = kIdentityRotation;
    float progress_ = 0.0f;  // linear 0..1
    float target_ = 0.0f;
};

}  // namespace hh
