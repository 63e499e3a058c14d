#pragma once
// A sound emitter on a scene object: one clip played with play(), and any number of
// overlapping one-shots.
//
// Playing state is kept in game time whether or not a device is open: a clip plays for its
// length in game seconds, stands still while the time scale is 0, and a looped clip plays until
// stopped. The device (when there is one) follows that state at the end of every frame.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace hh {

class AudioSystem;

class AudioSource : public Component {
    HH_COMPONENT(AudioSource)
public:
    // Scene-set.
    float volume = 1.0f;        // 0..1
    bool loop = false;          // the main clip repeats until stop()
    bool playOnAwake = false;   // play the clip when the source is switched on
    bool spatial = false;       // true: 3D at the object's position (mono clips); false: 2D
    float minDistance = 1.0f;   // full volume inside this distance (metres, 3D only)
    float maxDistance = 50.0f;  // no further fading beyond this distance (metres, 3D only)
    // Working state of the game's mix: fades and ducking (0..1) multiply `volume`, so that the
    // player's volume setting stays as they set it.
    float fade = 1.0f;
    // Working state of the house's acoustics: 0 heard in the open … 1 heard through walls (the
    // device takes the highs away; the state is kept the same without one).
    float muffle = 0.0f;

    const AudioClipPtr& clip() const { return clip_; }
    // The clip the source already holds changes nothing (a playing clip keeps playing); another
    // clip stops the one playing, so isPlaying() is false right after.
    void setClip(AudioClipPtr clip);

    // Starts the clip from its beginning (restarts it when playing). Clips with captions are
    // told to the audio system's sound listeners as they start and end (AudioSystem.h).
    void play();
    // Stops the clip and every one-shot.
    void stop();
    // Plays `clip` once at volume × volumeScale, beside whatever else plays; the main clip is
    // left alone.
    void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // The main clip is playing (one-shots do not count).
    bool isPlaying() const;
    // One-shots still sounding.
    int playingOneShots() const;
    // Game seconds into the main clip (0 when stopped).
    float playbackTime() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // One playing sound, kept in game time; `device` is the audio system's handle.
    struct Voice {
        AudioClipPtr clip;
        double startedAt = 0.0;  // game seconds
        float volumeScale = 1.0f;
        unsigned device = 0;
        bool devicePaused = false;
    };
    // For the audio system: drops voices that have ended and gives their device handles back.
    void collectFinished();
    std::vector<Voice*> voices();
    const Voice* mainVoice() const { return playing_ ? &main_ : nullptr; }

private:
    bool voiceSounding(const Voice& v) const;
    // Tells the sound listeners that `clip` started (or ended) here, when it has that caption.
    void tell(bool started, const AudioClipPtr& clip);
    void release(Voice& v);
    AudioSystem* system() const;

    AudioClipPtr clip_;
    bool playing_ = false;
    Voice main_;
    std::vector<Voice> oneShots_;
};

}  // namespace hh
