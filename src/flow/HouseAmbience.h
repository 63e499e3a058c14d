#pragma once
// The house's own noises: a creak or a distant knock now and then, placed at random a few rooms
// from the player, so that the house sounds lived in around them. They duck under a chase and
// end with the day.
//
// On its own scene object with a spatial AudioSource; the object is moved to each noise.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace hh {

class SoundContr;

class HouseAmbience : public Component {
    HH_COMPONENT(HouseAmbience)
public:
    static constexpr float kGapMin = 5.0f, kGapMax = 14.0f;     // seconds between noises
    static constexpr float kNearest = 5.0f, kFarthest = 12.0f;  // metres from the player
    static constexpr float kChaseLevel = 0.3f;                  // their level under a chase

    // Scene-set.
    std::vector<AudioClipPtr> noises;

    void start() override;
    void update() override;

    int noisesPlayed() const { return played_; }

private:
    // Its own generator: the house's noises never move the game's random stream.
    float draw(float lo, float hi);
    void playNext();

    // Working state.
    std::uint32_t rng_ = 1;
    float untilNext_ = kGapMin;
    int played_ = 0;
    // Found at start.
    Ref<AudioSource> voice_;
    Ref<Transform> player_;
    Ref<SoundContr> music_;
};

}  // namespace hh
