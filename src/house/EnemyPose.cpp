#include "house/EnemyPose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace hh {

HH_REGISTER_COMPONENT(EnemyPose, [](auto& t) {
    t.field("model", &EnemyPose::model);
    t.field("stepsPerMeter", &EnemyPose::stepsPerMeter);
    t.field("bobHeight", &EnemyPose::bobHeight);
    t.field("fullSpeed", &EnemyPose::fullSpeed);
    t.field("leanPerSpeed", &EnemyPose::leanPerSpeed);
    t.field("swayAngle", &EnemyPose::swayAngle);
    t.field("swayRate", &EnemyPose::swayRate);
    t.field("blendTime", &EnemyPose::blendTime);
})

void EnemyPose::awake() {
    if (!model)
        if (GameObject* child = gameObject().findChild("model")) model = &child->transform();
    if (model) {
        restPosition_ = model->localPosition();
        restRotation_ = model->localRotation();
    } else {
        LogWarningOnce("enemypose-model:" + gameObject().name(), "ANIMATOR: {}: EnemyPose has no child \"model\" to move",
                       gameObject().name());
    }
    if (auto* a = animator()) {
        a->declareFloat("WalkSpeed");
        a->declareBool("Dizzy");
    }
}

void EnemyPose::animate(float frameTime) {
    Animator* a = animator();
    if (!a || !model) return;
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    const float speed = std::max(0.0f, a->getFloat("WalkSpeed"));
    const bool dizzy = a->getBool("Dizzy");

    const float blend = blendTime > 0.0f ? frameTime / blendTime : 1.0f;
    dizzyWeight_ = std::clamp(dizzyWeight_ + (dizzy ? blend : -blend), 0.0f, 1.0f);
    dizzyTime_ = dizzyWeight_ > 0.0f ? dizzyTime_ + frameTime : 0.0f;
    // Two steps a cycle.
    walkPhase_ = std::fmod(walkPhase_ + speed * frameTime * stepsPerMeter * 0.5f, 1.0f);

    const float size = fullSpeed > 0.0f ? std::min(speed / fullSpeed, 1.5f) : 0.0f;
    const float walkRise = bobHeight * size * std::abs(std::sin(kTwoPi * walkPhase_));
    const float walkRoll = 3.0f * size * std::sin(kTwoPi * walkPhase_);
    const float walkLean = std::min(leanPerSpeed * speed, 15.0f);

    const float sway = kTwoPi * swayRate * dizzyTime_;
    const float dizzyRoll = swayAngle * std::sin(sway);
    const float dizzyYaw = 0.5f * swayAngle * std::sin(0.5f * sway + 1.0f);
    const float dizzyDroop = 12.0f, dizzySink = -0.12f;

    const float w = dizzyWeight_;
    model->setLocalPosition(restPosition_ + kWorldUp * ((1.0f - w) * walkRise + w * dizzySink));
    model->setLocalRotation(restRotation_ * YawRotation(w * dizzyYaw) *
                            PitchRotation((1.0f - w) * walkLean + w * dizzyDroop) *
                            AngleAxis((1.0f - w) * walkRoll + w * dizzyRoll, kWorldForward));
}

}  // namespace hh
