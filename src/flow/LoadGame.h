#pragma once
// The loading screen: one random hint, the music at the stored music volume, and a progress bar
// filled in random steps at random intervals; the level named by selectedLevel loads once it is
// full. Past 60 % it asks once for a simple advertisement.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/Ui.h"

namespace hh {

class LoadGame : public Component {
    HH_COMPONENT(LoadGame)
public:
    // Bounds of the wait between steps (game seconds) and of a step's fill, all inclusive.
    static constexpr float kMinStepWait = 0.9f;
    static constexpr float kMaxStepWait = 2.9f;
    static constexpr float kMinStepFill = 0.15f;
    static constexpr float kMaxStepFill = 0.22f;
    static constexpr float kFullAt = 0.99f;
    static constexpr float kCommercialAt = 0.6f;

    bool commercialShown = false;
    Ref<Image> progressImage;
    // Set at creation to the source on this object.
    Ref<AudioSource> audioSource;
    // Exactly one is shown.
    std::vector<Ref<GameObject>> hints;

    void awake() override;

    void ShowHint();
    void ShowCommercial();

    // Steps taken so far (tests and tools).
    int steps() const { return steps_; }

private:
    Routine FillProgress();

    int steps_ = 0;
};

}  // namespace hh
