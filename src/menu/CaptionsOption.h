#pragma once
// The captions option: short texts on screen for the sounds a player must hear (the enemy's
// steps and their side, the chase music, doors, glass, the catch). Stored under a key of its own;
// absent reads off, so a store from before the option plays as before.
//
// CaptionsOption sits on an options window beside the comfort options: it shows the stored value
// on its toggle when the window first shows and writes each change at once. The day's captions
// (flow/Captions.h) read the key every frame, so a change shows while the window is still open.
#include "game/SettingsKeys.h"
#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

namespace hh {

class CaptionsOption : public Component {
    HH_COMPONENT(CaptionsOption)
public:
    Ref<Toggle> captionsToggle;

    // On the window's first showing, before a finger can reach the toggle.
    void awake() override;
};

}  // namespace hh
