#pragma once
// What the player works on when it aims at a door or a padlock. The house's door and padlock
// components implement these, so the player reaches them without knowing the house.
#include "platform/core/Component.h"

namespace hh {

class PlayerDoor : public Component {
public:
    virtual bool doorIsOpen() const = 0;
    virtual bool doorIsUnlocked() const = 0;
    virtual void OpenDoor() = 0;
    virtual void CloseDoor() = 0;
};

class PlayerLock : public Component {
public:
    virtual void OpenLock() = 0;
};

}  // namespace hh
