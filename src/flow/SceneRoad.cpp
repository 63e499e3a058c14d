#include "flow/SceneRoad.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/input/Input.h"

namespace hh {

HH_REGISTER_COMPONENT(Logo, [](auto&) {})
HH_REGISTER_COMPONENT(MainMenuLoad, [](auto& t) { t.handler("LoadMainMenu", &MainMenuLoad::LoadMainMenu); })
HH_REGISTER_COMPONENT(MenuButton, [](auto& t) {
    t.field("sceneName", &MenuButton::sceneName);
    t.handler("ButtonClick", &MenuButton::ButtonClick);
})
HH_REGISTER_COMPONENT(SceneExit, [](auto&) {})

namespace {
constexpr const char* kBackKey = "Escape";
}

void Logo::start() { startRoutine(SplashSequence()); }

Routine Logo::SplashSequence() {
    // Frames, not seconds: frames drawn before the splash started count too.
    while (time().frameCount() < kSplashFrames) co_await NextFrame{};
    engine().loadScene("MainMenu");
}

void MainMenuLoad::awake() { invoke("LoadMainMenu", kDelay); }

void MainMenuLoad::LoadMainMenu() { engine().loadScene("MainMenu"); }

void MenuButton::update() {
    if (engine().service<Input>().keyHeld(kBackKey)) engine().quit();
}

void MenuButton::ButtonClick() { engine().loadScene(sceneName); }

void SceneExit::update() {
    if (engine().service<Input>().keyDown(kBackKey)) engine().loadScene("SchoolSceneMenu");
}

}  // namespace hh
