#pragma once
// A breakable window pane. Any "Pick" item that uses gravity (dropped or thrown, not held)
// entering the pane's trigger volume breaks it once: child 0 (the whole pane) is hidden, child 1
// (the shards) is shown and removed 8 s later, and the breaking clip plays at the stored
// effects volume. The enemy does not hear it.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace hh {

class BreakGlassScript : public Component {
    HH_COMPONENT(BreakGlassScript)
public:
    // How long the shards stay after the break (seconds).
    static constexpr float kShardLifetime = 8.0f;

    AudioClipPtr breakClip;

    void start() override;
    void onTriggerEnter(Collider& other) override;

private:
    Ref<GameObject> intactGlass;
    Ref<GameObject> brokenGlass;
    Ref<AudioSource> breakSource;  // added to the pane's object at the break
    bool isBroken = false;
};

}  // namespace hh
