#include "flow/SceneRoad.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/input/Input.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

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

bool SplashOver(const Time& time) {
#ifdef __EMSCRIPTEN__
    constexpr double kDesktopFramesPerSecond = 60.0;  // by which the splash's frames were timed
    // The browser paints at its own rate (a software GPU, a busy phone), so a window's splash
    // there lasts what the desktop's frames last, counted from the page's load as the frames
    // count from the application's start: the desktop's frame 180 starts 179 frames after its
    // first. Fixed-time runs keep the frames: one seed, one run.
    if (time.measuredFrames())
        return emscripten_get_now() >= 1000.0 * static_cast<double>(Logo::kSplashFrames - 1) / kDesktopFramesPerSecond;
#endif
    return time.frameCount() >= Logo::kSplashFrames;
}

}  // namespace

void Logo::start() { startRoutine(SplashSequence()); }

Routine Logo::SplashSequence() {
    // Counted from the application's start: frames drawn before the splash started count too.
    while (!SplashOver(time())) co_await NextFrame{};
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
