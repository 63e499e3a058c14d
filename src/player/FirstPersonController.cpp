#include "player/FirstPersonController.h"

#include "flow/UIController.h"
#include "platform/FieldTable.h"
#include "platform/Scene.h"

namespace hh {

HH_REGISTER_COMPONENT(FirstPersonController, [](auto& t) {
    t.field("m_IsHidden", &FirstPersonController::m_IsHidden);
    t.field("m_IsCaught", &FirstPersonController::m_IsCaught);
    t.field("m_HasWon", &FirstPersonController::m_HasWon);
    t.field("m_LevelNumber", &FirstPersonController::m_LevelNumber);
    t.field("m_FoodCount", &FirstPersonController::m_FoodCount);
    t.field("m_IsHolding", &FirstPersonController::m_IsHolding);
    t.field("m_HeldItem", &FirstPersonController::m_HeldItem);
    t.field("m_CaughtSound", &FirstPersonController::m_CaughtSound);
    t.handler("GameOver", &FirstPersonController::GameOver);
})

void FirstPersonController::start() {
    if (GameObject* canvas = scene().find("Canvas")) m_Interface = canvas->getComponent<UIController>();
    m_Audio = gameObject().getComponent<AudioSource>();
    m_IsCaught = false;
}

void FirstPersonController::GameOver() { startRoutine(CaughtSequence()); }

Routine FirstPersonController::CaughtSequence() {
    m_IsCaught = true;
    if (auto* ui = m_Interface.get()) {
        for (auto* control : {&ui->controlObjectD, &ui->controlObjectE, &ui->controlObjectF, &ui->controlObjectG,
                              &ui->controlObjectA, &ui->controlObjectB, &ui->controlObjectC})
            if (*control) (*control)->setActive(false);
    }
    if (m_IsHolding && m_HeldItem) m_HeldItem->setActive(false);
    if (m_Audio && m_CaughtSound) m_Audio->playOneShot(m_CaughtSound);
    co_await Seconds(3.5f);
    if (auto* ui = m_Interface.get(); ui && ui->gameOverWindow) ui->gameOverWindow->setActive(true);
}

}  // namespace hh
