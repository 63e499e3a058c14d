// What the player does to the house: collecting by walking into things, doors, padlocks,
// food, the level's activation and deactivation tasks, and hiding.
#include <string>

#include "flow/UIController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Ui.h"
#include "player/FirstPersonController.h"
#include "player/HidingCam.h"

namespace hh {

namespace {

constexpr float kKeyRemoveDelay = 0.3f;   // seconds
constexpr float kItemRemoveDelay = 0.4f;  // seconds
constexpr float kFoodStamina = 25.0f;
constexpr float kTaskSequenceTime = 10.0f;  // seconds

bool LevelIn(int level, std::initializer_list<int> levels) {
    for (int l : levels)
        if (l == level) return true;
    return false;
}

}  // namespace

// Sorts the volume by its object's name. A collected item sets its flag at once, though its volume
// stays for a fraction of a second; entering it again in that time only sets the same flag. The
// interface may be absent, and the flags are set without it.
void FirstPersonController::onTriggerEnter(Collider& other) {
    GameObject& volume = other.gameObject();
    const std::string& name = volume.name();
    UIController* ui = m_Interface.get();

    if (name == "Bed") EnterBed(volume);
    if (name == "Key") {
        scene().destroy(volume, kKeyRemoveDelay);
        if (ui) SetShown(ui->keySign, true);
        m_HasKey = true;
    }
    if (name == "ItemForDisactivate") {
        // On level 4 this one item opens both tasks, the activation as well as the deactivation.
        if (m_LevelNumber == 4) m_CanActivate = true;
        m_CanDisActivate = true;
        scene().destroy(volume, kItemRemoveDelay);
        if (ui) SetShown(ui->itemSign, true);
    }
    if (name == "Loot") {
        scene().destroy(volume, kItemRemoveDelay);
        // CheckHome reads this: on some levels the loot alone wins at the "Home" volume, on the
        // others both object tasks must be done too.
        m_HasLoot = true;
        if (ui) SetShown(ui->itemSign, true);
    }
    // The button is offered only on entry, for a task that is allowed and not yet done. The player
    // who gets the item while already inside this volume has to leave and come in again.
    if (name == "ActivateObj" && !m_ObjectActivated && m_CanActivate && ui) SetShown(ui->activateButtonObject, true);
    if (name == "DisActivateObj" && !m_ObjectDisActivated && m_CanDisActivate && ui)
        SetShown(ui->disActivateButtonObject, true);
    if (name == "Home") CheckHome();
    if (name == "Food") {
        // Food is counted, not flagged, so a second entry would count it twice; its volume is
        // therefore destroyed with no delay.
        m_FoodCount += 1;
        scene().destroy(volume);
        if (ui) SetShown(ui->eatButtonObject, true);
        if (ui && ui->foodCountText) ui->foodCountText->text = std::to_string(m_FoodCount);
    }
}

void FirstPersonController::onTriggerExit(Collider& other) {
    const std::string& name = other.gameObject().name();
    UIController* ui = m_Interface.get();
    if (name == "ActivateObj" && ui) SetShown(ui->activateButtonObject, false);
    if (name == "DisActivateObj" && ui) SetShown(ui->disActivateButtonObject, false);
    if (name == "Bed") LeaveBed();
}

void FirstPersonController::ControlDoor() {
    if (PlayerDoor* door = m_TargetDoor.get()) {
        if (!door->doorIsOpen()) door->OpenDoor();
        else door->CloseDoor();
    }
    if (m_Audio && m_DoorSound) m_Audio->playOneShot(m_DoorSound);
}

void FirstPersonController::OpenLock() {
    PlayerLock* lock = m_TargetLock.get();
    // The aim clears the target when it leaves the padlock, so a press that comes after that opens
    // nothing and plays no sound.
    if (!lock) return;
    lock->OpenLock();
    if (m_Audio && m_UnlockSound) m_Audio->playOneShot(m_UnlockSound);
    // On these levels the open padlock is the task itself; elsewhere it does not win the day here.
    if (LevelIn(m_LevelNumber, {1, 5, 12})) WinGame();
}

void FirstPersonController::EatFood() {
    if (m_FoodCount > 0) {
        m_FoodCount -= 1;
        m_Stamina += kFoodStamina;  // the next frame caps it at the maximum
        if (m_Audio && m_EatSound) m_Audio->playOneShot(m_EatSound);
    }
    // Runs even when nothing was eaten, so a press with no food left still takes the button away.
    ShowFoodCount();
}

void FirstPersonController::ShowFoodCount() {
    UIController* ui = m_Interface.get();
    if (!ui) return;
    if (ui->foodCountText) ui->foodCountText->text = std::to_string(m_FoodCount);
    // At zero the label ends up blank, not "0", and the button goes until more food is found.
    if (m_FoodCount <= 0) {
        SetShown(ui->eatButtonObject, false);
        if (ui->foodCountText) ui->foodCountText->text.clear();
    }
}

void FirstPersonController::ActivateObject() {
    // Set first, and never cleared here: onTriggerEnter tests it, so the button is not offered
    // again for a finished task.
    m_ObjectActivated = true;
    if (UIController* ui = m_Interface.get()) SetShown(ui->activateButtonObject, false);
    if (m_LevelNumber == 4) WinGame();
    else startRoutine(ActivationSequence());
}

Routine FirstPersonController::ActivationSequence() {
    SetShown(m_ActivationObject, true);
    // The player can still be caught during these ten seconds. WinGame then returns without
    // effect, but the object is hidden all the same.
    co_await Seconds(kTaskSequenceTime);
    WinGame();
    SetShown(m_ActivationObject, false);
}

void FirstPersonController::DisActivateObject() {
    // CheckHome needs this flag too, together with m_ObjectActivated and the loot, on levels that
    // are won by coming home.
    m_ObjectDisActivated = true;
    SetShown(m_ObjectToDisActivate, false);
    if (UIController* ui = m_Interface.get()) SetShown(ui->disActivateButtonObject, false);
    if (LevelIn(m_LevelNumber, {2, 3, 7, 13, 15})) WinGame();
    if (m_LevelNumber == 15) startRoutine(DisActivationSequence());
}

Routine FirstPersonController::DisActivationSequence() {
    SetShown(m_FinalSceneObject, true);
    if (UIController* ui = m_Interface.get())
        for (auto* control : {&ui->controlObjectD, &ui->controlObjectE, &ui->controlObjectF, &ui->controlObjectA,
                              &ui->controlObjectB, &ui->controlObjectC})
            SetShown(*control, false);
    co_await Seconds(kTaskSequenceTime);
    WinGame();
}

// ---------------------------------------------------------------------------------------------
// Hiding

void FirstPersonController::EnterBed(GameObject& bed) {
    // Hidden, the player is in one place already; another bed's volume must not take it over,
    // or leaving would switch off the wrong view.
    if (m_IsHidden || m_IsCaught) return;
    if (UIController* ui = m_Interface.get()) SetShown(ui->hideButtonObject, true);
    // Hide and UnHide work on this place. It is taken from the volume's own object, and without a
    // HidingCam there Hide does nothing.
    m_HidingCam = bed.getComponent<HidingCam>();
}

void FirstPersonController::LeaveBed() {
    // An exit event may arrive while the player is hidden. The place must stay set then, because
    // UnHide needs it to switch the hiding view off.
    if (m_IsHidden) return;
    if (UIController* ui = m_Interface.get()) SetShown(ui->hideButtonObject, false);
    m_HidingCam = nullptr;
}

void FirstPersonController::Hide() {
    HidingCam* place = m_HidingCam.get();
    // Caught, the day is over: neither hiding nor its controls come back.
    if (!place || m_IsHidden || m_IsCaught) return;
    engine().time().setTimeScale(1.0f);
    // Stops the meter's routine, which would otherwise go on under the bed. The later release of
    // the button finds m_IsHidden set and throws nothing.
    CancelThrowCharge();
    place->ActivateHideCamera();
    m_IsHidden = true;
    if (UIController* ui = m_Interface.get()) {
        // UnHide shows this same set again. Keep the two lists alike, or a control stays hidden
        // after the player comes out.
        for (auto* control : {&ui->controlObjectA, &ui->controlObjectC, &ui->controlObjectB, &ui->controlObjectD,
                              &ui->controlObjectG, &ui->controlObjectF})
            SetShown(*control, false);
        SetShown(ui->unHideButtonObject, true);
        SetShown(ui->hideButtonObject, false);
    }
}

void FirstPersonController::UnHide() {
    HidingCam* place = m_HidingCam.get();
    // After a catch CaughtSequence has taken the controls away; going on here would bring them
    // back during the ending.
    if (!place || !m_IsHidden || m_IsCaught) return;
    engine().time().setTimeScale(1.0f);
    place->DisActivateHideCamera();
    m_IsHidden = false;
    if (UIController* ui = m_Interface.get()) {
        SetShown(ui->unHideButtonObject, false);
        for (auto* control : {&ui->controlObjectA, &ui->controlObjectC, &ui->controlObjectB, &ui->controlObjectD,
                              &ui->controlObjectG, &ui->controlObjectF})
            SetShown(*control, true);
    }
}

}  // namespace hh
