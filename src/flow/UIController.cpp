#include "flow/UIController.h"

#include "platform/FieldTable.h"
#include "player/FirstPersonController.h"

namespace hh {

HH_REGISTER_COMPONENT(UIController, [](auto& t) {
    t.field("sensitivitySlider", &UIController::sensitivitySlider);
    t.field("soundVolumeSlider", &UIController::soundVolumeSlider);
    t.field("musicVolumeSlider", &UIController::musicVolumeSlider);
    t.field("staminaSlider", &UIController::staminaSlider);
    t.field("staminaPanel", &UIController::staminaPanel);
    t.field("throwPowerSlider", &UIController::throwPowerSlider);
    t.field("spawnTemplate", &UIController::spawnTemplate);
    t.field("spawnPoint", &UIController::spawnPoint);
    t.field("optionsWindow", &UIController::optionsWindow);
    t.field("tasksWindow", &UIController::tasksWindow);
    t.field("helpWindow", &UIController::helpWindow);
    t.field("startNotice", &UIController::startNotice);
    t.field("controlObjectA", &UIController::controlObjectA);
    t.field("controlObjectB", &UIController::controlObjectB);
    t.field("controlObjectC", &UIController::controlObjectC);
    t.field("gameOverWindow", &UIController::gameOverWindow);
    t.field("winWindow", &UIController::winWindow);
    t.field("itemSign", &UIController::itemSign);
    t.field("eatButtonObject", &UIController::eatButtonObject);
    t.field("keySign", &UIController::keySign);
    t.field("lockButtonObject", &UIController::lockButtonObject);
    t.field("hideButtonObject", &UIController::hideButtonObject);
    t.field("unHideButtonObject", &UIController::unHideButtonObject);
    t.field("doorButtonObject", &UIController::doorButtonObject);
    t.field("pickButton", &UIController::pickButton);
    t.field("dropButton", &UIController::dropButton);
    t.field("activateButtonObject", &UIController::activateButtonObject);
    t.field("disActivateButtonObject", &UIController::disActivateButtonObject);
    t.field("controlObjectD", &UIController::controlObjectD);
    t.field("controlObjectE", &UIController::controlObjectE);
    t.field("controlObjectF", &UIController::controlObjectF);
    t.field("controlObjectG", &UIController::controlObjectG);
    t.field("foodCountText", &UIController::foodCountText);
})

}  // namespace hh
