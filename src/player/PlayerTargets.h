#pragma once
// What the player works on when it aims at a door or a padlock, and the enemy as the catch
// stages it. The house's door, padlock and enemy pose implement these, so the player reaches
// them without knowing the house.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Animator.h"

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

// The catch turns the view to the enemy's face (world space) and has it lunge at the eye.
class PlayerCatcher : public AnimationDriver {
public:
    // Seconds from the catch until the lunge strikes, the face nearest the eye; the catch's
    // flash waits for it, so the player sees the figure come before the picture goes red.
    static constexpr float kLungeStrike = 0.3f;

    virtual Vector3 facePosition() const = 0;
    virtual void Lunge(Vector3 target) = 0;
};

}  // namespace hh
