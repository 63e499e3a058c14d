/*
 * Keeps a door's open flag and its animator's bool in step: start declares the bool with the
 * scene's flag, and opening or closing then changes both.
 */
#include "house/DoorContrScript.h"

#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"

namespace hh {

HH_REGISTER_COMPONENT(DoorContrScript, [](auto& t) {
    t.field("isOpen", &DoorContrScript::isOpen);
    t.field("isUnlocked", &DoorContrScript::isUnlocked);
    t.handler("OpenDoor", &DoorContrScript::OpenDoor);
    t.handler("CloseDoor", &DoorContrScript::CloseDoor);
})

void DoorContrScript::start() {
    doorAnimation = gameObject().getComponent<Animator>();
    if (doorAnimation) doorAnimation->declareBool("OpenDoor", isOpen);
}

void DoorContrScript::OpenDoor() {
    // With no animator the flag stays as it was, because there is nothing to show the change.
    if (!doorAnimation) return;
    doorAnimation->setBool("OpenDoor", true);
    isOpen = true;
}

void DoorContrScript::CloseDoor() {
    if (!doorAnimation) return;
    doorAnimation->setBool("OpenDoor", false);
    isOpen = false;
}

}  // namespace hh
