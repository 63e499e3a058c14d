/*
 * Puts a bed with its own hiding view into the level and follows the player through entering,
 * hiding, leaving and coming out. Entering the bed's trigger makes it the player's hidingCam and
 * shows the hide button; Hide and UnHide then swap the bed's view and the on-screen controls.
 * Placement needs frames to run before the trigger responds, whereas the results of Hide and
 * UnHide are checked straight after the call.
 */
#include <gtest/gtest.h>

#include "game/SettingsKeys.h"
#include "player/HidingCam.h"
#include "support/PlayerScene.h"

namespace hh::test {
namespace {

class PlayerHiding : public PlayerFixture {
protected:
    // A bed 6 m to the right of the start, with its hiding view as first child.
    static void AddBed(Scene& s) {
        GameObject& bed = AddTrigger(s, "Bed", {6, 1, 0}, Vector3(2.0f));
        // Created under the bed before anything else so that it is child 0, the index bedView
        // looks up.
        GameObject& view = s.createObject("BedView", &bed);
        view.addComponent<Camera>().depth = 1.0f;
        bed.addComponent<HidingCam>();
    }

    // The sensitivity has to be stored before the level loads, because the turning tests expect
    // angles derived from it.
    FirstPersonController& loadWithBed(float sensitivity = 5.0f) {
        store().setFloat(SettingsKeys::Sensitivity, sensitivity);
        FirstPersonController& p = loadLevel("1", AddBed);
        runFrames(2);
        return p;
    }
    // Needs loadWithBed to have run, as the bed is looked up by name and dereferenced unchecked.
    GameObject& bedView() { return scene().find("Bed")->transform().child(0)->gameObject(); }
    void enterBed() {
        place({6, kPlayerY, 0});
        // Gives the trigger time to notice the player; hidingCam is expected to be set once this
        // returns.
        runFrames(2);
    }
};

TEST_F(PlayerHiding, HidingOutsideABedDoesNothing) {
    FirstPersonController& p = loadWithBed();
    ui().hideButtonObject->setActive(true);  // even a button left on by mistake
    p.Hide();
    // What refuses the call is the lack of a surrounding bed, not the state of the button.
    EXPECT_FALSE(p.m_IsHidden);
    for (GameObject* control : controls()) EXPECT_TRUE(control->activeSelf()) << control->name();
    EXPECT_FALSE(ui().unHideButtonObject->activeSelf());
    EXPECT_FALSE(bedView().activeSelf());
}

TEST_F(PlayerHiding, TheBedOffersHidingAndHidingSwitchesTheViewAndControls) {
    FirstPersonController& p = loadWithBed();
    EXPECT_FALSE(bedView().activeSelf()) << "the hiding view starts off";
    enterBed();
    EXPECT_TRUE(ui().hideButtonObject->activeSelf());
    ASSERT_NE(p.hidingCam(), nullptr);

    p.Hide();
    EXPECT_TRUE(p.m_IsHidden);
    EXPECT_TRUE(bedView().activeSelf());
    for (GameObject* control : controls()) {
        if (control == ui().controlObjectE.get()) EXPECT_TRUE(control->activeSelf()) << "E is left as it was";
        else EXPECT_FALSE(control->activeSelf()) << control->name();
    }
    EXPECT_TRUE(ui().unHideButtonObject->activeSelf());
    EXPECT_FALSE(ui().hideButtonObject->activeSelf());

    // Leaving the volume while hidden keeps the place.
    place({0, kPlayerY, 0});
    runFrames(2);
    // The bed must be remembered here, because UnHide is called next from outside the volume and
    // still has to switch this bed's view off.
    EXPECT_NE(p.hidingCam(), nullptr);

    p.UnHide();
    EXPECT_FALSE(p.m_IsHidden);
    EXPECT_FALSE(bedView().activeSelf());
    EXPECT_FALSE(ui().unHideButtonObject->activeSelf());
    EXPECT_FALSE(ui().hideButtonObject->activeSelf()) << "the hide button comes back on re-entering only";
    for (GameObject* control : controls()) EXPECT_TRUE(control->activeSelf()) << control->name();
}

TEST_F(PlayerHiding, LeavingTheBedWithoutHidingWithdrawsTheOffer) {
    FirstPersonController& p = loadWithBed();
    enterBed();
    place({0, kPlayerY, 0});
    runFrames(2);
    EXPECT_FALSE(ui().hideButtonObject->activeSelf());
    EXPECT_EQ(p.hidingCam(), nullptr);
    // With the offer withdrawn, Hide is back to doing nothing, just as before the bed was entered.
    p.Hide();
    EXPECT_FALSE(p.m_IsHidden);
}

TEST_F(PlayerHiding, HidingWhilePausedRestartsTime) {
    FirstPersonController& p = loadWithBed();
    enterBed();
    // A scale of zero stands for the pause. No frame runs before the checks, so Hide and UnHide
    // must restore the scale themselves.
    engine->time().setTimeScale(0.0f);
    p.Hide();
    EXPECT_TRUE(p.m_IsHidden);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f);
    engine->time().setTimeScale(0.0f);
    p.UnHide();
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f);
}

struct HideTurnCase {
    const char* name;
    int controlType;
    float swipe, joystick;
    float expectedYaw;
};

class PlayerHidingTurn : public PlayerHiding, public ::testing::WithParamInterface<HideTurnCase> {};

TEST_P(PlayerHidingTurn, TheHidingViewTurnsWithTheStoredSensitivity) {
    const HideTurnCase c = GetParam();
    FirstPersonController& p = loadWithBed(5.0f);
    enterBed();
    p.Hide();
    // Type 0 takes the swipe and type 1 the joystick; both inputs are set below so that the unused
    // one can be seen to be ignored.
    PlayerLook::ControlType() = c.controlType;
    input().setSwipe("Horizontal1", c.swipe);
    input().setAxis("Horizontal1", c.joystick);
    runFrames(1);
    EXPECT_NEAR(YawOf(bedView().transform().localRotation()), c.expectedYaw, 1e-3f);
}

// A swipe of 20 counts as one joystick unit, so at sensitivity 5 either gives 20 / 20 × 5 = 5
// degrees in the frame.
INSTANTIATE_TEST_SUITE_P(Controls, PlayerHidingTurn,
                         ::testing::Values(HideTurnCase{"Swipe20", 0, 20.0f, 0.0f, 5.0f},
                                           HideTurnCase{"JoystickOne", 1, 0.0f, 1.0f, 5.0f},
                                           HideTurnCase{"JoystickIgnoresSwipe", 1, 20.0f, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerHiding, BeforeTheFirstHidingTheViewDoesNotTurnButAfterItKeepsFollowing) {
    FirstPersonController& p = loadWithBed(5.0f);
    input().setSwipe("Horizontal1", 20.0f);
    runFrames(1);
    // The swipe did arrive, but the view stays at zero because Hide has not been called yet.
    EXPECT_NEAR(YawOf(bedView().transform().localRotation()), 0.0f, 1e-4f);

    enterBed();
    p.Hide();
    p.UnHide();
    // The swipe is set again because it covers a single frame, and the one above is already spent.
    input().setSwipe("Horizontal1", 20.0f);
    runFrames(1);
    EXPECT_NEAR(YawOf(bedView().transform().localRotation()), 5.0f, 1e-3f) << "even out of the bed";
}

TEST_F(PlayerHiding, AHiddenPlayerKeepsLookingAround) {
    FirstPersonController& p = loadWithBed(5.0f);
    enterBed();
    p.Hide();
    input().setSwipe("Horizontal1", 20.0f);
    runFrames(1);
    // Measures the player's own body, which turns by the same 5 degrees as the hiding view does
    // for this swipe.
    EXPECT_NEAR(YawOf(playerObject().transform().rotation()), 5.0f, 1e-3f);
}

}  // namespace
}  // namespace hh::test
