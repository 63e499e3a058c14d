/*
 * Checks what the player controller offers for the thing in the middle of the view, and what
 * happens when the offer is taken. A test places a box, door or padlock ahead of the eye and steps
 * a few frames; the controller then picks its target, shows the matching button and adds an action
 * to it. Clicking that button, or calling the controller directly, leads on to carrying, charging
 * and throwing an item, or to working a door or lock. Aim is only re-evaluated as frames run, so a
 * change of view or key needs at least one frame before the interface is checked.
 */
#include <gtest/gtest.h>

#include "house/DoorContrScript.h"
#include "house/LockControl.h"
#include "platform/core/Layers.h"
#include "platform/render/Animator.h"
#include "support/PlayerScene.h"

namespace hh::test {
namespace {

class PlayerAiming : public PlayerFixture {
protected:
    // A box whose near face is `distance` metres in front of the eye (the view looks along -z).
    static Vector3 InFront(float distance, float depth = 0.2f) { return {0, kEyeHeight, -(distance + depth / 2)}; }

    Button& pickButton() { return *ui().pickButton; }
};

struct ReachCase {
    float distance;
    bool offered;
};

class PlayerPickReach : public PlayerAiming, public ::testing::WithParamInterface<ReachCase> {};

// The cases put the limit of reach between 2.7 and 2.9 m. Three frames run so that an action added
// again on each frame would show up as a count above one.
TEST_P(PlayerPickReach, PickButtonIsOfferedWithinReachOnly) {
    const ReachCase c = GetParam();
    FirstPersonController& p = loadLevel("1", [&](Scene& s) { AddPickable(s, "Cup", InFront(c.distance)); });
    runFrames(3);
    EXPECT_EQ(pickButton().gameObject().activeSelf(), c.offered);
    EXPECT_EQ(p.m_HeldItem.get() == scene().find("Cup"), c.offered);
    EXPECT_EQ(pickButton().onClick.actionCount(), c.offered ? 1u : 0u) << "the action is added once";
}

INSTANTIATE_TEST_SUITE_P(Distances, PlayerPickReach,
                         ::testing::Values(ReachCase{2.7f, true}, ReachCase{2.9f, false}, ReachCase{1.0f, true}));

// Three kinds of view are told apart: an item, some other surface within reach, and nothing at
// all. Only the last one hides the button, and m_HeldItem keeps the cup even then, so a filled
// m_HeldItem does not mean that an item is offered or carried.
TEST_F(PlayerAiming, LookingFromAnItemToAWallKeepsTheOfferButOpenSpaceWithdrawsIt) {
    FirstPersonController& p = loadLevel("1", [](Scene& s) {
        AddPickable(s, "Cup", InFront(1.5f));
        AddBox(s, "Wall", {2.0f, 1.5f, 0}, {0.2f, 3, 4});  // 1.9 m to the right
    });
    runFrames(3);
    ASSERT_TRUE(pickButton().gameObject().activeSelf());

    aim(90.0f);  // the wall
    runFrames(3);
    EXPECT_TRUE(pickButton().gameObject().activeSelf());
    EXPECT_EQ(p.m_HeldItem.get(), scene().find("Cup"));

    aim(-90.0f);  // open space
    runFrames(1);
    EXPECT_FALSE(pickButton().gameObject().activeSelf());
    EXPECT_EQ(p.m_HeldItem.get(), scene().find("Cup")) << "the candidate stays; only the button goes";
}

TEST_F(PlayerAiming, PickingUpPutsTheItemInTheHandAndOffersTheThrow) {
    FirstPersonController& p = loadLevel("1", [](Scene& s) { AddPickable(s, "Cup", InFront(1.5f)); });
    runFrames(3);
    ASSERT_TRUE(pickButton().click());
    GameObject& cup = *scene().find("Cup");
    RigidBody& body = *cup.getComponent<RigidBody>();
    EXPECT_TRUE(p.m_IsHolding);
    // The item becomes a sibling of the hand anchor, not its child, so its position has to be
    // matched to the anchor separately.
    EXPECT_EQ(cup.transform().parent(), handAnchor().parent());
    EXPECT_NEAR(glm::distance(cup.transform().position(), handAnchor().position()), 0.0f, 1e-4f);
    // While carried, the body has no mass or gravity and a high drag, so that physics does not
    // pull it out of the hand; the throw test checks that mass and gravity come back.
    EXPECT_FLOAT_EQ(body.mass, 0.0f);
    EXPECT_FALSE(body.useGravity);
    EXPECT_FLOAT_EQ(body.drag, 10.0f);
    EXPECT_FLOAT_EQ(body.angularDrag, 10.0f);
    EXPECT_FALSE(pickButton().gameObject().activeSelf());
    // The pick action is removed along with the button, so a later item starts from an empty list
    // and one click cannot pick up twice.
    EXPECT_EQ(pickButton().onClick.actionCount(), 0u);
    EXPECT_TRUE(ui().dropButton->gameObject().activeSelf());
    EXPECT_FALSE(ui().throwPowerSlider->gameObject().activeSelf());

    // The held item goes with the player.
    input().setAxis("Vertical", 1.0f);
    runSeconds(1.0);
    EXPECT_NEAR(glm::distance(cup.transform().position(), handAnchor().position()), 0.0f, 1e-3f);
}

// Here the permission comes from carrying the item, not from walking into a volume, so it has to
// end with the carrying. Press and release follow with no frame between them, which throws at zero
// power but still lets go.
TEST_F(PlayerAiming, HoldingTheActivationItemOnLevelTenOffersActivationAndThrowingItWithdrawsIt) {
    FirstPersonController& p = loadLevel("10", [](Scene& s) { AddPickable(s, "ItemForActivate", InFront(1.5f)); });
    runFrames(3);
    ASSERT_TRUE(pickButton().click());
    EXPECT_TRUE(p.m_CanActivate);
    EXPECT_TRUE(ui().itemSign->activeSelf());
    p.DropButtonDown();
    p.DropButtonUp();
    EXPECT_FALSE(p.m_CanActivate);
    EXPECT_FALSE(ui().itemSign->activeSelf());
}

struct ThrowCase {
    const char* name;
    int chargeFrames;     // frames between pressing and releasing the throw button
    float expectedPower;  // the meter sweeps 0 → 2.3 → 0 at 0.07 a frame
};

class PlayerThrow : public PlayerAiming, public ::testing::WithParamInterface<ThrowCase> {};

// The velocity is compared before another frame runs, so gravity and drag have not yet changed it
// and it equals the impulse on a 1 kg body. At power 0.7 that is (0, 3.5, -7).
TEST_P(PlayerThrow, ReleasePowerFollowsTheSweepAndScalesTheImpulse) {
    const ThrowCase c = GetParam();
    FirstPersonController& p = loadLevel("1", [](Scene& s) { AddPickable(s, "Cup", InFront(1.5f)); });
    runFrames(3);
    ASSERT_TRUE(pickButton().click());
    runFrames(2);
    p.DropButtonDown();
    EXPECT_TRUE(p.m_IsChargingThrow);
    EXPECT_TRUE(ui().throwPowerSlider->gameObject().activeSelf());
    runFrames(c.chargeFrames);
    p.DropButtonUp();
    EXPECT_NEAR(p.m_ThrowPower, c.expectedPower, 1e-3f);
    EXPECT_FALSE(p.m_IsChargingThrow);
    EXPECT_FALSE(p.m_IsHolding);
    EXPECT_FALSE(ui().throwPowerSlider->gameObject().activeSelf());
    EXPECT_FALSE(ui().dropButton->gameObject().activeSelf());

    GameObject& cup = *scene().find("Cup");
    RigidBody& body = *cup.getComponent<RigidBody>();
    EXPECT_EQ(cup.transform().parent(), nullptr);
    EXPECT_FLOAT_EQ(body.mass, 1.0f);
    EXPECT_TRUE(body.useGravity);
    // Looking level along -z: impulse (10 f.x, f.y + 5, 10 f.z) × power on a 1 kg body.
    const Vector3 expected = Vector3(0.0f, 5.0f, -10.0f) * c.expectedPower;
    EXPECT_NEAR(glm::distance(body.velocity(), expected), 0.0f, 1e-3f);
}

// Ten frames give 10 × 0.07 = 0.7. After 33 the sweep stands at 2.31, which is read as the maximum
// 2.3; ten frames later it is 2.31 - 0.7 = 1.61, so the way down starts from the overshoot and not
// from 2.3.
INSTANTIATE_TEST_SUITE_P(Sweep, PlayerThrow,
                         ::testing::Values(ThrowCase{"ReleasedAtOnce", 0, 0.0f}, ThrowCase{"Rising", 10, 0.7f},
                                           ThrowCase{"AtTheTop", 33, 2.3f}, ThrowCase{"Falling", 43, 1.61f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerAiming, ThrowAtThePowerMeterTopGoesUpAndAwayAlongTheView) {
    FirstPersonController& p = loadLevel("1", [](Scene& s) { AddPickable(s, "Cup", InFront(1.5f)); });
    runFrames(3);
    ASSERT_TRUE(pickButton().click());
    aim(0.0f, -30.0f);  // look up 30 degrees
    runFrames(2);
    p.DropButtonDown();
    runFrames(33);
    p.DropButtonUp();
    // The direction is taken from the camera, so the check follows the real view. At 30 degrees
    // up, f is about (0, 0.5, -0.87) and the velocity about (0, 12.65, -19.9).
    const Vector3 f = cameraTransform().forward();
    const Vector3 v = scene().find("Cup")->getComponent<RigidBody>()->velocity();
    EXPECT_NEAR(v.x, 23.0f * f.x, 1e-3f);
    EXPECT_NEAR(v.y, 2.3f * (f.y + 5.0f), 1e-3f);
    EXPECT_NEAR(v.z, 23.0f * f.z, 1e-3f);
}

// The Pick tag alone makes the box an item. With no RigidBody there is nothing to restore or push
// on release, so the throw comes down to detaching it.
TEST_F(PlayerAiming, AnItemWithoutABodyIsCarriedAndPutDown) {
    FirstPersonController& p =
        loadLevel("1", [](Scene& s) { AddBox(s, "Note", InFront(1.5f), Vector3(0.2f)).setTag("Pick"); });
    runFrames(3);
    ASSERT_TRUE(pickButton().click());
    EXPECT_TRUE(p.m_IsHolding);
    p.DropButtonDown();
    runFrames(20);
    p.DropButtonUp();
    runFrames(3);
    EXPECT_FALSE(p.m_IsHolding);
    EXPECT_EQ(scene().find("Note")->transform().parent(), nullptr);
}

// --- doors and padlocks ---

struct DoorCase {
    const char* name;
    bool unlocked;
    const char* layer;
    bool offered;
};

class PlayerDoorAim : public PlayerAiming, public ::testing::WithParamInterface<DoorCase> {};

// Layer and lock decide different things. The layer alone makes the door the target and adds the
// button's action; the button shows only if the door is also unlocked. A locked door therefore has
// a target and an action behind a hidden button.
TEST_P(PlayerDoorAim, DoorButtonIsOfferedForAnUnlockedDoorOnTheDoorLayer) {
    const DoorCase c = GetParam();
    FirstPersonController& p = loadLevel("1", [&](Scene& s) {
        AddDoor(s, {0, 1.0f, -2.45f}, c.unlocked, Layers::nameToLayer(c.layer));  // 2.4 m ahead
    });
    runFrames(3);
    EXPECT_EQ(ui().doorButtonObject->activeSelf(), c.offered);
    const bool onDoorLayer = std::string(c.layer) == "DoorMainLayer";
    EXPECT_EQ(p.targetDoor() != nullptr, onDoorLayer);
    Button& doorButton = *ui().doorButtonObject->getComponent<Button>();
    EXPECT_EQ(doorButton.onClick.actionCount(), onDoorLayer ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Doors, PlayerDoorAim,
                         ::testing::Values(DoorCase{"Unlocked", true, "DoorMainLayer", true},
                                           DoorCase{"Locked", false, "DoorMainLayer", false},
                                           DoorCase{"OtherLayer", true, "Default", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both clicks happen without a frame between them, so they act on the same target and simply
// toggle it. Turning away must also drop the action, or the hidden button would stay bound to this
// door.
TEST_F(PlayerAiming, DoorButtonOpensAndClosesTheDoorAndLookingAwayWithdrawsIt) {
    loadLevel("1", [](Scene& s) { AddDoor(s, {0, 1.0f, -2.0f}, true, Layers::nameToLayer("DoorMainLayer")); });
    runFrames(3);
    Button& doorButton = *ui().doorButtonObject->getComponent<Button>();
    auto& door = *scene().find("Door")->getComponent<DoorContrScript>();
    ASSERT_TRUE(doorButton.click());
    EXPECT_TRUE(door.isOpen);
    ASSERT_TRUE(doorButton.click());
    EXPECT_FALSE(door.isOpen);
    aim(180.0f);
    runFrames(1);
    EXPECT_FALSE(ui().doorButtonObject->activeSelf());
    EXPECT_EQ(doorButton.onClick.actionCount(), 0u);
}

TEST_F(PlayerAiming, DoorButtonWithNothingAimedStillSoundsTheDoor) {
    FirstPersonController& p = loadLevel("1", {}, [](FirstPersonController& c) { c.m_DoorSound = TestClip("door"); });
    runFrames(3);
    AudioSource& audio = *playerObject().getComponent<AudioSource>();
    // Counted relative to what is already playing, so a sound from the level's start does not
    // affect the result.
    const int before = audio.playingOneShots();
    p.ControlDoor();
    EXPECT_EQ(audio.playingOneShots(), before + 1);
}

// Both starting states are tried because a button that stays hidden could not show whether the
// controller leaves it alone or actively hides it.
TEST_F(PlayerAiming, WithoutTheKeyAimingAtAPadlockLeavesTheLockButtonAsItWas) {
    for (bool shownBefore : {false, true}) {
        FirstPersonController& p = loadLevel("6", AddPadlockedDoor);
        runFrames(1);  // the interface hides its buttons when the level starts
        ui().lockButtonObject->setActive(shownBefore);
        runFrames(3);
        EXPECT_EQ(ui().lockButtonObject->activeSelf(), shownBefore);
        EXPECT_EQ(p.targetLock(), nullptr);
    }
}

struct LockCase {
    const char* level;
    bool wins;
};

class PlayerPadlock : public PlayerAiming, public ::testing::WithParamInterface<LockCase> {};

// The key flag is set directly, and one frame is enough for the aim to take it into account. The
// win is checked straight after the click, while the swap from lock button to door button needs
// another frame, as it comes from aiming again.
TEST_P(PlayerPadlock, WithTheKeyThePadlockIsOfferedAndOpenedAndOnSomeLevelsWins) {
    const LockCase c = GetParam();
    FirstPersonController& p = loadLevel(c.level, AddPadlockedDoor);
    runFrames(2);
    p.m_HasKey = true;
    runFrames(1);
    ASSERT_TRUE(ui().lockButtonObject->activeSelf());
    ASSERT_NE(p.targetLock(), nullptr);
    ASSERT_TRUE(ui().lockButtonObject->getComponent<Button>()->click());
    EXPECT_TRUE(scene().find("Door")->getComponent<DoorContrScript>()->isUnlocked);
    EXPECT_EQ(p.m_HasWon, c.wins);
    runFrames(1);
    EXPECT_FALSE(ui().lockButtonObject->activeSelf()) << "an opened padlock is no longer offered";
    EXPECT_TRUE(ui().doorButtonObject->activeSelf()) << "its door now is";
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayerPadlock, ::testing::Values(LockCase{"5", true}, LockCase{"6", false}),
                         [](const auto& info) { return std::string("Level") + info.param.level; });

}  // namespace
}  // namespace hh::test

namespace hh::test {
namespace {

TEST_F(PlayerFixture, ThePowerMeterKeepsSweepingWhileTheButtonIsHeld) {
    FirstPersonController& p = loadLevel("1", [](Scene& s) { AddPickable(s, "Cup", {0, kEyeHeight, -1.6f}); });
    runFrames(3);
    ASSERT_TRUE(ui().pickButton->click());
    p.DropButtonDown();
    p.DropButtonDown();  // a second press while charging is ignored
    runFrames(75);       // up in 33 frames, down in 33, then up again
    EXPECT_TRUE(p.m_IsChargingThrow);
    // Read before the release, so the thrown power can be compared with exactly what the meter
    // showed.
    const float meter = ui().throwPowerSlider->value();
    EXPECT_GT(meter, 0.5f);
    EXPECT_LT(meter, 0.7f);
    p.DropButtonUp();
    EXPECT_FLOAT_EQ(p.m_ThrowPower, meter);
    runFrames(5);
    EXPECT_FLOAT_EQ(ui().throwPowerSlider->value(), meter) << "released: the meter stops";
}

}  // namespace
}  // namespace hh::test
