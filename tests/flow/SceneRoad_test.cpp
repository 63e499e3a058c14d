/*
 * Follows the ways between scenes: splash to menu, bootstrap to menu, menu button and back key.
 * Each test builds a tiny scene around one component, runs up to the frame or moment before the
 * change, then just past it. The name of the active scene shows the result.
 */
#include <gtest/gtest.h>

#include "flow/SceneRoad.h"
#include "platform/input/Input.h"
#include "support/FlowScene.h"

namespace hh::test {

class SceneRoadTest : public FlowScene {
protected:
    Input& input() { return engine->service<Input>(); }
};

TEST_F(SceneRoadTest, TheSplashLeavesForTheMenuAtFrame180) {
    loadScene([](Scene& s) { s.createObject("Logo").addComponent<Logo>(); }, "Splash");
    runFrames(179);
    EXPECT_EQ(activeName(), "Splash");
    runFrames(1);
    EXPECT_EQ(activeName(), "MainMenu");
}

// 150 frames in another scene and 29 in the splash make 179, and the next is the 180th. The count
// therefore belongs to the engine and does not start with the splash.
TEST_F(SceneRoadTest, FramesBeforeTheSplashStartedCountToo) {
    loadScene([](Scene&) {}, "Other");
    runFrames(150);
    loadScene([](Scene& s) { s.createObject("Logo").addComponent<Logo>(); }, "Splash");
    runFrames(29);
    EXPECT_EQ(activeName(), "Splash");
    runFrames(1);
    EXPECT_EQ(activeName(), "MainMenu");
}

TEST_F(SceneRoadTest, TheSplashCountsFramesNotSecondsOnASlowDevice) {
    loadScene([](Scene& s) { s.createObject("Logo").addComponent<Logo>(); }, "Splash");
    for (int i = 0; i < 179; ++i) engine->runFrame(1.0f / 30.0f);
    EXPECT_EQ(activeName(), "Splash") << "about six seconds at 30 frames a second";
    engine->runFrame(1.0f / 30.0f);
    EXPECT_EQ(activeName(), "MainMenu");
}

TEST_F(SceneRoadTest, TheBootstrapOpensTheMenuAfter2Point8Seconds) {
    loadScene([](Scene& s) { s.createObject("Boot").addComponent<MainMenuLoad>(); }, "Boot");
    // 2.7 seconds stop just short of the 2.8 and the further 0.2 passes it.
    runSeconds(2.7);
    EXPECT_EQ(activeName(), "Boot");
    runSeconds(0.2);
    EXPECT_EQ(activeName(), "MainMenu");
}

TEST_F(SceneRoadTest, HoldingTheBackKeyWithAMenuButtonQuitsAtOnce) {
    loadScene([](Scene& s) { s.createObject("Button").addComponent<MenuButton>().sceneName = "MainMenu"; }, "Any");
    runFrames(2);
    EXPECT_FALSE(engine->quitRequested());
    input().pressKey("Escape");
    runFrames(1);
    EXPECT_TRUE(engine->quitRequested()) << "not deferred to the release";
}

TEST_F(SceneRoadTest, AMenuButtonLoadsItsScene) {
    loadScene([](Scene& s) { s.createObject("Button").addComponent<MenuButton>().sceneName = "MainMenu"; }, "Any");
    runFrames(1);
    scene().findComponent<MenuButton>()->ButtonClick();
    // The click asks for the scene, and the test looks for it after the next frame.
    runFrames(1);
    EXPECT_EQ(activeName(), "MainMenu");
}

TEST_F(SceneRoadTest, PressingTheBackKeyWithSceneExitOpensTheSecondaryMenuOncePerPress) {
    int builds = 0;
    // The counter is captured by reference and the engine keeps this builder, so it must outlive
    // the frames run below. The new scene has an exit of its own, which sees the key still held.
    auto withExit = [&builds](Scene& s) {
        ++builds;
        s.createObject("Exit").addComponent<SceneExit>();
    };
    engine->setSceneBuilder("SchoolSceneMenu", withExit);
    loadScene([](Scene& s) { s.createObject("Exit").addComponent<SceneExit>(); }, "Any");
    runFrames(1);
    input().pressKey("Escape");
    runFrames(1);
    EXPECT_EQ(activeName(), "SchoolSceneMenu");
    runFrames(30);  // still held
    EXPECT_EQ(builds, 1);
    input().releaseKey("Escape");
    runFrames(1);
    input().pressKey("Escape");
    runFrames(1);
    // The second press comes from inside the secondary menu, which loads itself afresh.
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(engine->quitRequested());
}

TEST_F(SceneRoadTest, WithoutEitherComponentTheBackKeyDoesNothing) {
    loadLevel(4);
    runFrames(1);
    input().pressKey("Escape");
    runFrames(10);
    EXPECT_EQ(activeName(), "4");
    EXPECT_FALSE(engine->quitRequested());
}

}  // namespace hh::test
