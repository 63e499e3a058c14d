#pragma once
// The level's music: background music while the enemy patrols, the chase clip while it pursues.
// The chase comes in with a stinger and fades up over 0.3 s; while it plays, a heartbeat quickens
// as the enemy comes closer. At the end of the day everything it plays stops for good.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace hh {

class SoundContr : public Component {
    HH_COMPONENT(SoundContr)
public:
    static constexpr float kFadeTime = 0.3f;  // seconds for a new clip to come up to full
    // The heartbeat's interval (s) with the enemy at the catch distance and 15 m or more away.
    static constexpr float kHeartbeatNear = 0.42f, kHeartbeatFar = 1.0f;

    // The component's own source, taken at creation; the player sets its volume.
    Ref<AudioSource> musicSource;
    AudioClipPtr musicClip;
    AudioClipPtr catchClip;
    // Scene-set cues; none leaves it out.
    AudioClipPtr stingerClip;
    AudioClipPtr heartbeatClip;

    void awake() override;
    void start() override;
    void update() override;

    // Called every frame in a row by the enemy: a clip already playing keeps playing.
    void PlayMusicSound();
    void PlayCatchSound();
    // The day has ended: the music stops and stays stopped, whatever the enemy asks for after.
    void StopMusic();

    bool isStopped() const { return isStopped_; }
    bool isChasing() const;
    // The heartbeat's interval now (s); 0 while no chase plays.
    float heartbeatInterval() const;

private:
    void play(const AudioClipPtr& clip);

    // Working state.
    bool isStopped_ = false;
    float sinceBeat_ = 0.0f;  // game seconds since the last heartbeat
    // Found at start: the source of the cues (made here) and the enemy.
    Ref<AudioSource> cueSource_;
    Ref<Transform> enemy_;
};

}  // namespace hh
