#pragma once
// A trigger volume across a doorway: the enemy opens the door walking in and closes it leaving.
#include "platform/core/Component.h"

namespace hh {

class DoorContrScript;

class EnemyOpenDoor : public Component {
    HH_COMPONENT(EnemyOpenDoor)
public:
    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    Ref<DoorContrScript> door;
    int enemyColliders = 0;  // of the enemy's, inside the volume now
};

}  // namespace hh
