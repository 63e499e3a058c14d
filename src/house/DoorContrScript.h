#pragma once
// A door's open/closed state, shown through its animator's "OpenDoor" parameter.
#include "platform/core/Component.h"
#include "platform/render/Animator.h"
#include "player/PlayerTargets.h"

namespace hh {

class DoorContrScript : public PlayerDoor {
    HH_COMPONENT(DoorContrScript)
public:
    bool isOpen = false;
    // Cleared by the scene on each door that a padlock holds shut; the player may operate the
    // door only while it is set. The enemy ignores it.
    bool isUnlocked = true;

    void start() override;

    // Unconditional: neither looks at isUnlocked nor at isOpen.
    void OpenDoor() override;
    void CloseDoor() override;
    bool doorIsOpen() const override { return isOpen; }
    bool doorIsUnlocked() const override { return isUnlocked; }

private:
    Ref<Animator> doorAnimation;
};

}  // namespace hh
