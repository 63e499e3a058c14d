/*
 * Checks the level interface: what it shows at the start, how its windows pause the game, where
 * continue, restart and exit lead, and when advertisements are offered. Tests load a numbered
 * level, run a frame so that it starts, and call the interface's methods directly. The time scale,
 * the active scene's name and the count of shown cards tell the result. Scene changes are checked
 * after at least one more frame, and the interface is fetched again once its scene has been
 * replaced.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/FlowScene.h"

namespace hh::test {

class LevelInterfaceTest : public FlowScene {
protected:
    GameObject& widget(const char* name) { return *scene().find(std::string("Canvas/") + name); }
    // Looks at the object's own flag and not at its parents, and takes an empty reference as not
    // shown.
    bool shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }
};

TEST_F(LevelInterfaceTest, StartHidesEveryPopupAndActionButtonAndWritesTheFoodCount) {
    loadLevel(3);
    runFrames(1);
    UIController& ui = interface();
    // The list holds pointers to the interface's own references, so the state read is that of the
    // objects it really uses.
    for (const Ref<GameObject>* o :
         {&ui.optionsWindow, &ui.tasksWindow, &ui.helpWindow, &ui.unHideButtonObject, &ui.hideButtonObject,
          &ui.eatButtonObject, &ui.gameOverWindow, &ui.winWindow, &ui.doorButtonObject, &ui.itemSign, &ui.keySign,
          &ui.lockButtonObject, &ui.activateButtonObject, &ui.disActivateButtonObject})
        EXPECT_FALSE(shown(*o));
    EXPECT_FALSE(ui.pickButton->gameObject().activeSelf());
    // The on-screen controls keep the scene's state.
    EXPECT_TRUE(shown(ui.controlObjectA));
    EXPECT_TRUE(shown(ui.controlObjectG));
    EXPECT_EQ(ui.foodCountText->text, "0");
    EXPECT_EQ(ui.playerComponent(), scene().findWithTag("Player")->getComponent<FirstPersonController>());
}

TEST_F(LevelInterfaceTest, TheSpawnCopyIsMadeAtTheSpawnPointBeforeAnythingStarts) {
    // These changes are made while the scene is being built. No frame runs before the search
    // below, so the copy must already exist when loading is done, and at the moved spawn point.
    loadLevel(2, [](Scene& s) {
        UIController& ui = *s.find("Canvas")->getComponent<UIController>();
        ui.spawnTemplate->transform().setParent(nullptr);
        ui.spawnPoint->setPosition({4, 1, -2});
    });
    Vector3 seen{};
    int copies = 0;
    for (auto& o : scene().objects())
        if (o->name() == "spawnTemplate") {
            ++copies;
            // Template and copy share a name, so the template is told apart by its address and
            // only the copy's position is kept.
            if (o.get() != interface().spawnTemplate.get()) seen = o->transform().position();
        }
    EXPECT_EQ(copies, 2) << "the template and its one copy";
    EXPECT_NEAR(seen.x, 4.0f, 1e-4f);
    EXPECT_NEAR(seen.y, 1.0f, 1e-4f);
    EXPECT_NEAR(seen.z, -2.0f, 1e-4f);
}

TEST_F(LevelInterfaceTest, TheStartNoticeGoesSixSecondsAfterTheStart) {
    loadLevel(1);
    // 5.8 seconds end just before the notice goes, and the further 0.4 reaches 6.2.
    runSeconds(5.8);
    EXPECT_NE(scene().find("Canvas/startNotice"), nullptr);
    runSeconds(0.4);
    EXPECT_EQ(scene().find("Canvas/startNotice"), nullptr);
}

TEST_F(LevelInterfaceTest, ClosingTheHelpWindowResumesTheGameWithTheTasksWindowStillOpen) {
    loadLevel(4);
    runFrames(1);
    UIController& ui = interface();
    ui.OpenCurrentTasksWindow();
    EXPECT_EQ(timeScale(), 0.0f);
    ui.OpenHelpWindow();
    EXPECT_EQ(timeScale(), 0.0f);
    const double pausedAt = engine->time().time();
    // Frames go on running while paused and only the game clock stands still.
    runFrames(30);
    EXPECT_EQ(engine->time().time(), pausedAt) << "no game time passes while paused";
    // Closing one window sets full speed again without regard to another that is still open.
    ui.CloseHelpWindow();
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(shown(ui.tasksWindow));
    EXPECT_FALSE(shown(ui.helpWindow));
    ui.CloseTasks();
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(shown(ui.tasksWindow));
}

TEST_F(LevelInterfaceTest, OpeningWindowsNeverOffersAnAdvertisementAndEachCloserDoes) {
    loadLevel(5);
    runFrames(1);
    adsReady();
    UIController& ui = interface();
    struct Case {
        void (UIController::*open)();
        void (UIController::*close)();
    };
    for (Case c : {Case{&UIController::OpenOptionsWindow, &UIController::CloseOptionsWindow},
                   Case{&UIController::OpenHelpWindow, &UIController::CloseHelpWindow},
                   Case{&UIController::OpenCurrentTasksWindow, &UIController::CloseTasks}}) {
        // The count keeps growing across the three cases, so each is measured against its own
        // starting value.
        const int before = ads().shownCount("");
        (ui.*c.open)();
        EXPECT_EQ(ads().shownCount(""), before);
        EXPECT_EQ(timeScale(), 0.0f);
        (ui.*c.close)();
        EXPECT_EQ(ads().shownCount(""), before + 1);
        EXPECT_EQ(timeScale(), 1.0f);
        // The card is put away so that the next case starts with none on the screen.
        ads().closeCard();
    }
}

TEST_F(LevelInterfaceTest, ContinueFromLevelSevenLoadsLevelEightThroughTheLoadingScreen) {
    loadLevel(7);
    runFrames(1);
    adsReady();
    interface().ContinueGame();
    runFrames(1);
    EXPECT_EQ(MainMenuScript::selectedLevel, 8);
    EXPECT_EQ(activeName(), "Loading");
    EXPECT_EQ(ads().shownCount("rewardedVideo"), 1);
    EXPECT_TRUE(ads().showing()) << "the card outlives the scene load";
}

// There is no level after 15, so continuing must not move the selection to 16.
TEST_F(LevelInterfaceTest, ContinueFromTheLastLevelReturnsToTheMenuAndKeepsTheSelectedLevel) {
    MainMenuScript::selectedLevel = 15;
    loadLevel(15);
    runFrames(1);
    interface().ContinueGame();
    runFrames(1);
    EXPECT_EQ(activeName(), "MainMenu");
    EXPECT_EQ(MainMenuScript::selectedLevel, 15);
}

TEST_F(LevelInterfaceTest, ContinueAsksForTheVideoEvenWithAdvertisingSwitchedOffAndRemoved) {
    loadLevel(7);
    runFrames(1);
    adsReady();
    ADSControl::adsSwitchedOff = true;
    store().setInt("AdsRemoved", 1);
    interface().ContinueGame();
    EXPECT_EQ(ads().shownCount("rewardedVideo"), 1);
}

TEST_F(LevelInterfaceTest, RestartWhilePausedStartsTheLevelAgainAtFullSpeed) {
    loadLevel(6);
    runFrames(1);
    // The new copy of the level would show "0" here, so a 5 that survived would give the old run
    // away.
    interface().playerComponent()->m_FoodCount = 5;  // a mark of the old run
    interface().OpenOptionsWindow();
    EXPECT_EQ(timeScale(), 0.0f);
    interface().RestartGame();
    runFrames(2);
    EXPECT_EQ(interface().foodCountText->text, "0") << "a fresh copy of the level";
    EXPECT_EQ(activeName(), "6");
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(interface().optionsWindow->activeSelf()) << "the new level starts with its windows closed";
    const double t = engine->time().time();
    runFrames(6);
    // Six frames at 60 a second are 0.1 seconds of game time, which shows that the clock really
    // runs at full speed again.
    EXPECT_NEAR(engine->time().time() - t, 0.1, 1e-6);
}

TEST_F(LevelInterfaceTest, ExitGoesToTheMenuAtFullSpeedAndOffersAnAdvertisement) {
    loadLevel(9);
    runFrames(1);
    adsReady();
    interface().OpenHelpWindow();
    // The exit is taken with the help window open, so it has to lift the pause itself or the menu
    // would start frozen.
    interface().ExitToMenu();
    runFrames(1);
    EXPECT_EQ(activeName(), "MainMenu");
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(ads().shownCount(""), 1);
}

TEST_F(LevelInterfaceTest, WithTheSwitchOffNoCloserNoExitAndNoRepeatingOfferShowsAnAdvertisement) {
    loadLevel(8);
    runFrames(1);
    adsReady();
    ADSControl::adsSwitchedOff = true;
    UIController& ui = interface();
    ui.OpenOptionsWindow();
    ui.CloseOptionsWindow();
    ui.OpenHelpWindow();
    ui.CloseHelpWindow();
    ui.OpenCurrentTasksWindow();
    ui.CloseTasks();
    ui.Show();
    // 1300 frames of 0.1 seconds are 130 seconds of play.
    for (int i = 0; i < 130 * 10; ++i) engine->runFrame(0.1f);  // past the first repeating offer
    EXPECT_EQ(ads().shownCount(""), 0);
    ui.ExitToMenu();
    runFrames(1);
    EXPECT_EQ(ads().shownCount(""), 0);
}

TEST_F(LevelInterfaceTest, TheRepeatingOfferComesAt120And420SecondsOfPlayNotCountingPauses) {
    loadLevel(10);
    runFrames(1);
    adsReady();
    const double start = engine->time().time();
    std::vector<double> offers;  // game seconds since the start
    auto run = [&](double seconds) {
        // Frames are 0.1 seconds long. Adding 0.5 rounds to the nearest whole count, so a product
        // a hair too small does not lose a frame.
        const int frames = static_cast<int>(seconds * 10 + 0.5);
        for (int i = 0; i < frames; ++i) {
            engine->runFrame(0.1f);
            if (ads().showing()) {
                offers.push_back(engine->time().time() - start);
                ads().closeCard();
            }
        }
    };
    run(60);
    interface().OpenHelpWindow();
    // If pauses counted, an offer would fall due during this stretch and be recorded at 60 game
    // seconds.
    run(90);  // paused: no game time
    interface().CloseHelpWindow();
    ASSERT_TRUE(ads().showing()) << "closing the window offers one";
    // Closed here, outside the helper, so that the card from closing the window is not recorded
    // among the repeating offers.
    ads().closeCard();
    // This brings play to 460 seconds, past the offers at 120 and 420.
    run(400);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_NEAR(offers[0], 120.0, 0.15);
    EXPECT_NEAR(offers[1], 420.0, 0.15);
}

TEST_F(LevelInterfaceTest, ShowCommercialAsksWhateverTheSwitchSays) {
    loadLevel(2);
    runFrames(1);
    adsReady();
    ADSControl::adsSwitchedOff = true;
    interface().ShowCommercial();
    EXPECT_EQ(ads().shownCount(""), 1);
}

TEST_F(LevelInterfaceTest, TheLevelStartChecksTheRemotePage) {
    LocalHttpServer server;
    server.route("/switch.txt", HttpReply::Whole(200, "off"));
    // The server must be up and its route set before the engine is restarted with the address,
    // because loading the level sends the request.
    restart(server.url("/switch.txt"));
    loadLevel(3);
    // The answer comes in later frames, so the test waits up to three seconds for the switch.
    ASSERT_TRUE(runUntil([] { return ADSControl::adsSwitchedOff; }, 3.0));
    EXPECT_EQ(server.hits("/switch.txt"), 1);
}

}  // namespace hh::test
