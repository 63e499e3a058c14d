#include "house/EnemyOpenDoor.h"

#include "house/DoorContrScript.h"
#include "platform/core/FieldTable.h"
#include "platform/physics/Collider.h"

namespace hh {

HH_REGISTER_COMPONENT(EnemyOpenDoor, [](auto&) {})

void EnemyOpenDoor::start() { door = gameObject().getComponentInChildren<DoorContrScript>(true); }

// The enemy may carry several colliders (its body and its reach); the door opens with the
// first of them in and shuts with the last one out, not as each one crosses the edge.
void EnemyOpenDoor::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag() != "Enemy") return;
    if (++enemyColliders == 1 && door) door->OpenDoor();
}

void EnemyOpenDoor::onTriggerExit(Collider& other) {
    if (other.gameObject().tag() != "Enemy" || enemyColliders == 0) return;
    if (--enemyColliders == 0 && door) door->CloseDoor();
}

}  // namespace hh
