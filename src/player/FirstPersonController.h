#pragma once
// The player: movement, look, stamina, aiming, the held item, actions on objects, hiding and
// the two endings of a day.
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Component.h"
#include "platform/Routine.h"

namespace hh {

class UIController;

class FirstPersonController : public Component {
    HH_COMPONENT(FirstPersonController)
public:
    // Read by the enemy and the interface.
    bool m_IsHidden = false;
    bool m_IsCaught = false;
    bool m_HasWon = false;
    int m_LevelNumber = 1;
    int m_FoodCount = 0;

    bool m_IsHolding = false;
    Ref<GameObject> m_HeldItem;
    AudioClipPtr m_CaughtSound;

    void start() override;

    // The enemy caught the player.
    void GameOver();

private:
    Routine CaughtSequence();

    Ref<UIController> m_Interface;
    Ref<AudioSource> m_Audio;
};

}  // namespace hh
