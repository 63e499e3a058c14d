/*
 * Turns key presses into the button events that the UIController's buttons answer to. Start looks
 * up the buttons once; update then serves the two held keys first, then Tab, then the single-press
 * keys. Held keys keep their state in HeldKey between frames, and an open window blocks new
 * presses but not releases.
 */
#include "flow/KeyboardButtons.h"

#include "flow/UIController.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace hh {

HH_REGISTER_COMPONENT(KeyboardButtons, [](auto&) {})

namespace {

Button* ButtonOf(const Ref<GameObject>& object) { return object ? object->getComponent<Button>() : nullptr; }

// Returns null when the object, the child at the path or its Button is missing; the callers accept
// null and the key then does nothing.
Button* ButtonBelow(const Ref<GameObject>& object, const char* path) {
    if (!object) return nullptr;
    GameObject* child = object->findChild(path);
    return child ? child->getComponent<Button>() : nullptr;
}

bool Shown(const Ref<GameObject>& object) { return object && object->activeInHierarchy(); }

// Clicks the first of `buttons` that is shown and interactable.
void ClickFirstUsable(std::initializer_list<Button*> buttons) {
    for (Button* b : buttons)
        if (b && b->usable()) {
            b->click();
            return;
        }
}

}  // namespace

// Any of the keys can press or hold, so with both Shifts down, letting one go keeps the button
// held. Release is tested before press, so a button let go here can be pressed again in the same
// call. The button pressed is remembered, and that one gets the release even if target differs
// later.
void KeyboardButtons::HeldKey::update(const Input& input, std::initializer_list<const char*> keys, Button* target,
                                      bool allowPress) {
    bool held = false, down = false;
    for (const char* k : keys) {
        held = held || input.keyHeld(k);
        down = down || input.keyDown(k);
    }
    // A press and release inside one frame still presses, and lets go the frame after.
    if (button && (!held || !button->usable())) release();
    if (!button && down && allowPress && target && target->usable()) {
        button = target;
        target->onPress.invoke();
    }
}

// Clears the field before the callback runs, so a handler that asks charging() or running()
// already sees the key as let go, and a nested call releases nothing twice.
void KeyboardButtons::HeldKey::release() {
    Ref<Button> held = button;
    button = nullptr;
    if (held) held->onRelease.invoke();
}

void KeyboardButtons::start() {
    m_Interface = gameObject().getComponent<UIController>();
    if (!m_Interface) return;
    // The menu buttons' row and the windows' cards, as the level's interface lays them out.
    m_TasksButton = ButtonBelow(m_Interface->controlObjectE, "TasksButton");
    m_RunButton = ButtonOf(m_Interface->controlObjectC);
    m_TasksCloseButton = ButtonBelow(m_Interface->tasksWindow, "Card/CloseButton");
}

// Dereferences m_Interface without a test; update returns early when it is null.
bool KeyboardButtons::anyWindowShown() const {
    const UIController& ui = *m_Interface;
    for (const Ref<GameObject>* w :
         {&ui.optionsWindow, &ui.helpWindow, &ui.tasksWindow, &ui.winWindow, &ui.gameOverWindow})
        if (Shown(*w)) return true;
    return false;
}

void KeyboardButtons::update() {
    UIController* ui = m_Interface.get();
    if (!ui) return;
    const Input& input = engine().service<Input>();
    const bool windowOpen = anyWindowShown();

    // These run before the returns below so that a key let go while a window is open still sends
    // its release; only a new press is held back.
    m_Throw.update(input, {"Q"}, ui->dropButton.get(), !windowOpen);
    m_Run.update(input, {"Left Shift", "Right Shift"}, m_RunButton.get(), !windowOpen);

    // Tab closes the tasks window or opens it when no window is shown; over another window it does
    // nothing. Returning here keeps the letter keys from acting in the same frame.
    if (input.keyDown("Tab")) {
        if (Shown(ui->tasksWindow)) {
            if (m_TasksCloseButton) m_TasksCloseButton->click();
        } else if (!windowOpen) {
            ClickFirstUsable({m_TasksButton.get()});
        }
        return;
    }
    if (windowOpen) return;

    if (input.keyDown("E")) ClickFirstUsable({ui->pickButton.get()});
    // The order decides when both buttons are usable: the padlock wins over the door.
    if (input.keyDown("F")) ClickFirstUsable({ButtonOf(ui->lockButtonObject), ButtonOf(ui->doorButtonObject)});
    if (input.keyDown("H")) ClickFirstUsable({ButtonOf(ui->hideButtonObject), ButtonOf(ui->unHideButtonObject)});
}

}  // namespace hh
