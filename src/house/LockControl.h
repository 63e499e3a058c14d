#pragma once
// A padlock on a door: opened with the key, it frees its door, falls and is gone 4.7 s later.
#include "platform/core/Component.h"
#include "platform/physics/RigidBody.h"

namespace hh {

class DoorContrScript;

class LockControl : public Component {
    HH_COMPONENT(LockControl)
public:
    // How long a released padlock lies on the floor before it is removed (seconds).
    static constexpr float kRemoveDelay = 4.7f;

    void start() override;
    void OpenLock();

private:
    Ref<DoorContrScript> door;
    Ref<RigidBody> lockBody;
};

}  // namespace hh
