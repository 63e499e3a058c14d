#pragma once
// The game's sounds, made by code at start so that the repository holds no binary audio.
//
// Every clip is deterministic for a seed. Positional sounds (steps, doors, glass, items) are mono;
// the music is mono too and loops without a seam (its length is whole bars).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace hh {

struct SynthSounds {
    std::vector<AudioClipPtr> footsteps;  // distinct variants, "footstep1" …
    AudioClipPtr jump, land;
    AudioClipPtr doorOpen, doorClose, unlock;
    AudioClipPtr eat, throwItem, glassBreak;
    AudioClipPtr caught;      // the sting when the enemy catches the player
    AudioClipPtr enemyStep;   // one heavy step; the enemy replays it while it walks
    AudioClipPtr music;       // background loop of a level
    AudioClipPtr chaseMusic;  // loop while the enemy pursues: fast, loud, pulsing
    AudioClipPtr menuMusic, loadingMusic;
    AudioClipPtr stinger;                      // the enemy has just seen the player
    AudioClipPtr heartbeat;                    // one beat; repeated faster as the enemy closes in
    AudioClipPtr scream;                       // the catch's scream over a hit
    AudioClipPtr winCue;                       // a short cue before the win window
    std::vector<AudioClipPtr> creaks, knocks;  // the house's own noises, placed at random

    std::vector<AudioClipPtr> all() const;
    // By asset name ("footstep2", "doorOpen", "chaseMusic" …); null when there is none.
    AudioClipPtr find(std::string_view name) const;
};

class ClipSynth {
public:
    // The device's own rate, so nothing is resampled; every oscillator is band-limited below it.
    static constexpr int kSampleRate = 48000;
    static constexpr int kFootstepVariants = 6;
    static constexpr int kAmbientVariants = 3;  // creaks and knocks each

    explicit ClipSynth(std::uint32_t seed = 1) : seed_(seed) {}

    AudioClipPtr footstep(int variant) const;
    AudioClipPtr jump() const;
    AudioClipPtr land() const;
    AudioClipPtr doorOpen() const;
    AudioClipPtr doorClose() const;
    AudioClipPtr unlock() const;
    AudioClipPtr eat() const;
    AudioClipPtr throwItem() const;
    AudioClipPtr glassBreak() const;
    AudioClipPtr caught() const;
    AudioClipPtr enemyStep() const;
    AudioClipPtr music() const;
    AudioClipPtr chaseMusic() const;
    AudioClipPtr menuMusic() const;
    AudioClipPtr loadingMusic() const;
    AudioClipPtr stinger() const;
    AudioClipPtr heartbeat() const;
    AudioClipPtr scream() const;
    AudioClipPtr creak(int variant) const;
    AudioClipPtr knock(int variant) const;
    AudioClipPtr winCue() const;

    // Every sound; `concurrently` makes the long loops on threads of their own (same samples).
    SynthSounds makeAll(bool concurrently = false) const;

private:
    std::uint32_t seed_;
};

// The set made one clip at a time, for a thread that must keep drawing between them: each
// step makes the next clip in the order a run first needs them (the menu's music first).
class SoundsInSteps {
public:
    explicit SoundsInSteps(std::uint32_t seed = 1);
    bool done() const;
    // Makes the next clip (or a clip's variants); false when none was left.
    bool step();
    // The clip of this asset name, made now with those before it when it is not made yet; null
    // when the set has none.
    AudioClipPtr get(std::string_view name);
    // The whole set, the clips still missing made now.
    const SynthSounds& finish();
    // What is made so far.
    const SynthSounds& sounds() const { return sounds_; }

private:
    ClipSynth synth_;
    SynthSounds sounds_;
    std::size_t next_ = 0;
};

// Starts making the run's sounds (seed 1) on worker threads and returns at once, so that the
// first scene that needs them waits for less. Call it at start-up; again does nothing. The
// browser has no threads: there nothing starts, and MakeGameSoundsStep makes them.
void PrepareGameSounds();
// In the browser, makes the next of the run's sounds; call it once a frame. False when there
// was nothing left to make, and always on the desktop.
bool MakeGameSoundsStep();
// One of the run's sounds by asset name ("menuMusic"): in the browser only it and the clips
// before it are made now, on the desktop it waits for the whole set as GameSounds does.
AudioClipPtr GameSound(std::string_view name);
// The run's sounds, shared by every scene: waits for them when PrepareGameSounds started them,
// else makes them now. Safe from any thread.
const SynthSounds& GameSounds();

}  // namespace hh
