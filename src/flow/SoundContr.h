#pragma once
// The level's music: background music while the enemy patrols, the chase clip while it pursues.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace hh {

class SoundContr : public Component {
    HH_COMPONENT(SoundContr)
public:
    // The component's own source, taken at creation; the player sets its volume.
    Ref<AudioSource> musicSource;
    AudioClipPtr musicClip;
    AudioClipPtr catchClip;

    void awake() override;

    // Called every frame in a row by the enemy: a clip already playing keeps playing.
    void PlayMusicSound();
    void PlayCatchSound();
    // The day has ended: the music stops and stays stopped, whatever the enemy asks for after.
    void StopMusic();

    bool isStopped() const { return isStopped_; }

private:
    void play(const AudioClipPtr& clip);

    bool isStopped_ = false;
};

}  // namespace hh
