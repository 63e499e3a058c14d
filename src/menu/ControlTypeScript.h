#pragma once
// The in-level choice of control type (0 swipe, 1 joystick): the pair of buttons, the two sets
// of on-screen controls, and the process-wide contrType that the look reads every frame.
#include "game/Levels.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/Ui.h"

namespace hh {

class SettingsStore;

// Shared by both selectors (menu and level). A button's first child is its selection mark.
namespace ControlTypeButtons {
// Makes the chosen type's button not interactable and the other one interactable, then marks
// it. The stored type, or -1 when it is neither 0 nor 1 (nothing changed).
int Apply(SettingsStore& store, const Ref<Button>& swButton, const Ref<Button>& joystButton);
// Hides both marks, then shows the stored type's.
void Mark(SettingsStore& store, const Ref<Button>& swButton, const Ref<Button>& joystButton);
// Shows or hides the first child of a button.
void SetMark(const Ref<Button>& button, bool shown);
}  // namespace ControlTypeButtons

class ControlTypeScript : public Component {
    HH_COMPONENT(ControlTypeScript)
public:
    // The current control type (game/Levels.h keeps it for the views that read it).
    static inline int& contrType = RunState::contrType;
    static void Reset() { contrType = 0; }

    // Game seconds from a choice until both sets of controls hide, and again until the chosen
    // set shows.
    static constexpr float kRefreshStep = 1.1f;

    Ref<Button> joystContrButton;
    Ref<Button> swContrButton;
    Ref<GameObject> swContrObject;
    Ref<GameObject> joystContrObject;

    void start() override;

    void ChooseSwContr();
    void ChooseJoystContr();
    void ChangeContr();
    void SetActiveContrTypeSign();

private:
    Routine RefreshContrControls();
    void choose(int type);
};

}  // namespace hh
