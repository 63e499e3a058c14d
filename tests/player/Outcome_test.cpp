/*
 * Plays out how a day ends: performing a level's task records the win and later opens the win
 * window, while being caught leads to the game over window. Tests take the action, step time to
 * just before an expected delay, check that nothing has happened, then step past it. Progress is
 * read back from the completed levels in the store, which a win can raise but not lower. Once the
 * player is caught, a later win is refused.
 */
#include <gtest/gtest.h>

#include "game/SettingsKeys.h"
#include "support/PlayerScene.h"

namespace hh::test {
namespace {

class PlayerOutcome : public PlayerFixture {
protected:
    int completed() { return store().getInt(SettingsKeys::CompletedLevels); }
};

// How a day's task is done in a test.
enum class Task { Padlock, Deactivate, Activate, HomeWithLoot, EverythingThenHome };

// Both delays count from the action, so the window follows the win by windowAfter - winAfter: 15 -
// 10 = 5 s on level 10.
struct WinCase {
    int level;
    Task task;
    float winAfter;     // seconds from the action to the win being recorded
    float windowAfter;  // seconds from the action to the win window
};

class PlayerWinsLevel : public PlayerOutcome, public ::testing::WithParamInterface<WinCase> {
protected:
    // Performs the task; returns once the action has been taken.
    void perform(FirstPersonController& p, Task task) {
        // The ASSERT checks in here leave only this function when they fail; the calling test
        // carries on and its own checks fail after that.
        switch (task) {
            case Task::Padlock:
                p.m_HasKey = true;
                // The lock button needs a frame to respond to the key and the aimed padlock before
                // it can be clicked.
                runFrames(1);
                ASSERT_TRUE(ui().lockButtonObject->getComponent<Button>()->click());
                break;
            case Task::Deactivate: p.DisActivateObject(); break;
            case Task::Activate:
                // On these two levels the task item must be picked up first, which is what sets
                // m_CanActivate. The player has to be aiming at it by then.
                if (p.m_LevelNumber == 10 || p.m_LevelNumber == 11) {
                    ASSERT_TRUE(ui().pickButton->click());
                    ASSERT_TRUE(p.m_CanActivate);
                }
                p.ActivateObject();
                break;
            case Task::HomeWithLoot:
                p.m_HasLoot = true;
                // Moves the player into the "Home" trigger; the frame below lets the entry be
                // handled with the loot flag already set.
                place({8, kPlayerY, 8});
                runFrames(1);
                break;
            case Task::EverythingThenHome:
                p.m_HasLoot = true;
                p.m_ObjectActivated = true;
                p.m_ObjectDisActivated = true;
                place({8, kPlayerY, 8});
                runFrames(1);
                break;
        }
    }
};

std::string WinCaseName(const ::testing::TestParamInfo<WinCase>& info) {
    // Indexed by the enum's value, so the order must match Task. The task is part of the name
    // because level 7 appears twice and test names must be unique.
    static const char* names[] = {"Padlock", "Deactivate", "Activate", "HomeWithLoot", "EverythingThenHome"};
    return "Level" + std::to_string(info.param.level) + "By" + names[static_cast<int>(info.param.task)];
}

TEST_P(PlayerWinsLevel, TheLevelsTaskWinsTheDayAndShowsTheWindowAfterItsDelay) {
    const WinCase c = GetParam();
    // Every level gets the door, the home trigger and the item, so one scene serves whichever task
    // the case names.
    FirstPersonController& p = loadLevel(std::to_string(c.level), [](Scene& s) {
        AddPadlockedDoor(s);
        AddTrigger(s, "Home", {8, 1, 8}, Vector3(2.0f));
        AddPickable(s, "ItemForActivate", {0, kEyeHeight + 0.6f, -1.0f}, 0.2f);
    });
    // The item sits 0.6 m above the eye and 1 m ahead, about 31 degrees up, so a pitch of -30
    // points at it.
    aim(0.0f, -30.0f);  // at the task item, above the padlock
    runFrames(3);
    // The padlock is at eye level, so its cases look straight ahead instead.
    if (c.task == Task::Padlock) aim(0.0f, 0.0f);
    runFrames(1);
    ASSERT_EQ(p.m_LevelNumber, c.level);
    ASSERT_EQ(completed(), 0);

    perform(p, c.task);
    // Levels 10 and 11 win only when a 10 s sequence ends: no win yet at 9.9 s, then a win two
    // frames past 10 s. In the other cases the win is there at once.
    if (c.winAfter > 0.0f) {
        EXPECT_FALSE(p.m_HasWon);
        runSeconds(c.winAfter - 0.1);
        EXPECT_FALSE(p.m_HasWon);
        runSeconds(0.1 + 2.0 / 60.0);
    }
    EXPECT_TRUE(p.m_HasWon);
    EXPECT_EQ(completed(), c.level);

    // Waits until about 0.1 s before the window is due. For a 15 s window after a 10 s win that is
    // 4.9 s more, and the 0.2 s below goes past it.
    runSeconds(c.windowAfter - c.winAfter - 0.1);
    EXPECT_FALSE(ui().winWindow->activeSelf()) << "not before " << c.windowAfter << " s";
    runSeconds(0.2);
    EXPECT_TRUE(ui().winWindow->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PlayerWinsLevel,
                         ::testing::Values(WinCase{1, Task::Padlock, 0, 5}, WinCase{2, Task::Deactivate, 0, 5},
                                           WinCase{3, Task::Deactivate, 0, 5}, WinCase{4, Task::Activate, 0, 5},
                                           WinCase{5, Task::Padlock, 0, 5}, WinCase{6, Task::HomeWithLoot, 0, 5},
                                           WinCase{7, Task::Deactivate, 0, 5}, WinCase{7, Task::HomeWithLoot, 0, 5},
                                           WinCase{8, Task::HomeWithLoot, 0, 5}, WinCase{9, Task::HomeWithLoot, 0, 5},
                                           WinCase{10, Task::Activate, 10, 15}, WinCase{11, Task::Activate, 10, 15},
                                           WinCase{12, Task::Padlock, 0, 19}, WinCase{13, Task::Deactivate, 0, 5},
                                           WinCase{14, Task::HomeWithLoot, 0, 5}, WinCase{15, Task::Deactivate, 0, 5},
                                           // Any level: home after activating, deactivating and collecting the loot.
                                           WinCase{1, Task::EverythingThenHome, 0, 5},
                                           WinCase{12, Task::EverythingThenHome, 0, 19}),
                         WinCaseName);

struct NoWinCase {
    int level;
    Task task;
};

// Borrows the parameterized fixture for perform. Its tests use TEST_F, which supplies no
// parameter, so GetParam must not be called in them.
class PlayerDoesNotWin : public PlayerWinsLevel {};

TEST_F(PlayerDoesNotWin, OtherLevelsTasksDoNotEndTheDay) {
    // These tasks win on other levels but not on the one they are paired with here; the padlock,
    // for instance, wins level 5 but not level 6.
    const NoWinCase cases[] = {{6, Task::Padlock},      {12, Task::Deactivate},   {5, Task::Deactivate},
                               {1, Task::HomeWithLoot}, {13, Task::HomeWithLoot}, {7, Task::Padlock}};
    for (const NoWinCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        FirstPersonController& p = loadLevel(std::to_string(c.level), [](Scene& s) {
            AddPadlockedDoor(s);
            AddTrigger(s, "Home", {8, 1, 8}, Vector3(2.0f));
        });
        runFrames(3);
        perform(p, c.task);
        // Longer than the 10 s sequence, so a delayed win would be noticed as well as an immediate
        // one.
        runSeconds(11.0);
        EXPECT_FALSE(p.m_HasWon);
        EXPECT_EQ(completed(), 0);
    }
}

TEST_F(PlayerOutcome, ReachingHomeOnLevelSixWithoutTheLootDoesNothing) {
    FirstPersonController& p = loadLevel("6", [](Scene& s) { AddTrigger(s, "Home", {8, 1, 8}, Vector3(2.0f)); });
    runFrames(3);
    place({8, kPlayerY, 8});
    // Outlasts the 5 s that the win window takes on this level when the loot is brought home.
    runSeconds(6.0);
    EXPECT_FALSE(p.m_HasWon);
    EXPECT_FALSE(ui().winWindow->activeSelf());
}

TEST_F(PlayerOutcome, LastLevelDeactivationEndsInTheFinalSceneAndWinsTwice) {
    GameObject* finalScene = nullptr;
    FirstPersonController& p = loadLevel(
        "15", [&](Scene& s) { finalScene = &s.createObject("FinalScene"); }, [&](FirstPersonController&) {});
    // Assigned after loading but before the first frame, because the object is created inside the
    // scene callback.
    p.m_FinalSceneObject = finalScene;
    // Starts hidden so that its being active later can be put down to the deactivation.
    finalScene->setActive(false);
    runFrames(2);
    p.DisActivateObject();
    EXPECT_TRUE(p.m_HasWon);
    EXPECT_TRUE(finalScene->activeSelf());
    for (GameObject* control : controls()) {
        if (control == ui().controlObjectG.get()) EXPECT_TRUE(control->activeSelf()) << "G is left as it was";
        else EXPECT_FALSE(control->activeSelf()) << control->name();
    }
    // A win only raises the number, so without lowering it the second recording at 10 s would
    // leave no trace.
    store().setInt(SettingsKeys::CompletedLevels, 3);  // lowered behind the game's back
    runSeconds(10.1);
    EXPECT_EQ(completed(), 15) << "the sequence's end records the win again";
}

TEST_F(PlayerOutcome, CompletedLevelsIsOnlyEverRaised) {
    store().setInt(SettingsKeys::CompletedLevels, 7);
    FirstPersonController& p3 = loadLevel("3");
    runFrames(2);
    p3.WinGame();
    // Winning level 3 leaves the stored 7 alone; winning level 8 below raises it to 8. The store
    // outlives the level change.
    EXPECT_EQ(completed(), 7);
    FirstPersonController& p8 = loadLevel("8");
    runFrames(2);
    p8.WinGame();
    EXPECT_EQ(completed(), 8);
}

TEST_F(PlayerOutcome, CaughtWhileHoldingDropsTheItemFromViewAndShowsGameOverLater) {
    FirstPersonController& p = loadLevel(
        "1",
        [](Scene& s) {
            // Straight ahead at eye height, so the pick button works without aiming first.
            AddPickable(s, "Cup", {0, kEyeHeight, -1.6f});
        },
        [](FirstPersonController& f) { f.m_CaughtSound = TestClip("caught"); });
    runFrames(3);
    ASSERT_TRUE(ui().pickButton->click());
    ASSERT_TRUE(p.m_IsHolding);
    AudioSource& audio = *playerObject().getComponent<AudioSource>();
    p.GameOver();
    EXPECT_TRUE(p.m_IsCaught);
    EXPECT_FALSE(scene().find("Player/CameraHolder/Cup") != nullptr) << "the held item is out of view at once";
    for (GameObject* control : controls()) EXPECT_FALSE(control->activeSelf()) << control->name();
    EXPECT_EQ(audio.playingOneShots(), 1);
    // Together with the 0.2 s below this brackets the window's delay between 3.4 and 3.6 s.
    runSeconds(3.4);
    EXPECT_FALSE(ui().gameOverWindow->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(ui().gameOverWindow->activeSelf());
}

TEST_F(PlayerOutcome, ADayAlreadyLostCannotBeWonAfterwards) {
    FirstPersonController& p = loadLevel("10", [](Scene& s) { AddTrigger(s, "Home", {8, 1, 8}, Vector3(2.0f)); });
    runFrames(2);
    // Starts the sequence that would win by itself, which GameOver then interrupts after 2 s.
    p.ActivateObject();  // the win would come when the 10 s sequence ends
    runSeconds(2.0);
    p.GameOver();
    // Even a direct call is refused once the player has been caught.
    p.WinGame();
    EXPECT_FALSE(p.m_HasWon);
    // With the activation above, this meets every condition for winning by coming home, so only
    // the loss can prevent it.
    p.m_HasLoot = p.m_ObjectDisActivated = true;
    place({8, kPlayerY, 8});  // "Home" while the caught sequence runs
    // Covers the 8 s left of the sequence and the 5 s its win window would take, so either would
    // have shown by now.
    runSeconds(15.0);
    EXPECT_FALSE(p.m_HasWon);
    EXPECT_EQ(completed(), 0);
    EXPECT_FALSE(ui().winWindow->activeSelf());
    EXPECT_TRUE(ui().gameOverWindow->activeSelf());
}

TEST_F(PlayerOutcome, ASceneNotNamedByANumberPlaysAsLevelZero) {
    FirstPersonController& p = loadLevel("Attic");
    runFrames(2);
    EXPECT_EQ(p.m_LevelNumber, 0);
    // A win on level 0 has nothing to raise, so the number of completed levels stays at 0.
    p.WinGame();
    EXPECT_EQ(completed(), 0);
}

}  // namespace
}  // namespace hh::test
