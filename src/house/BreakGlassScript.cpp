/*
 * Takes the whole and the broken glass from the pane's child order at start, then waits for a
 * trigger entry that passes the tag, gravity and not-yet-broken tests. The first to pass swaps the
 * two children, adds a sound source and sets the flag that turns later entries away.
 */
#include "house/BreakGlassScript.h"

#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(BreakGlassScript, [](auto& t) {
    t.field("breakClip", &BreakGlassScript::breakClip);
    t.field("intactGlass", &BreakGlassScript::intactGlass);
    t.field("brokenGlass", &BreakGlassScript::brokenGlass);
    t.field("isBroken", &BreakGlassScript::isBroken);
})

void BreakGlassScript::start() {
    // A pane with fewer than two children is a fault of the scene: the missing part is skipped.
    if (Transform* pane = transform().child(0)) intactGlass = &pane->gameObject();
    if (Transform* shards = transform().child(1)) {
        brokenGlass = &shards->gameObject();
        brokenGlass->setActive(false);
    }
}

void BreakGlassScript::onTriggerEnter(Collider& other) {
    GameObject& item = other.gameObject();
    if (item.tag() != "Pick") return;
    RigidBody* body = item.getComponent<RigidBody>();
    if (!body || !body->useGravity) return;
    if (isBroken) return;
    if (intactGlass) intactGlass->setActive(false);
    // The source is created only at the break, so the volume is the one stored at that moment;
    // this component does not follow later changes to it.
    AudioSource& source = gameObject().addComponent<AudioSource>();
    breakSource = &source;
    source.volume = engine().service<SettingsStore>().getFloat(SettingsKeys::Volume);
    source.setClip(breakClip);
    source.play();
    isBroken = true;
    if (brokenGlass) {
        brokenGlass->setActive(true);
        Destroy(*brokenGlass, kShardLifetime);
    }
}

}  // namespace hh
