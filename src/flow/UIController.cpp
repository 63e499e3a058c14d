/*
 * Runs the level's interface: awake spawns the scene's template, start finds the player and hides
 * the popups, and the handlers open and close windows or leave the level. Opening a window sets
 * the engine's time scale to 0, and closing one sets it back to 1 and offers an advertisement. The
 * handlers that leave the level also restore the scale before loading a scene. Other components,
 * such as FocusPause and KeyboardButtons, read the window references held here to tell whether one
 * is open.
 */
#include "flow/UIController.h"

#include <string>

#include "flow/ADSControl.h"
#include "game/Levels.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Scene.h"
#include "platform/web/ExternalLink.h"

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
    t.handler("OpenOptionsWindow", &UIController::OpenOptionsWindow);
    t.handler("CloseOptionsWindow", &UIController::CloseOptionsWindow);
    t.handler("OpenHelpWindow", &UIController::OpenHelpWindow);
    t.handler("CloseHelpWindow", &UIController::CloseHelpWindow);
    t.handler("OpenCurrentTasksWindow", &UIController::OpenCurrentTasksWindow);
    t.handler("CloseTasks", &UIController::CloseTasks);
    t.handler("ContinueGame", &UIController::ContinueGame);
    t.handler("RestartGame", &UIController::RestartGame);
    t.handler("ExitToMenu", &UIController::ExitToMenu);
    t.handler("RateAppLink", &UIController::RateAppLink);
    t.handler("ShowCommercial", &UIController::ShowCommercial);
    // start() schedules this handler by name through invokeRepeating, so the two strings must
    // match.
    t.handler("Show", &UIController::Show);
})

namespace {

// The player stores and applies the three options sliders.
void UpdateSensitOptions(const Ref<PlayerState>& player) {
    // The player is looked up in start() and may be missing; the options window then still opens
    // and closes.
    if (player) player->UpdateSensitOptions();
}

}  // namespace

// Needs both the template and the spawn point; with either missing nothing is spawned.
void UIController::awake() {
    // Made before any component of the level starts, so the copy's components can be found.
    if (spawnTemplate && spawnPoint)
        scene()
            .instantiate(*spawnTemplate)
            .transform()
            .setPositionAndRotation(spawnPoint->position(), spawnPoint->rotation());
}

void UIController::start() {
    if (GameObject* tagged = scene().findWithTag("Player")) player = tagged->getComponent<PlayerState>();
    // Runs beside the level rather than holding it up. The switch is read anew at each offer, so a
    // change made after start still counts.
    startRoutine(ADSControl::CheckRemotePage(engine()));
    invokeRepeating("Show", kFirstOfferDelay, kOfferInterval);

    // Hides these whatever state the scene was saved in, so the level begins with no window shown
    // that would block the keyboard.
    for (const Ref<GameObject>* popup :
         {&optionsWindow, &tasksWindow, &helpWindow, &unHideButtonObject, &hideButtonObject, &eatButtonObject,
          &gameOverWindow, &winWindow, &doorButtonObject, &itemSign, &keySign, &lockButtonObject})
        SetShown(*popup, false);
    if (pickButton) pickButton->gameObject().setActive(false);
    SetShown(activateButtonObject, false);
    SetShown(disActivateButtonObject, false);

    // Writes the starting count; needs the player found above.
    if (foodCountText && player) foodCountText->text = std::to_string(player->m_FoodCount);
    if (startNotice) Destroy(*startNotice, kStartNoticeLife);
}

void UIController::setTimeScale(float scale) { engine().time().setTimeScale(scale); }

// The common gate for the timer and the window handlers. ShowCommercial does not test the switch
// itself, so new automatic offers belong here.
void UIController::offerAdvertisement() {
    if (ADSControl::adsSwitchedOff) return;
    ShowCommercial();
}

// Also called by FocusPause when the window loses focus, so it has to work without a button press
// behind it.
void UIController::OpenOptionsWindow() {
    SetShown(optionsWindow, true);
    UpdateSensitOptions(player);
    setTimeScale(0.0f);
}

// Sets the scale to 1 instead of restoring an earlier value, so windows are not meant to be
// stacked: closing one resumes the game even if another is still shown. FocusPause and the Tab key
// check for open windows before opening theirs.
void UIController::CloseOptionsWindow() {
    SetShown(optionsWindow, false);
    UpdateSensitOptions(player);
    setTimeScale(1.0f);
    offerAdvertisement();
}

void UIController::OpenHelpWindow() {
    SetShown(helpWindow, true);
    setTimeScale(0.0f);
}

void UIController::CloseHelpWindow() {
    SetShown(helpWindow, false);
    setTimeScale(1.0f);
    offerAdvertisement();
}

void UIController::OpenCurrentTasksWindow() {
    SetShown(tasksWindow, true);
    setTimeScale(0.0f);
}

void UIController::CloseTasks() {
    SetShown(tasksWindow, false);
    setTimeScale(1.0f);
    offerAdvertisement();
}

// After level 3, say, selectedLevel becomes 4 and the "Loading" scene's LoadGame then loads the
// scene named "4"; after kLastLevel the menu opens instead. Without a player the level number is
// unknown and no scene is loaded.
void UIController::ContinueGame() {
    // LoadGame waits in game seconds, so a scale still at 0 would stall its progress bar.
    setTimeScale(1.0f);
    ADSControl::ShowRewardedVideo(engine());
    if (!player) return;
    if (player->m_LevelNumber == kLastLevel) {
        engine().loadScene("MainMenu");
        return;
    }
    // Set before the load, because LoadGame takes the level to open from here.
    RunState::selectedLevel = player->m_LevelNumber + 1;
    engine().loadScene("Loading");
}

// Reloads the current scene and leaves selectedLevel as it is, so the loading screen is not
// involved.
void UIController::RestartGame() {
    setTimeScale(1.0f);
    offerAdvertisement();
    // A scene outside the build list (a tool's or a test's) is reloaded by its name.
    if (scene().buildIndex() >= 0) engine().loadScene(scene().buildIndex());
    else engine().loadScene(scene().name());
}

void UIController::ExitToMenu() {
    setTimeScale(1.0f);
    offerAdvertisement();
    engine().loadScene("MainMenu");
}

void UIController::RateAppLink() { OpenExternalLink(engine().options().config.gamePage); }

void UIController::ShowCommercial() { ADSControl::ShowSimpleAd(engine()); }

// The timer's target: it goes through the switch, unlike the ShowCommercial handler.
void UIController::Show() { offerAdvertisement(); }

}  // namespace hh
