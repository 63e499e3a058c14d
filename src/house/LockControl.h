#pragma once
// A padlock on a door: opened with the key, it frees its door, falls and is gone 4.7 s later.
#include "platform/core/Component.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerTargets.h"

namespace hh {

class DoorContrScript;

class LockControl : public PlayerLock {
    HH_COMPONENT(LockControl)
public:
    // How long a released padlock lies on the floor before it is removed (seconds).
    static constexpr float kRemoveDelay = 4.7f;

    void start() override;
    void OpenLock() override;

private:
    Ref<DoorContrScript> door;
    Ref<RigidBody> lockBody;
};

}  // namespace hh
