#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "flow/FocusPause.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Window.h"
#include "scenes/GameScenes.h"
#include "support/Display.h"
#include "support/FlowScene.h"

namespace hh::test {
namespace {

// The game's first level in a real window. The GL driver keeps allocations the leak checker
// cannot trace while a window is open, so this thread's allocations go unchecked meanwhile.
class FocusPauseTest : public FlowScene {
protected:
    FocusPauseTest() {
        if (__lsan_disable) __lsan_disable();
    }
    ~FocusPauseTest() override {
        engine.reset();
        if (__lsan_enable) __lsan_enable();
    }
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        WindowOptions options;
        options.width = 320;
        options.height = 180;
        options.vsync = false;
        window = &engine->installService(std::make_unique<Window>(*engine, options));
        if (!window->isOpen()) GTEST_SKIP() << "no window: " << window->error();
        RegisterGameScenes();
    }
    void focus(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window->sdlWindow());
        e.window.event = what;
        window->dispatch(e);
        // The pause reads the window's state at the start of every frame. It is made here and
        // called at once rather than through whole frames, whose event polls bring the focus
        // events of other tests' windows on the same virtual display.
        engine->service<FocusPause>().beginFrame();
    }
    bool muted() { return engine->service<AudioSystem>().muted(); }

    Window* window = nullptr;
};

TEST_F(FocusPauseTest, LosingTheFocusOpensTheOptionsWindowAndMutesUntilTheFocusReturns) {
    engine->loadSceneNow("1");
    runFrames(3);
    ASSERT_FALSE(interface().optionsWindow->activeSelf());
    ASSERT_EQ(timeScale(), 1.0f);

    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(interface().optionsWindow->activeSelf());
    EXPECT_EQ(timeScale(), 0.0f) << "paused as the options button pauses";
    EXPECT_TRUE(muted());

    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(muted());
    EXPECT_TRUE(interface().optionsWindow->activeSelf()) << "the player closes the window";
    EXPECT_EQ(timeScale(), 0.0f);
}

TEST_F(FocusPauseTest, MinimisingOverAnOpenWindowOrTheEndOfTheDayOpensNothingMore) {
    engine->loadSceneNow("1");
    runFrames(3);
    interface().OpenHelpWindow();
    focus(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(interface().optionsWindow->activeSelf()) << "the help window already pauses";
    EXPECT_TRUE(muted());
    focus(SDL_WINDOWEVENT_RESTORED);
    interface().CloseHelpWindow();
    interface().winWindow->setActive(true);
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(interface().optionsWindow->activeSelf());
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(muted());
}

TEST_F(FocusPauseTest, OutsideALevelLosingTheFocusOnlyMutes) {
    engine->loadSceneNow("MainMenu");
    runFrames(3);
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(muted());
    EXPECT_EQ(timeScale(), 1.0f);
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(muted());
}

TEST_F(FocusPauseTest, AGameMutedBeforeTheFocusWentStaysMutedWhenItReturns) {
    engine->loadSceneNow("1");
    runFrames(2);
    engine->service<AudioSystem>().setMuted(true);
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(muted());
}

}  // namespace
}  // namespace hh::test
