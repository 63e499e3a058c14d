#pragma once
// Keys for the level interface's buttons, on the object with the UIController: E picks up,
// F opens the door or the padlock in view, Q charges a throw while held and throws on release,
// Shift runs while held, H hides and leaves the hiding place, Tab opens and closes the tasks
// window. Escape stays the platform's back key, which a level leaves alone.
// A key acts only when its button is shown and interactable, as a finger on the button would;
// while a window is open (and the game paused) only the closing keys act.
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

namespace hh {

class Input;
class UIController;

class KeyboardButtons : public Component {
    HH_COMPONENT(KeyboardButtons)
public:
    void start() override;
    void update() override;

    // A throw is charging / the run button is held from the keyboard.
    bool charging() const { return m_Throw.button.get() != nullptr; }
    bool running() const { return m_Run.button.get() != nullptr; }

private:
    // A button held from a key: pressed on the key's press, released on its release or when the
    // button goes (hidden or made inactive), as a finger's press on it would be.
    struct HeldKey {
        Ref<Button> button;
        void update(const Input& input, std::initializer_list<const char*> keys, Button* target, bool allowPress);
        void release();
    };

    bool anyWindowShown() const;

    Ref<UIController> m_Interface;
    Ref<Button> m_TasksButton;
    Ref<Button> m_RunButton;
    Ref<Button> m_TasksCloseButton;
    HeldKey m_Throw;
    HeldKey m_Run;
};

}  // namespace hh
