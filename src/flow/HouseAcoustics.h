#pragma once
// How the house sounds: its rooms' reverb, and every placed sound muffled while a wall, a door
// or a floor stands between it and the listener.
#include "platform/core/Component.h"

namespace hh {

class HouseAcoustics : public Component {
    HH_COMPONENT(HouseAcoustics)
public:
    static constexpr float kMuffleRate = 4.0f;  // muffle gained or lost a second (0..1)

    // Scene-set: the rooms' reverb.
    float reverbDecay = 1.1f;  // seconds
    float reverbWet = 0.22f;   // 0..1

    void start() override;
    void update() override;
};

}  // namespace hh
