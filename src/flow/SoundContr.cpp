#include "flow/SoundContr.h"

#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(SoundContr, [](auto& t) {
    t.field("musicSource", &SoundContr::musicSource);
    t.field("musicClip", &SoundContr::musicClip);
    t.field("catchClip", &SoundContr::catchClip);
    t.handler("PlayMusicSound", &SoundContr::PlayMusicSound);
    t.handler("PlayCatchSound", &SoundContr::PlayCatchSound);
})

void SoundContr::awake() {
    musicSource = gameObject().getComponent<AudioSource>();
    // Until the player's start-up applies the music volume, the source plays at the effects volume.
    if (musicSource) musicSource->volume = engine().service<SettingsStore>().getFloat(SettingsKeys::Volume);
}

void SoundContr::PlayMusicSound() { play(musicClip); }

void SoundContr::PlayCatchSound() { play(catchClip); }

void SoundContr::play(const AudioClipPtr& clip) {
    if (!musicSource) return;
    musicSource->setClip(clip);
    if (!musicSource->isPlaying()) musicSource->play();
}

}  // namespace hh
