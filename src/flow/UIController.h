#pragma once
// The level interface's switchboard on the object named "Canvas": the record of every window,
// button, sign, slider and label, and the handlers the interface buttons are bound to.
#include "game/Levels.h"
#include "game/PlayerState.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/ui/Ui.h"

namespace hh {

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

    // Game seconds of play until the first repeating advertisement offer, and between offers.
    static constexpr float kFirstOfferDelay = 120.0f;
    static constexpr float kOfferInterval = 300.0f;
    // Game seconds that the start notice stays.
    static constexpr float kStartNoticeLife = 6.0f;
    static constexpr int kLastLevel = ::hh::kLastLevel;

    // Creates the level's spawn object; then, when the level starts, finds the player, checks
    // the remote switch, schedules the repeating offer and hides every pop-up and action button.
    void awake() override;
    void start() override;

    // Window handlers: opening pauses the game (time scale 0), closing resumes it (1) and, for
    // the closers, offers an advertisement.
    void OpenOptionsWindow();
    void CloseOptionsWindow();
    void OpenHelpWindow();
    void CloseHelpWindow();
    void OpenCurrentTasksWindow();
    void CloseTasks();
    // Leaving the level: each sets the time scale back to 1 first.
    void ContinueGame();
    void RestartGame();
    void ExitToMenu();
    void RateAppLink();
    // Asks for a simple advertisement whatever the remote switch says.
    void ShowCommercial();
    // Offers an advertisement (nothing while the remote switch is off); the repeating call.
    void Show();

    PlayerState* playerComponent() const { return player.get(); }

private:
    void offerAdvertisement();
    void setTimeScale(float scale);

    Ref<PlayerState> player;
};

}  // namespace hh
