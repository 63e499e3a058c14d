#include "house/LockControl.h"

#include "house/DoorContrScript.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Scene.h"

namespace hh {

HH_REGISTER_COMPONENT(LockControl, [](auto& t) { t.handler("OpenLock", &LockControl::OpenLock); })

void LockControl::start() {
    door = gameObject().getComponentInParent<DoorContrScript>();
    lockBody = gameObject().getComponent<RigidBody>();
}

void LockControl::OpenLock() {
    // Without its door the padlock has nothing to free; the scene is at fault and stays as it is.
    if (!door) return;
    door->isUnlocked = true;
    transform().setParent(nullptr, true);
    if (lockBody) lockBody->isKinematic = false;
    Destroy(gameObject(), kRemoveDelay);
    gameObject().setTag("Untagged");
}

}  // namespace hh
