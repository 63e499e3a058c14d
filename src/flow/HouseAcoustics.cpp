/*
 * Applies the room reverb once at start, then on each update casts a ray from the listener to the
 * spatial sources that are sounding and moves their muffle towards 1 when blocked or 0 when clear.
 * The muffle value lives on the AudioSource, so a fade carries on from where the last frame left
 * it.
 */
#include "flow/HouseAcoustics.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"

namespace hh {

HH_REGISTER_COMPONENT(HouseAcoustics, [](auto& t) {
    t.field("reverbDecay", &HouseAcoustics::reverbDecay);
    t.field("reverbWet", &HouseAcoustics::reverbWet);
})

void HouseAcoustics::start() { engine().service<AudioSystem>().setRoomReverb({reverbDecay, reverbWet}); }

// Each placed sound that is sounding is checked along the line to the listener; what its own
// object carries (the enemy's body, a door's leaf) does not muffle it.
void HouseAcoustics::update() {
    const AudioSystem& audio = engine().service<AudioSystem>();
    const Vector3 ear = audio.listenerPosition();
    // Largest change allowed this frame: at 60 frames a second 4 / 60 is about 0.067, so a full
    // swing takes a quarter of a second.
    const float step = kMuffleRate * time().deltaTime();
    for (AudioSource* source : scene().findComponents<AudioSource>()) {
        // One-shots count as sounding even when the main clip is not playing. A silent source is
        // skipped and keeps its last muffle.
        if (!source->spatial || (!source->isPlaying() && source->playingOneShots() == 0)) continue;
        const Vector3 at = source->transform().position() + kWorldUp * 0.3f;
        const Vector3 to = at - ear;
        const float distance = glm::length(to);
        bool blocked = false;
        // Nearer sources count as clear. The guard also keeps the division below away from zero
        // and the ray length positive (at least 0.1).
        if (distance > 0.3f) {
            const auto hit = scene().system<PhysicsWorld>().raycast(ear, to / distance, distance - 0.2f,
                                                                    Layers::kDefaultRaycast, QueryTriggers::Ignore);
            blocked = hit && hit->gameObject && !hit->gameObject->transform().isChildOf(source->transform().root());
        }
        const float target = blocked ? 1.0f : 0.0f;
        // The min and max stop the step at the target, so muffle does not overshoot or oscillate.
        source->muffle =
            source->muffle < target ? std::min(target, source->muffle + step) : std::max(target, source->muffle - step);
    }
}

}  // namespace hh
