#pragma once
// The level interface's switchboard on the object named "Canvas": the record of every window,
// button, sign, slider and label, and the handlers the interface buttons are bound to.
#include "platform/Component.h"
#include "platform/Transform.h"
#include "platform/Ui.h"

namespace hh {

class FirstPersonController;

class UIController : public Component {
    HH_COMPONENT(UIController)
public:
    // The widget record, set by the scene. The player shows and hides most of these itself.
    Ref<Slider> sensitivitySlider;
    Ref<Slider> soundVolumeSlider;
    Ref<Slider> musicVolumeSlider;
    Ref<Slider> staminaSlider;
    Ref<GameObject> staminaPanel;
    Ref<Slider> throwPowerSlider;
    Ref<GameObject> spawnTemplate;
    Ref<Transform> spawnPoint;
    Ref<GameObject> optionsWindow;
    Ref<GameObject> tasksWindow;
    Ref<GameObject> helpWindow;
    Ref<GameObject> startNotice;
    Ref<GameObject> controlObjectA;
    Ref<GameObject> controlObjectB;
    Ref<GameObject> controlObjectC;
    Ref<GameObject> gameOverWindow;
    Ref<GameObject> winWindow;
    Ref<GameObject> itemSign;
    Ref<GameObject> eatButtonObject;
    Ref<GameObject> keySign;
    Ref<GameObject> lockButtonObject;
    Ref<GameObject> hideButtonObject;
    Ref<GameObject> unHideButtonObject;
    Ref<GameObject> doorButtonObject;
    Ref<Button> pickButton;
    Ref<Button> dropButton;
    Ref<GameObject> activateButtonObject;
    Ref<GameObject> disActivateButtonObject;
    Ref<GameObject> controlObjectD;
    Ref<GameObject> controlObjectE;
    Ref<GameObject> controlObjectF;
    Ref<GameObject> controlObjectG;
    Ref<Text> foodCountText;

private:
    Ref<FirstPersonController> player;
};

}  // namespace hh
