// The two endings of a day: caught by the enemy, or the level's task done.
#include "flow/SoundContr.h"
#include "flow/UIController.h"
#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "player/EndingEffects.h"
#include "player/FirstPersonController.h"

namespace hh {

namespace {

constexpr float kGameOverDelay = 3.5f;   // seconds from the catch to the game-over window
constexpr float kWinDelay = 5.0f;        // seconds from the win to the win window
constexpr float kFinalWinDelay = 19.0f;  // the same on level 12, whose ending runs longer
constexpr int kLongEndingLevel = 12;
// The catch shakes a game controller hard (both motors, fractions of full strength).
constexpr float kCaughtRumbleLow = 1.0f, kCaughtRumbleHigh = 0.8f, kCaughtRumbleSeconds = 0.8f;

// The ending screens show the enemy or the house, not the day's notices: the start notice and
// the food count go, with the "FoodCounter" panel that frames the count and its label.
void HideDayNotices(UIController* ui) {
    if (!ui) return;
    SetShown(ui->startNotice, false);
    if (!ui->foodCountText) return;
    GameObject& count = ui->foodCountText->gameObject();
    Transform* panel = count.transform().parent();
    if (panel && panel->gameObject().name() == "FoodCounter") panel->gameObject().setActive(false);
    else count.setActive(false);
}

}  // namespace

void FirstPersonController::GameOver() { startRoutine(CaughtSequence()); }

Routine FirstPersonController::CaughtSequence() {
    m_IsCaught = true;
    if (UIController* ui = m_Interface.get()) {
        for (auto* control : {&ui->controlObjectD, &ui->controlObjectE, &ui->controlObjectF, &ui->controlObjectG,
                              &ui->controlObjectA, &ui->controlObjectB, &ui->controlObjectC})
            SetShown(*control, false);
        // Caught in a bed's volume: its offer goes with the rest of the controls.
        SetShown(ui->hideButtonObject, false);
        SetShown(ui->unHideButtonObject, false);
    }
    HideDayNotices(m_Interface.get());
    if (m_SoundController) m_SoundController->StopMusic();
    if (m_IsHolding) SetShown(m_HeldItem, false);
    if (m_Audio && m_CaughtSound) m_Audio->playOneShot(m_CaughtSound);
    if (auto* effects = gameObject().getComponent<EndingEffects>()) effects->PlayCatch();
    engine().service<Input>().rumble(kCaughtRumbleLow, kCaughtRumbleHigh, kCaughtRumbleSeconds);
    co_await Seconds(kGameOverDelay);
    if (UIController* ui = m_Interface.get()) SetShown(ui->gameOverWindow, true);
}

void FirstPersonController::WinGame() {
    // A day already lost stays lost: no record, no win window over the game-over window.
    if (m_IsCaught) return;
    m_HasWon = true;
    RecordCompletedLevel(engine().service<SettingsStore>(), m_LevelNumber);
    HideDayNotices(m_Interface.get());
    if (auto* effects = gameObject().getComponent<EndingEffects>()) effects->PlayWin();
    if (m_LevelNumber == kLongEndingLevel) startRoutine(FinalWinSequence());
    else startRoutine(WinSequence());
}

Routine FirstPersonController::WinSequence() {
    co_await Seconds(kWinDelay);
    if (UIController* ui = m_Interface.get()) SetShown(ui->winWindow, true);
}

Routine FirstPersonController::FinalWinSequence() {
    co_await Seconds(kFinalWinDelay);
    if (UIController* ui = m_Interface.get()) SetShown(ui->winWindow, true);
}

void FirstPersonController::CheckHome() {
    if ((m_LevelNumber == 6 || m_LevelNumber == 7 || m_LevelNumber == 8 || m_LevelNumber == 9 || m_LevelNumber == 14) &&
        m_HasLoot)
        WinGame();
    if (m_ObjectActivated && m_ObjectDisActivated && m_HasLoot) WinGame();
}

}  // namespace hh
