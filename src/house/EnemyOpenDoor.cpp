#include "house/EnemyOpenDoor.h"

#include "house/DoorContrScript.h"
#include "platform/physics/Collider.h"
#include "platform/core/FieldTable.h"

namespace hh {

HH_REGISTER_COMPONENT(EnemyOpenDoor, [](auto&) {})

void EnemyOpenDoor::start() { door = gameObject().getComponentInChildren<DoorContrScript>(true); }

void EnemyOpenDoor::onTriggerEnter(Collider& other) {
    if (door && other.gameObject().tag() == "Enemy") door->OpenDoor();
}

void EnemyOpenDoor::onTriggerExit(Collider& other) {
    if (door && other.gameObject().tag() == "Enemy") door->CloseDoor();
}

}  // namespace hh
