#pragma once
// How tense the picture is: rises quickly while the enemy pursues the player and settles slowly
// afterwards, into the scene's RenderSettings, whose vignette closes in with it (medium quality
// and up). Sits anywhere in a day's scene; finds the enemy by its tag when the scene starts and
// reads the pursuit from its pace.
#include "platform/core/Component.h"

namespace hh {

class NavAgent;

class ChaseTension : public Component {
    HH_COMPONENT(ChaseTension)
public:
    float riseTime = 0.4f;  // seconds from calm to full tension
    float fallTime = 2.5f;  // seconds from full tension back to calm

    void start() override;
    void update() override;

private:
    NavAgent* agent_ = nullptr;
    float tension_ = 0.0f;
};

}  // namespace hh
