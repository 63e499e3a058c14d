/*
 * Writes the marker's floor number into static fields of the minimap camera, shared by the
 * markers, so the one entered last decides.
 */
#include "house/CurFloorScript.h"

#include "house/MinimapCameraScript.h"
#include "platform/core/FieldTable.h"
#include "platform/physics/Collider.h"

namespace hh {

HH_REGISTER_COMPONENT(CurFloorScript, [](auto& t) { t.field("floor", &CurFloorScript::floor); })

void CurFloorScript::onTriggerEnter(Collider& other) {
    const std::string& tag = other.gameObject().tag();
    if (tag == "Enemy") MinimapCameraScript::enemyFloor = floor;
    if (tag == "Player") MinimapCameraScript::playerFloor = floor;
}

}  // namespace hh
