#pragma once
// The small components that move the player along the scene road outside the levels: the
// splash timer, the delayed menu load, a scene button whose scene quits on the back key, and the
// back key of a secondary scene.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace hh {

// The splash: leaves for "MainMenu" once the application has run 180 frames (in a browser's
// window, once the page has been open for as long as 180 frames last at 60 a second).
class Logo : public Component {
    HH_COMPONENT(Logo)
public:
    static constexpr long kSplashFrames = 180;
    void start() override;

private:
    Routine SplashSequence();
};

// Opens the menu 2.8 game seconds after its creation. Never place it in "MainMenu" itself.
class MainMenuLoad : public Component {
    HH_COMPONENT(MainMenuLoad)
public:
    static constexpr float kDelay = 2.8f;
    void awake() override;
    void LoadMainMenu();
};

// A button that loads `sceneName`; while the back key is held the application quits.
class MenuButton : public Component {
    HH_COMPONENT(MenuButton)
public:
    std::string sceneName;
    void update() override;
    void ButtonClick();
};

// The back key, pressed, opens "SchoolSceneMenu" (once per press).
class SceneExit : public Component {
    HH_COMPONENT(SceneExit)
public:
    void update() override;
};

}  // namespace hh
