/*
 * Polls the animator's bool, moves a linear progress towards 0 or 1, and eases that into a yaw
 * added to the rotation the door had at awake.
 */
#include "house/DoorSwing.h"

#include <algorithm>

#include "platform/core/FieldTable.h"

namespace hh {

HH_REGISTER_COMPONENT(DoorSwing, [](auto& t) {
    t.field("openAngle", &DoorSwing::openAngle);
    t.field("swingSign", &DoorSwing::swingSign);
    t.field("swingTime", &DoorSwing::swingTime);
})

void DoorSwing::awake() {
    closedRotation_ = transform().localRotation();
    if (auto* a = animator()) a->declareBool("OpenDoor");
}

float DoorSwing::openAmount() const {
    const float s = std::clamp(progress_, 0.0f, 1.0f);
    // Progress 0.25 gives 0.0625 * 2.5 = 0.156, about 14 of 90 degrees.
    return s * s * (3.0f - 2.0f * s);  // eases out of and into rest
}

void DoorSwing::animate(float frameTime) {
    Animator* a = animator();
    if (!a) return;
    target_ = a->getBool("OpenDoor") ? 1.0f : 0.0f;
    if (progress_ == target_) return;
    const float rate = swingTime > 0.0f ? frameTime / swingTime : 1.0f;
    // Clamping to the target makes progress equal it exactly, so the test above can end the swing.
    progress_ = progress_ < target_ ? std::min(target_, progress_ + rate) : std::max(target_, progress_ - rate);
    pose();
}

void DoorSwing::snapToTarget() {
    if (Animator* a = animator()) target_ = a->getBool("OpenDoor") ? 1.0f : 0.0f;
    progress_ = target_;
    pose();
}

// Built from the closed rotation each time, so rounding errors do not add up over many swings.
void DoorSwing::pose() { transform().setLocalRotation(closedRotation_ * YawRotation(angle())); }

}  // namespace hh
