#include "house/MinimapCameraScript.h"

#include "platform/core/FieldTable.h"
#include "platform/core/Scene.h"

namespace hh {

HH_REGISTER_COMPONENT(MinimapCameraScript, [](auto& t) {
    t.field("enemyArrow", &MinimapCameraScript::enemyArrow);
    t.field("enemyAboveMarker", &MinimapCameraScript::enemyAboveMarker);
    t.field("enemyBelowMarker", &MinimapCameraScript::enemyBelowMarker);
    t.field("cameraHeight", &MinimapCameraScript::cameraHeight);
    t.field("floorHeight", &MinimapCameraScript::floorHeight);
})

namespace {

// Shows `marker` on the enemy's map marker while `on`, hides it otherwise. Without the enemy's
// marker there is nowhere to show it.
void PlaceIndicator(GameObject* marker, bool on, GameObject* arrow) {
    if (!marker) return;
    marker->setActive(on && arrow);
    if (on && arrow) marker->transform().setPosition(arrow->transform().position());
}

}  // namespace

void MinimapCameraScript::start() {
    // The player by name (the map does not look at tags).
    if (GameObject* player = scene().find("Player")) playerTransform = &player->transform();
    enemyArrow = scene().find("EnemyArrow");
    if (enemyAboveMarker) enemyAboveMarker->setActive(false);
    if (enemyBelowMarker) enemyBelowMarker->setActive(false);
}

void MinimapCameraScript::lateUpdate() {
    PlaceIndicator(enemyAboveMarker.get(), playerFloor < enemyFloor, enemyArrow.get());
    PlaceIndicator(enemyBelowMarker.get(), playerFloor > enemyFloor, enemyArrow.get());
    if (!playerTransform) return;
    Vector3 at = playerTransform->position() + kWorldUp * cameraHeight;
    if (floorHeight > 0.0f) at.y = static_cast<float>(playerFloor - 1) * floorHeight + cameraHeight;
    transform().setPosition(at);
}

}  // namespace hh
