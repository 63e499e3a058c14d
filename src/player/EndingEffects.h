#pragma once
// What the player sees and hears as a day ends; the rules of the ending (flags, delays, windows)
// stay with FirstPersonController.
//
// The catch: the view turns to the enemy's face, the figure lunges, the view shakes and narrows,
// a red flash with grain passes over the picture, every other sound ducks under a scream over
// a hit, then silence and a picture that darkens until the game-over window comes.
// The win: the house's light comes up a little and a short cue plays.
//
// On the player's object, beside its AudioSource; the overlays are the canvas's "CatchFlash",
// "CatchGrain" and "EndShade" images, drawn under the windows.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "player/PlayerTargets.h"

namespace hh {

class AudioSource;
class Camera;
class Image;
class Light;
class Texture;

class EndingEffects : public Component {
    HH_COMPONENT(EndingEffects)
public:
    static constexpr float kTurnTime = 0.12f;    // seconds until the view is on the enemy's face
    static constexpr float kDuckTime = 0.15f;    // seconds for the other sounds to die away
    static constexpr float kWinLightUp = 0.35f;  // share the ambient light rises by at a win
    // Seconds from the catch to the red flash: just after the figure's lunge strikes.
    static constexpr float kFlashStart = PlayerCatcher::kLungeStrike + 0.02f;
    static constexpr float kFlashRise = 0.05f;  // seconds the flash takes to come up

    // Scene-set.
    AudioClipPtr screamClip;
    AudioClipPtr winClip;

    void start() override;
    void lateUpdate() override;

    void PlayCatch();
    void PlayWin();

    bool isCatching() const { return catching_; }
    float catchTime() const { return catchTime_; }  // game seconds since the catch

private:
    void turnView();
    void duckOtherSounds();
    void drawOverlays();
    void paintGrain();
    Routine LightUp();

    // Working state.
    bool catching_ = false;
    bool winning_ = false;
    float catchTime_ = 0.0f;
    Quaternion viewFrom_ = kIdentityRotation;
    float restFieldOfView_ = 65.0f;
    std::uint32_t grainSeed_ = 1;
    std::shared_ptr<Texture> grain_;

    // Found at start.
    Ref<AudioSource> ownSource_;
    Ref<Camera> camera_;
    Ref<Light> torch_;  // on the eye
    Ref<PlayerCatcher> enemy_;
    Ref<Image> flash_, grainImage_, shade_;
};

}  // namespace hh
