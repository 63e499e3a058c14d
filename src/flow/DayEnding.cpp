/*
 * Looks up the player's state once at the start, then checks it every frame and reveals the final
 * object once after an uncaught win.
 */
#include "flow/DayEnding.h"

#include "platform/core/FieldTable.h"
#include "platform/core/Scene.h"

namespace hh {

HH_REGISTER_COMPONENT(DayEnding, [](auto& t) { t.field("finalObject", &DayEnding::finalObject); })

void DayEnding::start() {
    if (GameObject* p = scene().findWithTag("Player")) player = p->getComponent<PlayerState>();
}

void DayEnding::update() {
    if (shown || !player || !player->m_HasWon || player->m_IsCaught) return;
    shown = true;
    SetShown(finalObject, true);
}

}  // namespace hh
