/*
 * Plays music on one source and short cues on a second, both on this object. The chase is not
 * stored as a flag but read from the music source, and the heartbeat and stinger follow from that.
 * Play requests go through play(), which refuses them once StopMusic has set isStopped_.
 */
#include "flow/SoundContr.h"

#include <algorithm>

#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(SoundContr, [](auto& t) {
    t.field("musicSource", &SoundContr::musicSource);
    t.field("musicClip", &SoundContr::musicClip);
    t.field("catchClip", &SoundContr::catchClip);
    t.field("stingerClip", &SoundContr::stingerClip);
    t.field("heartbeatClip", &SoundContr::heartbeatClip);
    t.handler("PlayMusicSound", &SoundContr::PlayMusicSound);
    t.handler("PlayCatchSound", &SoundContr::PlayCatchSound);
    t.handler("StopMusic", &SoundContr::StopMusic);
})

void SoundContr::awake() {
    musicSource = gameObject().getComponent<AudioSource>();
    // Until the player's start-up applies the music volume, the source plays at the effects volume.
    const float volume = engine().service<SettingsStore>().getFloat(SettingsKeys::Volume);
    if (musicSource) musicSource->volume = volume;
    // The cues sound at once over a chase that is still fading in, so they have a source of their own.
    cueSource_ = &gameObject().addComponent<AudioSource>();
    cueSource_->volume = volume;
}

void SoundContr::start() {
    if (GameObject* enemy = scene().findWithTag("Enemy")) enemy_ = &enemy->transform();
}

// A missing catchClip gives false, so a source with no clip is not taken for a chase.
bool SoundContr::isChasing() const {
    return musicSource && catchClip && musicSource->isPlaying() && musicSource->clip() == catchClip;
}

float SoundContr::heartbeatInterval() const {
    if (!isChasing() || !enemy_) return 0.0f;
    const float distance = glm::length(enemy_->position() - transform().position());
    // Maps 3.05..15 m to 0..1: at 9.025 m far is 0.5, giving an interval of 0.42 + 0.58 * 0.5 =
    // 0.71 s.
    const float far = std::clamp((distance - 3.05f) / (15.0f - 3.05f), 0.0f, 1.0f);
    return kHeartbeatNear + (kHeartbeatFar - kHeartbeatNear) * far;
}

void SoundContr::update() {
    if (musicSource && musicSource->fade < 1.0f)
        musicSource->fade = std::min(1.0f, musicSource->fade + time().deltaTime() / kFadeTime);
    const float interval = heartbeatInterval();
    if (interval <= 0.0f || !heartbeatClip || !cueSource_) {
        // kHeartbeatFar is the longest interval possible, so this value satisfies the test below
        // whatever the distance.
        sinceBeat_ = kHeartbeatFar;  // the first beat of a chase comes at once
        return;
    }
    sinceBeat_ += time().deltaTime();
    if (sinceBeat_ < interval) return;
    sinceBeat_ = 0.0f;
    // Volume falls with the interval, from 1.0 at 0.42 s to 0.6 at 1 s; 0.71 s gives 0.8.
    cueSource_->playOneShot(heartbeatClip,
                            1.0f - 0.4f * (interval - kHeartbeatNear) / (kHeartbeatFar - kHeartbeatNear));
}

void SoundContr::PlayMusicSound() { play(musicClip); }

void SoundContr::PlayCatchSound() {
    // Read before play() switches the clip; afterwards isChasing() could already be true and the
    // stinger would be missed.
    const bool starting = !isChasing();
    play(catchClip);
    if (starting && !isStopped_ && stingerClip && cueSource_) cueSource_->playOneShot(stingerClip);
}

// Stopping the music source also makes isChasing() false, which ends the heartbeat in update.
void SoundContr::StopMusic() {
    isStopped_ = true;
    if (musicSource) musicSource->stop();
    if (cueSource_) cueSource_->stop();
}

void SoundContr::play(const AudioClipPtr& clip) {
    if (!musicSource || isStopped_) return;
    // Restarts the fade only when the clip changes. Resetting it on repeated calls would hold the
    // music near silence, since the enemy asks again frame after frame.
    if (musicSource->clip() != clip) musicSource->fade = 0.0f;
    musicSource->setClip(clip);
    if (!musicSource->isPlaying()) musicSource->play();
}

}  // namespace hh
