#pragma once
// The game's sounds, made by code at start so that the repository holds no binary audio.
//
// Every clip is deterministic for a seed. Positional sounds (steps, doors, glass, items) are mono;
// the music is mono too and loops without a seam (its length is whole bars).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/AudioClip.h"

namespace hh {

struct SynthSounds {
    std::vector<AudioClipPtr> footsteps;  // distinct variants, "footstep1" …
    AudioClipPtr jump, land;
    AudioClipPtr doorOpen, doorClose, unlock;
    AudioClipPtr eat, throwItem, glassBreak;
    AudioClipPtr caught;     // the sting when the enemy catches the player
    AudioClipPtr enemyStep;  // one heavy step; the enemy replays it while it walks
    AudioClipPtr music;      // background loop of a level
    AudioClipPtr chaseMusic; // loop while the enemy pursues: fast, loud, pulsing
    AudioClipPtr menuMusic, loadingMusic;

    std::vector<AudioClipPtr> all() const;
    // By asset name ("footstep2", "doorOpen", "chaseMusic" …); null when there is none.
    AudioClipPtr find(std::string_view name) const;
};

class ClipSynth {
public:
    static constexpr int kSampleRate = 22050;
    static constexpr int kFootstepVariants = 6;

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

    SynthSounds makeAll() const;

private:
    std::uint32_t seed_;
};

// The run's sounds, made on first use with seed 1 and shared by every scene.
const SynthSounds& GameSounds();

}  // namespace hh
