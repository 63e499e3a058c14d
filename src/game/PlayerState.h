#pragma once
// The player's public state as the day's interface and the day's ending read it, and the one
// operation the interface calls on the player. The player's controller (player/) is the one
// implementation; the interface (flow/) finds it on the object tagged "Player" without knowing
// the controller.
#include "platform/core/Component.h"

namespace hh {

class PlayerState : public Component {
public:
    bool m_IsHidden = false;
    bool m_IsCaught = false;
    bool m_HasWon = false;
    int m_LevelNumber = 1;
    int m_FoodCount = 0;

    // Stores the options window's sliders and applies them.
    virtual void UpdateSensitOptions() = 0;
};

}  // namespace hh
