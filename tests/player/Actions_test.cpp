/*
 * Checks what the player controller does with the volumes it walks into and with the actions that
 * follow: collecting, activating, deactivating and eating. Each test builds its level through
 * loadLevel, which hands back the controller, then steps frames so that physics and the interface
 * catch up. Results are read both from the controller's fields and from the interface objects,
 * since an action has to change the two together. Button states set by hand come after the first
 * frames, because the interface hides its buttons when a level starts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/PlayerScene.h"

namespace hh::test {
namespace {

class PlayerActions : public PlayerFixture {};

// One volume on one level with the whole state expected afterwards; a false flag checks that the
// volume grants nothing extra.
struct CollectCase {
    const char* volume;
    const char* level;
    float removedAfter;  // seconds from entering
    bool key, loot, canActivate, canDisActivate;
    int food;
    // Picks the interface object that must be showing. A plain function pointer is enough because
    // the lambdas below capture nothing.
    GameObject* (*sign)(UIController&);
};

class PlayerCollects : public PlayerActions, public ::testing::WithParamInterface<CollectCase> {};

TEST_P(PlayerCollects, WalkingIntoAVolumeCollectsWhatItNames) {
    const CollectCase c = GetParam();
    FirstPersonController& p = loadLevel(c.level, [&](Scene& s) { AddTrigger(s, c.volume, {0, 1, 0}); });
    runFrames(2);  // the first physics step reports the overlap
    EXPECT_EQ(p.m_HasKey, c.key);
    EXPECT_EQ(p.m_HasLoot, c.loot);
    EXPECT_EQ(p.m_CanActivate, c.canActivate);
    EXPECT_EQ(p.m_CanDisActivate, c.canDisActivate);
    EXPECT_EQ(p.m_FoodCount, c.food);
    EXPECT_TRUE(c.sign(ui())->activeSelf());
    if (c.food > 0) {
        EXPECT_EQ(ui().foodCountText->text, "1");
    }

    // Brackets the removal from both sides: for 0.3 the volume must survive another 0.25 s and be
    // gone 0.1 s later. Food has 0.0, so only its absence is checked.
    if (c.removedAfter > 0.05f) {
        runSeconds(c.removedAfter - 0.05);
        EXPECT_NE(scene().find(c.volume), nullptr) << "still there shortly before its removal";
    }
    runSeconds(0.1);
    EXPECT_EQ(scene().find(c.volume), nullptr);
}

// ItemForDisactivate appears twice because it grants deactivation alone on level 2 but both
// permissions on level 4.
INSTANTIATE_TEST_SUITE_P(Volumes, PlayerCollects,
                         ::testing::Values(CollectCase{"Key", "1", 0.3f, true, false, false, false, 0,
                                                       [](UIController& u) { return u.keySign.get(); }},
                                           CollectCase{"ItemForDisactivate", "2", 0.4f, false, false, false, true, 0,
                                                       [](UIController& u) { return u.itemSign.get(); }},
                                           CollectCase{"ItemForDisactivate", "4", 0.4f, false, false, true, true, 0,
                                                       [](UIController& u) { return u.itemSign.get(); }},
                                           CollectCase{"Loot", "6", 0.4f, false, true, false, false, 0,
                                                       [](UIController& u) { return u.itemSign.get(); }},
                                           CollectCase{"Food", "1", 0.0f, false, false, false, false, 1,
                                                       [](UIController& u) { return u.eatButtonObject.get(); }}),
                         [](const auto& info) {
                             // Gives names such as KeyOnLevel1; the level keeps the two
                             // ItemForDisactivate cases apart, as test names must be unique.
                             return std::string(info.param.volume) + "OnLevel" + info.param.level;
                         });

// The places lie 6 m to either side of the item, so each move leaves one before entering the
// other. No frame runs between ActivateObject and the checks, so the win must come from the call
// itself.
TEST_F(PlayerActions, OnLevelFourTheDeactivationItemOpensBothPlacesAndActivatingWinsAtOnce) {
    FirstPersonController& p = loadLevel("4", [](Scene& s) {
        AddTrigger(s, "ItemForDisactivate", {0, 1, 0});
        AddTrigger(s, "ActivateObj", {6, 1, 0});
        AddTrigger(s, "DisActivateObj", {-6, 1, 0});
    });
    runFrames(2);
    place({6, kPlayerY, 0});
    runFrames(2);
    EXPECT_TRUE(ui().activateButtonObject->activeSelf());
    place({-6, kPlayerY, 0});
    runFrames(2);
    EXPECT_FALSE(ui().activateButtonObject->activeSelf()) << "leaving the place withdraws its offer";
    EXPECT_TRUE(ui().disActivateButtonObject->activeSelf());
    place({6, kPlayerY, 0});
    runFrames(2);
    p.ActivateObject();
    EXPECT_TRUE(p.m_ObjectActivated);
    EXPECT_FALSE(ui().activateButtonObject->activeSelf());
    EXPECT_TRUE(p.m_HasWon);
}

TEST_F(PlayerActions, ActivationIsNotOfferedWithoutTheItem) {
    loadLevel("10", [](Scene& s) { AddTrigger(s, "ActivateObj", {0, 1, 0}); });
    runFrames(3);
    EXPECT_FALSE(ui().activateButtonObject->activeSelf());
}

struct EatCase {
    int food;
    float expectedStamina;  // from 50
};

class PlayerEats : public PlayerActions, public ::testing::WithParamInterface<EatCase> {};

TEST_P(PlayerEats, EatingTheLastFoodAddsStaminaAndEmptiesTheLabel) {
    const EatCase c = GetParam();
    FirstPersonController& p = loadLevel("1", {}, [](FirstPersonController& f) { f.m_EatSound = TestClip("eat"); });
    runFrames(2);
    p.m_FoodCount = c.food;
    p.m_Stamina = 50.0f;
    // Label and button are made to match the count, so that with one food their clearing is a real
    // change.
    ui().foodCountText->text = c.food > 0 ? std::to_string(c.food) : "";
    ui().eatButtonObject->setActive(c.food > 0);
    AudioSource& audio = *playerObject().getComponent<AudioSource>();
    p.EatFood();
    EXPECT_FLOAT_EQ(p.m_Stamina, c.expectedStamina);
    EXPECT_EQ(p.m_FoodCount, 0);
    EXPECT_EQ(ui().foodCountText->text, "");
    EXPECT_FALSE(ui().eatButtonObject->activeSelf());
    EXPECT_EQ(audio.playingOneShots(), c.food > 0 ? 1 : 0);
}

// One food adds 25, so 50 becomes 75; with none the call must leave stamina alone and play no
// sound.
INSTANTIATE_TEST_SUITE_P(Food, PlayerEats, ::testing::Values(EatCase{1, 75.0f}, EatCase{0, 50.0f}));

// Eating takes 90 to 115 at first, which is why a frame has to run before stamina is compared with
// 100.
TEST_F(PlayerActions, EatingWithFoodLeftShowsWhatRemains) {
    FirstPersonController& p = loadLevel();
    runFrames(2);
    p.m_FoodCount = 2;
    p.m_Stamina = 90.0f;
    ui().eatButtonObject->setActive(true);
    p.EatFood();
    EXPECT_EQ(ui().foodCountText->text, "1");
    EXPECT_TRUE(ui().eatButtonObject->activeSelf());
    runFrames(1);
    EXPECT_FLOAT_EQ(p.m_Stamina, 100.0f) << "capped at the maximum the next frame";
}

// The callback fills target while loadLevel runs. Assigning the object and showing the button by
// hand tests DisActivateObject without any trigger volume.
TEST_F(PlayerActions, DeactivatingSwitchesTheObjectOff) {
    GameObject* target = nullptr;
    FirstPersonController& p = loadLevel("6", [&](Scene& s) { target = &s.createObject("Radio"); });
    p.m_ObjectToDisActivate = target;
    runFrames(2);
    ui().disActivateButtonObject->setActive(true);
    p.DisActivateObject();
    EXPECT_FALSE(target->activeSelf());
    EXPECT_TRUE(p.m_ObjectDisActivated);
    EXPECT_FALSE(ui().disActivateButtonObject->activeSelf());
    EXPECT_FALSE(p.m_HasWon) << "level 6 is won at home, not by deactivating";
}

}  // namespace
}  // namespace hh::test

namespace hh::test {
namespace {

// Renaming the canvas keeps the controller from finding its interface. The calls below must then
// get through without it, so reaching the last line is itself part of the test.
TEST_F(PlayerActions, APlayerWithoutItsInterfaceStillPlaysAndEveryActionEndsQuietly) {
    FirstPersonController& p = loadLevel("5", [](Scene& s) {
        s.find("Canvas")->setName("SomeOtherCanvas");
        AddPickable(s, "Cup", {0.8f, kEyeHeight, -1.5f});  // beside the way, not in it
        AddTrigger(s, "Food", {0, 1, 0});
    });
    input().setAxis("Vertical", 1.0f);
    runSeconds(0.5);
    EXPECT_EQ(p.m_FoodCount, 1) << "collecting still counts";
    EXPECT_LT(playerObject().transform().position().z, -1.0f) << "movement goes on";
    input().setAxis("Vertical", 0.0f);
    p.PickUpItem();
    p.DropButtonDown();
    runFrames(5);
    p.DropButtonUp();
    p.EatFood();
    p.ControlDoor();
    p.OpenLock();
    p.ActivateObject();
    p.DisActivateObject();
    p.Hide();
    p.UnHide();
    p.UpdateSensitOptions();
    p.GameOver();
    // Longer than the 3.5 s after which the catch tests expect the game-over window, so that
    // delayed step also runs without an interface.
    runSeconds(4.0);
    EXPECT_TRUE(p.m_IsCaught);
}

}  // namespace
}  // namespace hh::test
