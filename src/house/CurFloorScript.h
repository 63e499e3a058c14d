#pragma once
// A floor marker: a trigger volume that records its floor number as the player's or the enemy's
// floor when either walks into it. Leaving changes nothing.
#include "platform/core/Component.h"

namespace hh {

class CurFloorScript : public Component {
    HH_COMPONENT(CurFloorScript)
public:
    int floor = 1;  // a higher number is a higher floor

    void onTriggerEnter(Collider& other) override;
};

}  // namespace hh
