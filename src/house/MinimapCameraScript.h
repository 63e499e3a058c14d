#pragma once
// The overhead map camera: follows the player at a fixed height, after all other per-frame work,
// and shows where the enemy is when it is on another floor: enemyAboveMarker or enemyBelowMarker
// is placed on the enemy's map marker ("EnemyArrow").
#include "platform/core/Component.h"

namespace hh {

class MinimapCameraScript : public Component {
    HH_COMPONENT(MinimapCameraScript)
public:
    // Floors last recorded by the floor markers, for the whole run: a scene load keeps them.
    static inline int playerFloor = 1;
    static inline int enemyFloor = 1;
    // Back to the values of a fresh run (tests).
    static void ResetFloors() { playerFloor = enemyFloor = 1; }

    // Scene-set.
    Ref<GameObject> enemyArrow;  // replaced at scene start by the object named "EnemyArrow"
    Ref<GameObject> enemyAboveMarker;
    Ref<GameObject> enemyBelowMarker;
    float cameraHeight = 110.0f;  // above the player's position (scene units)
    // Height of a storey (scene units). When set, the camera's height is cameraHeight above the
    // floor the player was last recorded on, not above the player, so that on the stairs the map
    // shows the floor the markers say (and the enemy's indicator with it); 0 follows the player.
    float floorHeight = 0.0f;

    void start() override;
    void lateUpdate() override;

private:
    Ref<Transform> playerTransform;
};

}  // namespace hh
