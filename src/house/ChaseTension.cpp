/*
 * Moves a tension level between 0 and 1 every frame, judging pursuit by the agent's speed setting,
 * and hands it to the render settings. A stun sets that speed to 0, so tension falls during it
 * too.
 */
#include "house/ChaseTension.h"

#include <algorithm>

#include "house/EnemyControl.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/nav/Navigation.h"
#include "platform/render/RenderSettings.h"

namespace hh {

HH_REGISTER_COMPONENT(ChaseTension, [](auto& t) {
    t.field("riseTime", &ChaseTension::riseTime);
    t.field("fallTime", &ChaseTension::fallTime);
})

void ChaseTension::start() {
    if (GameObject* enemy = scene().findWithTag("Enemy")) agent_ = enemy->getComponent<NavAgent>();
}

void ChaseTension::update() {
    if (!agent_) return;
    const float dt = engine().time().deltaTime();
    // The enemy runs only while it pursues.
    const bool chased = agent_->speed > (EnemyControl::kPatrolSpeed + EnemyControl::kPursuitSpeed) * 0.5f;
    // Linear in time: with the default times a 0.02 s frame adds 0.05 or takes away 0.008. The 1
    // ms minimum avoids dividing by zero.
    tension_ += chased ? dt / std::max(riseTime, 1e-3f) : -dt / std::max(fallTime, 1e-3f);
    tension_ = std::clamp(tension_, 0.0f, 1.0f);
    if (auto* look = scene().findSystem<RenderSettings>()) look->tension = tension_;
}

}  // namespace hh
