/*
 * Runs the player through a loaded level to check that the stored look inversion, field of view
 * and head bob reach the camera. An option gets there by one of two routes: it is in the store
 * before loadLevel, or it is written while the options window is open and applied by
 * CloseOptionsWindow. Input is then held for a known number of frames and the result is read from
 * the camera's transform or its field of view.
 */
#include <gtest/gtest.h>

#include "game/SettingsKeys.h"
#include "menu/ComfortOptions.h"
#include "support/PlayerScene.h"

namespace hh::test {
namespace {

class PlayerComfortTest : public PlayerFixture {
protected:
    // Dereferences the main camera without a check, so a level must be loaded first.
    Camera& camera() { return *Camera::main(scene()); }
};

struct InvertCase {
    const char* name;
    // When false the key is left unwritten and invertLook is ignored, which exercises the default.
    bool storeKey;
    int invertLook;
    float vertical;       // joystick axis held, + up
    float expectedPitch;  // after one frame, + looks down
};

class PlayerInvertLook : public PlayerComfortTest, public ::testing::WithParamInterface<InvertCase> {};

TEST_P(PlayerInvertLook, TheStoredOptionDecidesWhichWayUpTurnsTheView) {
    const InvertCase c = GetParam();
    store().setFloat(SettingsKeys::Sensitivity, 10.0f);  // 6 degrees of pitch a frame at full deflection
    if (c.storeKey) store().setInt(SettingsKeys::InvertLook, c.invertLook);
    loadLevel();
    runFrames(2);
    PlayerLook::ControlType() = 1;
    input().setAxis("Vertical1", c.vertical);
    // Exactly one frame, because the axis stays held and a second frame would add another 6
    // degrees.
    runFrames(1);
    EXPECT_NEAR(PitchOf(cameraTransform().localRotation()), c.expectedPitch, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Options, PlayerInvertLook,
                         ::testing::Values(InvertCase{"AbsentKeyLooksUpOnUp", false, 0, 1.0f, -6.0f},
                                           InvertCase{"OffLooksUpOnUp", true, 0, 1.0f, -6.0f},
                                           InvertCase{"OnLooksDownOnUp", true, 1, 1.0f, 6.0f},
                                           InvertCase{"OnLooksUpOnDown", true, 1, -1.0f, -6.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerComfortTest, InvertingInTheOptionsWindowTakesEffectWhenItCloses) {
    store().setFloat(SettingsKeys::Sensitivity, 10.0f);
    loadLevel();
    runFrames(2);
    ui().OpenOptionsWindow();
    // Written between opening and closing, since closing the window is what makes the player read
    // the option again.
    store().setInt(SettingsKeys::InvertLook, 1);  // what the window's toggle writes
    ui().CloseOptionsWindow();
    PlayerLook::ControlType() = 0;
    input().setSwipe("Vertical1", 20.0f);  // one joystick unit up: 6 degrees
    runFrames(1);
    // The same swipe without inversion would give -6, so the sign alone shows that the option was
    // applied.
    EXPECT_NEAR(PitchOf(cameraTransform().localRotation()), 6.0f, 1e-3f);
}

struct FovCase {
    const char* name;
    bool storeKey;
    float stored;
    float expected;
};

class PlayerFieldOfView : public PlayerComfortTest, public ::testing::WithParamInterface<FovCase> {};

TEST_P(PlayerFieldOfView, TheStoredFieldOfViewReachesTheMainCamera) {
    const FovCase c = GetParam();
    if (c.storeKey) store().setFloat(SettingsKeys::FieldOfView, c.stored);
    loadLevel();
    runFrames(1);
    EXPECT_FLOAT_EQ(camera().fieldOfView, c.expected);
}

// Stored values are held to 60 to 100 degrees: 20 comes out as 60 and 170 as 100, while a missing
// key gives 65.
INSTANTIATE_TEST_SUITE_P(Options, PlayerFieldOfView,
                         ::testing::Values(FovCase{"AbsentIsSixtyFive", false, 0.0f, 65.0f},
                                           FovCase{"Ninety", true, 90.0f, 90.0f},
                                           FovCase{"NarrowestIsSixty", true, 60.0f, 60.0f},
                                           FovCase{"BelowTheRangeIsSixty", true, 20.0f, 60.0f},
                                           FovCase{"AboveTheRangeIsAHundred", true, 170.0f, 100.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerComfortTest, FieldOfViewChangedInTheOptionsReachesTheCameraWhenTheWindowCloses) {
    loadLevel();
    runFrames(1);
    ui().OpenOptionsWindow();
    store().setFloat(SettingsKeys::FieldOfView, 95.0f);
    EXPECT_FLOAT_EQ(camera().fieldOfView, 65.0f) << "not yet: the window is still open";
    ui().CloseOptionsWindow();
    // No frame runs between closing and this check, so the close itself must update the camera.
    EXPECT_FLOAT_EQ(camera().fieldOfView, 95.0f);
}

TEST_F(PlayerComfortTest, HeadBobOffKeepsTheCameraAtRestWhileWalkingAndLanding) {
    store().setInt(SettingsKeys::HeadBob, 0);
    loadLevel();
    runFrames(30);
    // Taken after 30 frames so that the settling at the start of the level is not part of the rest
    // position.
    const Vector3 rest = cameraTransform().localPosition();
    input().setAxis("Vertical", 1.0f);
    // Keeps the largest offset over both the walk and the drop, so a single displaced frame fails
    // the test.
    float furthest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        runFrames(1);
        furthest = std::max(furthest, glm::length(cameraTransform().localPosition() - rest));
    }
    input().setAxis("Vertical", 0.0f);
    place({0, 2.5f, 0});  // a drop that dips the camera when the bob is on
    for (int i = 0; i < 90; ++i) {
        runFrames(1);
        furthest = std::max(furthest, glm::length(cameraTransform().localPosition() - rest));
    }
    // Compared exactly: with the bob off the camera position must not be touched, not even by
    // rounding.
    EXPECT_EQ(furthest, 0.0f);
}

TEST_F(PlayerComfortTest, HeadBobTurnedOffMidWalkPutsTheCameraBackAtRest) {
    loadLevel();
    runFrames(30);
    const Vector3 rest = cameraTransform().localPosition();
    input().setAxis("Vertical", 1.0f);
    float furthest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        runFrames(1);
        furthest = std::max(furthest, glm::length(cameraTransform().localPosition() - rest));
    }
    // Stops here if the camera never moved, since returning to rest would then prove nothing.
    ASSERT_GT(furthest, 0.05f) << "the bob is on by default";
    ui().OpenOptionsWindow();
    store().setInt(SettingsKeys::HeadBob, 0);
    ui().CloseOptionsWindow();
    runFrames(2);
    // The walking input is still held, so a bob that was still running would show up in these
    // frames.
    for (int i = 0; i < 60; ++i) {
        runFrames(1);
        EXPECT_EQ(cameraTransform().localPosition(), rest) << "frame " << i;
    }
}

}  // namespace
}  // namespace hh::test
