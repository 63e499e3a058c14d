/*
 * Plays level "1" to a catch or a win and checks what is still heard and seen afterwards. The
 * fixture loads the scene, runs two frames and keeps raw pointers to its player, music, interface
 * and counter panel, so they hold only while that scene stays loaded. The tests call GameOver or
 * WinGame directly, then run the engine until the end window is due.
 */
#include <gtest/gtest.h>

#include "flow/SoundContr.h"
#include "flow/UIController.h"
#include "house/EnemyControl.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"
#include "player/FirstPersonController.h"
#include "scenes/GameScenes.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

// The ends of a day in the shipped day 1: what is heard and what is left on the screen.
class DayEndingScreens : public EngineFixture {
protected:
    DayEndingScreens() {
        RegisterGameScenes();
        engine->loadSceneNow("1");
        runFrames(2);
        player = scene().findWithTag("Player")->getComponent<FirstPersonController>();
        music = scene().findWithTag("Player")->getComponentInChildren<SoundContr>(true);
        ui = scene().find("Canvas")->getComponent<UIController>();
        foodCounter = scene().find("Canvas/FoodCounter");
    }

    bool chasePlaying() const {
        // Both halves matter: the same source also plays other music, which must not count as a
        // chase.
        return music->musicSource->isPlaying() && music->musicSource->clip() == music->catchClip;
    }

    FirstPersonController* player = nullptr;
    SoundContr* music = nullptr;
    UIController* ui = nullptr;
    GameObject* foodCounter = nullptr;  // the count's panel with its label
};

TEST_F(DayEndingScreens, TheChaseMusicStopsAtTheCatchAndStaysStoppedThroughTheGameOverWindow) {
    ASSERT_NE(music, nullptr);
    music->PlayCatchSound();
    ASSERT_TRUE(chasePlaying());
    player->GameOver();
    // No frame has run since GameOver, so the stop has to happen inside that call.
    EXPECT_FALSE(music->musicSource->isPlaying());
    // The enemy goes on asking for the chase clip every frame while it stands by the player.
    for (int frame = 0; frame < 5 * 60; ++frame) {
        music->PlayCatchSound();
        music->PlayMusicSound();
        runFrames(1);
        ASSERT_FALSE(music->musicSource->isPlaying()) << "frame " << frame;
    }
    EXPECT_TRUE(ui->gameOverWindow->activeSelf());
}

TEST_F(DayEndingScreens, TheCaughtScreenShowsNeitherTheStartNoticeNorTheFoodCounter) {
    ASSERT_TRUE(ui->startNotice && ui->startNotice->activeSelf());
    ASSERT_TRUE(foodCounter && foodCounter->activeInHierarchy());
    player->GameOver();
    runSeconds(3.6);
    EXPECT_TRUE(ui->gameOverWindow->activeSelf());
    EXPECT_FALSE(ui->startNotice && ui->startNotice->activeInHierarchy());
    EXPECT_FALSE(foodCounter->activeInHierarchy());
}

TEST_F(DayEndingScreens, TheWinScreenShowsNeitherTheStartNoticeNorTheFoodCounter) {
    ASSERT_NE(foodCounter, nullptr);
    player->WinGame();
    runSeconds(5.1);
    EXPECT_TRUE(ui->winWindow->activeSelf());
    // The run ends about 5.13 seconds after loading, before the notice's own six seconds are up,
    // so its timeout cannot explain its absence. A destroyed notice passes as well as a hidden
    // one.
    EXPECT_FALSE(ui->startNotice && ui->startNotice->activeInHierarchy());
    EXPECT_FALSE(foodCounter->activeInHierarchy());
}

}  // namespace
}  // namespace hh::test
