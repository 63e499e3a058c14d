/*
 * Switches between two control types, 0 (sw) and 1 (joyst), kept under SettingsKeys::ContrType. A
 * click stores the type; ChangeContr then reads it back, sets the buttons and starts a routine
 * that hides both control objects and shows the chosen one. The store decides throughout, and
 * contrType is a copy of the type last applied.
 */
#include "menu/ControlTypeScript.h"

#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Transform.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(ControlTypeScript, [](auto& t) {
    t.field("joystContrButton", &ControlTypeScript::joystContrButton);
    t.field("swContrButton", &ControlTypeScript::swContrButton);
    t.field("swContrObject", &ControlTypeScript::swContrObject);
    t.field("joystContrObject", &ControlTypeScript::joystContrObject);
    t.handler("ChooseSwContr", &ControlTypeScript::ChooseSwContr);
    t.handler("ChooseJoystContr", &ControlTypeScript::ChooseJoystContr);
    t.handler("ChangeContr", &ControlTypeScript::ChangeContr);
    t.handler("SetActiveContrTypeSign", &ControlTypeScript::SetActiveContrTypeSign);
})

namespace ControlTypeButtons {

// The mark is the button's first child, so the order of its children matters; a button without
// children is skipped.
void SetMark(const Ref<Button>& button, bool shown) {
    if (!button || button->transform().childCount() == 0) return;
    button->transform().child(0)->gameObject().setActive(shown);
}

void Mark(SettingsStore& store, const Ref<Button>& swButton, const Ref<Button>& joystButton) {
    SetMark(swButton, false);
    SetMark(joystButton, false);
    // Both marks are off by now, so a value other than 0 or 1 leaves neither shown.
    const int type = store.getInt(SettingsKeys::ContrType);
    if (type == 0) SetMark(swButton, true);
    else if (type == 1) SetMark(joystButton, true);
}

// The chosen button stops being interactable and the other becomes so. A stored value other than 0
// or 1 returns -1 and leaves buttons and marks as they were.
int Apply(SettingsStore& store, const Ref<Button>& swButton, const Ref<Button>& joystButton) {
    const int type = store.getInt(SettingsKeys::ContrType);
    if (type != 0 && type != 1) return -1;
    if (swButton) swButton->interactable = type != 0;
    if (joystButton) joystButton->interactable = type != 1;
    Mark(store, swButton, joystButton);
    return type;
}

}  // namespace ControlTypeButtons

void ControlTypeScript::start() {
    if (joystContrButton) joystContrButton->addClickAction([this] { ChooseJoystContr(); }, this);
    if (swContrButton) swContrButton->addClickAction([this] { ChooseSwContr(); }, this);
    SetActiveContrTypeSign();
    ChangeContr();
}

void ControlTypeScript::choose(int type) {
    // Stored first, since ChangeContr and the routine it starts take the type from the store.
    engine().service<SettingsStore>().setInt(SettingsKeys::ContrType, type);
    ChangeContr();
    contrType = type;
}

void ControlTypeScript::ChooseSwContr() { choose(0); }

void ControlTypeScript::ChooseJoystContr() { choose(1); }

void ControlTypeScript::ChangeContr() {
    const int type = ControlTypeButtons::Apply(engine().service<SettingsStore>(), swContrButton, joystContrButton);
    if (type >= 0) contrType = type;
    // Sequences already running go on: the last one to end decides what stays shown.
    startRoutine(RefreshContrControls());
}

void ControlTypeScript::SetActiveContrTypeSign() {
    ControlTypeButtons::Mark(engine().service<SettingsStore>(), swContrButton, joystContrButton);
}

Routine ControlTypeScript::RefreshContrControls() {
    co_await Seconds(kRefreshStep);
    if (swContrObject) swContrObject->setActive(false);
    if (joystContrObject) joystContrObject->setActive(false);
    co_await Seconds(kRefreshStep);
    // Read after the waits instead of being passed in: a choice made meanwhile is the one shown,
    // even by a routine started before it.
    const int type = engine().service<SettingsStore>().getInt(SettingsKeys::ContrType);
    if (swContrObject) swContrObject->setActive(type == 0);
    if (joystContrObject) joystContrObject->setActive(type == 1);
}

}  // namespace hh
