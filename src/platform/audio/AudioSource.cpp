/*
 * Keeps the playing state of one scene object's sounds in game time: a main voice and a list of
 * one-shots, each a clip with its start time. Starting a sound only records a voice; its device
 * handle stays 0 until the audio system's end-of-frame pass fills it in. That pass calls
 * collectFinished() to drop what has run out, then walks voices(). Code that discards or
 * overwrites a voice must call release() first, or its device handle is lost.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace hh {

HH_REGISTER_COMPONENT(AudioSource, [](auto& t) {
    t.field("clip", &AudioSource::clip_);
    t.field("volume", &AudioSource::volume);
    t.field("loop", &AudioSource::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("spatial", &AudioSource::spatial);
    t.field("minDistance", &AudioSource::minDistance);
    t.field("maxDistance", &AudioSource::maxDistance);
    t.handler("Play", &AudioSource::play);
    t.handler("Stop", &AudioSource::stop);
})

AudioSystem* AudioSource::system() const { return engine().findService<AudioSystem>(); }

void AudioSource::tell(bool started, const AudioClipPtr& clip) {
    if (!clip || (started ? clip->caption() : clip->endCaption()).empty()) return;
    const auto kind = started ? SoundEvent::Kind::Started : SoundEvent::Kind::Ended;
    if (auto* s = system()) s->notify(SoundEvent{kind, *clip, *this});
}

void AudioSource::setClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    // Read first, because clearing playing_ below makes isPlaying() false.
    const bool wasPlaying = isPlaying();
    if (playing_) {
        playing_ = false;
        release(main_);
    }
    AudioClipPtr old = std::exchange(clip_, std::move(clip));
    if (wasPlaying) tell(false, old);
}

void AudioSource::play() {
    // The new Voice assigned to main_ below overwrites its handle, so the old one goes back first.
    release(main_);
    playing_ = false;
    if (!clip_) {
        LogWarningOnce("audio-noclip:" + gameObject().name(), "AUDIO: {}: play() on a source without a clip",
                       gameObject().name());
        return;
    }
    if (!isActiveAndEnabled()) return;  // a switched-off source is silent, as its device voice is gone
    main_ = Voice{clip_, time().time(), 1.0f};
    playing_ = true;
    tell(true, clip_);
}

void AudioSource::stop() {
    const bool wasPlaying = isPlaying();
    playing_ = false;
    release(main_);
    for (Voice& v : oneShots_) release(v);
    oneShots_.clear();
    if (wasPlaying) tell(false, clip_);
}

void AudioSource::playOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip || !isActiveAndEnabled()) return;
    oneShots_.push_back(Voice{clip, time().time(), std::max(0.0f, volumeScale)});
    tell(true, clip);
}

// A 2 s clip started at 10 s sounds at 11.9 s and has ended at 12 s. Looping is not considered
// here.
bool AudioSource::voiceSounding(const Voice& v) const {
    if (!v.clip) return false;
    return time().time() - v.startedAt < static_cast<double>(v.clip->length());
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !main_.clip) return false;
    return loop || voiceSounding(main_);
}

int AudioSource::playingOneShots() const {
    return static_cast<int>(
        std::count_if(oneShots_.begin(), oneShots_.end(), [this](const Voice& v) { return voiceSounding(v); }));
}

float AudioSource::playbackTime() const {
    if (!isPlaying()) return 0.0f;
    const double t = time().time() - main_.startedAt;
    const double length = main_.clip->length();
    // A looped 2.5 s clip started at 10 s is, at 16 s, 6 mod 2.5 = 1 s into its pass. A zero
    // length would make fmod give NaN.
    return static_cast<float>(length > 0.0 ? std::fmod(t, length) : 0.0);
}

void AudioSource::collectFinished() {
    if (playing_ && !isPlaying()) {
        // Cleared before the listeners are told, so that isPlaying() is already false when they
        // ask; release() leaves main_.clip in place for the event.
        playing_ = false;
        release(main_);
        tell(false, main_.clip);
    }
    auto ended = std::remove_if(oneShots_.begin(), oneShots_.end(), [this](Voice& v) {
        if (voiceSounding(v)) return false;
        release(v);
        return true;
    });
    oneShots_.erase(ended, oneShots_.end());
}

// The pointers reach into main_ and oneShots_, so they hold only until a one-shot is added or
// removed.
std::vector<AudioSource::Voice*> AudioSource::voices() {
    std::vector<Voice*> out;
    if (playing_) out.push_back(&main_);
    for (Voice& v : oneShots_) out.push_back(&v);
    return out;
}

void AudioSource::release(Voice& v) {
    if (v.device)
        if (auto* s = system()) s->releaseVoice(v);
    v.device = 0;
    v.devicePaused = false;
}

void AudioSource::onEnable() {
    engine().service<AudioSystem>().add(*this);
    if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
    stop();
    if (auto* s = system()) s->remove(*this);
}

void AudioSource::onDestroy() {
    stop();
    if (auto* s = system()) s->remove(*this);
}

}  // namespace hh
