#pragma once
// The longer ending of a day whose win window waits (the padlocked last night): once the player
// has won, the scene's final object (dawn through the windows) is shown while the window waits.
#include "game/PlayerState.h"
#include "platform/core/Component.h"

namespace hh {

class DayEnding : public Component {
    HH_COMPONENT(DayEnding)
public:
    Ref<GameObject> finalObject;

    void start() override;
    void update() override;

private:
    Ref<PlayerState> player;
    bool shown = false;
};

}  // namespace hh
