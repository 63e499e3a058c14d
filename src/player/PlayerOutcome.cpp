// The two endings of a day: caught by the enemy, or the level's task done.
#include "flow/UIController.h"
#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "player/FirstPersonController.h"

namespace hh {

namespace {

constexpr float kGameOverDelay = 3.5f;  // seconds from the catch to the game-over window
constexpr float kWinDelay = 5.0f;       // seconds from the win to the win window
constexpr float kFinalWinDelay = 19.0f;  // the same on level 12, whose ending runs longer
constexpr int kLongEndingLevel = 12;
// The catch shakes a game controller hard (both motors, fractions of full strength).
constexpr float kCaughtRumbleLow = 1.0f, kCaughtRumbleHigh = 0.8f, kCaughtRumbleSeconds = 0.8f;

}  // namespace

void FirstPersonController::GameOver() { startRoutine(CaughtSequence()); }

Routine FirstPersonController::CaughtSequence() {
    m_IsCaught = true;
    if (UIController* ui = m_Interface.get())
        for (auto* control : {&ui->controlObjectD, &ui->controlObjectE, &ui->controlObjectF, &ui->controlObjectG,
                              &ui->controlObjectA, &ui->controlObjectB, &ui->controlObjectC})
            SetShown(*control, false);
    if (m_IsHolding) SetShown(m_HeldItem, false);
    if (m_Audio && m_CaughtSound) m_Audio->playOneShot(m_CaughtSound);
    engine().service<Input>().rumble(kCaughtRumbleLow, kCaughtRumbleHigh, kCaughtRumbleSeconds);
    co_await Seconds(kGameOverDelay);
    if (UIController* ui = m_Interface.get()) SetShown(ui->gameOverWindow, true);
}

void FirstPersonController::WinGame() {
    // A day already lost stays lost: no record, no win window over the game-over window.
    if (m_IsCaught) return;
    m_HasWon = true;
    RecordCompletedLevel(engine().service<SettingsStore>(), m_LevelNumber);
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
