/*
 * Checks how stored sensitivity and volumes reach the player, how a frame of input turns the view,
 * and how footstep sounds are chosen. Yaw is read from the player's body and pitch from the
 * camera, since a look turns the two separately. Settings are stored before loading, and the
 * limits or clips a test needs are set in the callback passed to loadLevel. The footstep tests
 * detect steps by watching nextStepAt change as the player walks.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/SettingsKeys.h"
#include "support/PlayerScene.h"

namespace hh::test {
namespace {

class PlayerLookTest : public PlayerFixture {
protected:
    // Stores the value first and loads second, so the returned player has already picked it up.
    // The three frames let the level start before a test adds input.
    FirstPersonController& loadWithSensitivity(float sensitivity) {
        store().setFloat(SettingsKeys::Sensitivity, sensitivity);
        FirstPersonController& p = loadLevel();
        runFrames(3);
        return p;
    }
};

TEST_F(PlayerLookTest, StoredSensitivityTenGivesTenAcrossAndSixUpAndDown) {
    FirstPersonController& p = loadWithSensitivity(10.0f);
    EXPECT_FLOAT_EQ(p.m_MouseLook.XSensitivity, 10.0f);
    // Vertical sensitivity is 0.6 of horizontal: 10 gives 6 here, and 20 gives 12 in the options
    // test.
    EXPECT_FLOAT_EQ(p.m_MouseLook.YSensitivity, 6.0f);
    EXPECT_FLOAT_EQ(ui().sensitivitySlider->maxValue, 40.0f);
    EXPECT_FLOAT_EQ(ui().sensitivitySlider->value(), 10.0f);
    EXPECT_FLOAT_EQ(ui().soundVolumeSlider->maxValue, 1.0f);
    // Filling the sliders during loading must leave the stored value as it was.
    EXPECT_FLOAT_EQ(store().getFloat(SettingsKeys::Sensitivity), 10.0f);
}

TEST_F(PlayerLookTest, OptionsSlidersAreStoredAndApplied) {
    store().setFloat(SettingsKeys::Volume, 0.8f);
    store().setFloat(SettingsKeys::MusicVolume, 0.6f);
    FirstPersonController& p = loadWithSensitivity(5.0f);
    auto* music = scene().find("Player/Music")->getComponent<AudioSource>();
    EXPECT_FLOAT_EQ(music->volume, 0.6f) << "the music plays at the stored music volume from the start";
    EXPECT_FLOAT_EQ(playerObject().getComponent<AudioSource>()->volume, 0.8f);

    ui().sensitivitySlider->setValue(20.0f);
    ui().soundVolumeSlider->setValue(0.3f);
    ui().musicVolumeSlider->setValue(0.2f);
    // Copies the three slider values into the store and applies them to the look and both audio
    // sources at once; no frame runs before the checks.
    p.UpdateSensitOptions();
    EXPECT_FLOAT_EQ(store().getFloat(SettingsKeys::Sensitivity), 20.0f);
    EXPECT_FLOAT_EQ(store().getFloat(SettingsKeys::Volume), 0.3f);
    EXPECT_FLOAT_EQ(store().getFloat(SettingsKeys::MusicVolume), 0.2f);
    EXPECT_FLOAT_EQ(p.m_MouseLook.XSensitivity, 20.0f);
    EXPECT_FLOAT_EQ(p.m_MouseLook.YSensitivity, 12.0f);
    EXPECT_FLOAT_EQ(music->volume, 0.2f);
    EXPECT_FLOAT_EQ(playerObject().getComponent<AudioSource>()->volume, 0.3f);
}

struct LookCase {
    const char* name;
    int controlType;
    float swipe;     // touch axis, reference pixels this frame
    float joystick;  // virtual axis, held
    float expectedYaw;
};

class PlayerLookTurn : public PlayerLookTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(PlayerLookTurn, OneFrameOfLookTurnsTheBodyFromTheChosenControls) {
    const LookCase c = GetParam();
    loadWithSensitivity(5.0f);
    PlayerLook::ControlType() = c.controlType;
    // Both inputs are set in every case so that a control type reading the wrong one gives a wrong
    // angle.
    input().setSwipe("Horizontal1", c.swipe);
    input().setAxis("Horizontal1", c.joystick);
    runFrames(1);
    EXPECT_NEAR(YawOf(playerObject().transform().rotation()), c.expectedYaw, 1e-3f);
    EXPECT_NEAR(PitchOf(cameraTransform().rotation()), 0.0f, 1e-3f) << "no vertical input, no tilt";
}

// The turn is swipe / 20 × sensitivity, so -40 at sensitivity 5 gives -10 degrees, and a joystick
// held at 1 gives 5.
INSTANTIATE_TEST_SUITE_P(ControlTypes, PlayerLookTurn,
                         ::testing::Values(LookCase{"SwipeOf20AtSensitivity5", 0, 20.0f, 0.0f, 5.0f},
                                           LookCase{"SwipeIgnoresTheJoystick", 0, 0.0f, 1.0f, 0.0f},
                                           LookCase{"SwipeLeft", 0, -40.0f, 0.0f, -10.0f},
                                           LookCase{"JoystickOfOneAtSensitivity5", 1, 0.0f, 1.0f, 5.0f},
                                           LookCase{"JoystickIgnoresTheSwipe", 1, 20.0f, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PitchCase {
    const char* name;
    float vertical;  // joystick axis held, + up
    float expectedPitch;
};

class PlayerLookPitch : public PlayerLookTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PlayerLookPitch, CameraTiltStopsAtItsLimits) {
    const PitchCase c = GetParam();
    store().setFloat(SettingsKeys::Sensitivity, 10.0f);  // 6 degrees of pitch a frame
    loadLevel("1", {}, [](FirstPersonController& p) {
        // The minimum limits looking up and the maximum looking down, because pitch is positive
        // downwards.
        p.m_MouseLook.MinimumX = -70.0f;
        p.m_MouseLook.MaximumX = 80.0f;
    });
    PlayerLook::ControlType() = 1;
    input().setAxis("Vertical1", c.vertical);
    // Sixty frames at 6 degrees ask for 360, far past either limit. Looking down reaches 80 on the
    // 14th frame, at 84 unclamped, and must then stay there.
    runFrames(60);
    // Pitch counts positive looking down.
    EXPECT_NEAR(PitchOf(cameraTransform().localRotation()), c.expectedPitch, 0.01f);
    EXPECT_NEAR(YawOf(playerObject().transform().rotation()), 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Limits, PlayerLookPitch,
                         ::testing::Values(PitchCase{"DownStopsAtMaximum", -1.0f, 80.0f},
                                           PitchCase{"UpStopsAtMinimum", 1.0f, -70.0f},
                                           PitchCase{"NoInputStaysLevel", 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MouseLookRecord, DefaultLimitsHoldThePitchWithinAQuarterTurn) {
    MouseLook look;
    const Quaternion down = look.ClampPitch(PitchRotation(120.0f));
    EXPECT_NEAR((down * kWorldForward).y, -1.0f, 1e-4f) << "straight down, not past it";
    const Quaternion up = look.ClampPitch(PitchRotation(-135.0f));
    EXPECT_NEAR((up * kWorldForward).y, 1.0f, 1e-4f);
    const Quaternion inside = look.ClampPitch(PitchRotation(30.0f));
    EXPECT_NEAR(PitchOf(inside), 30.0f, 1e-3f);
}

TEST_F(PlayerLookTest, ScriptPlacementIsKeptByTheLook) {
    loadWithSensitivity(5.0f);
    aim(90.0f, 20.0f);
    // No look input is given, so a look that kept its own older angles would turn the view back
    // during these frames.
    runFrames(2);
    EXPECT_NEAR(YawOf(playerObject().transform().rotation()), 90.0f, 1e-3f);
    EXPECT_NEAR(PitchOf(cameraTransform().rotation()), 20.0f, 1e-3f);
}

class PlayerFootsteps : public PlayerFixture {};

TEST_F(PlayerFootsteps, TwoFootstepsInARowNeverUseTheSameClip) {
    std::vector<AudioClipPtr> clips{TestClip("step1"), TestClip("step2"), TestClip("step3"), TestClip("step4")};
    FirstPersonController& p = loadLevel("1", {}, [&](FirstPersonController& c) { c.m_FootstepSounds = clips; });
    // Lets the start of the level pass, because a landing also moves nextStepAt and would be
    // counted as a footstep.
    runFrames(10);
    AudioSource& audio = *playerObject().getComponent<AudioSource>();
    input().setAxis("Vertical", 1.0f);
    std::vector<const AudioClip*> played;
    // Serves as the step detector: when this value changes, a footstep has just been taken and the
    // source holds its clip.
    float next = p.nextStepAt();
    for (int i = 0; i < 60 * 6; ++i) {  // 25 m: stays on the floor
        runFrames(1);
        if (p.nextStepAt() != next) {
            next = p.nextStepAt();
            played.push_back(audio.clip().get());
        }
    }
    ASSERT_GE(played.size(), 10u) << "6 s of walking gives a dozen footsteps";
    std::set<const AudioClip*> distinct(played.begin(), played.end());
    // Alternating between two clips would also avoid repeats, so at least three different ones are
    // required.
    EXPECT_GE(distinct.size(), 3u);
    for (size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << "footstep " << i;
}

TEST_F(PlayerFootsteps, OneOrNoFootstepClipPlaysWhatThereIs) {
    // With no clips the source must stay empty; with one there is no alternative, so the rule
    // against repeats cannot apply.
    for (int count : {0, 1}) {
        std::vector<AudioClipPtr> clips;
        if (count == 1) clips.push_back(TestClip("only"));
        loadLevel("1", {}, [&](FirstPersonController& c) { c.m_FootstepSounds = clips; });
        runFrames(10);
        input().setAxis("Vertical", 1.0f);
        runSeconds(3.0);
        // Releases the stick so that the next round, which loads a new level, starts from
        // standing.
        input().setAxis("Vertical", 0.0f);
        AudioSource& audio = *playerObject().getComponent<AudioSource>();
        if (count == 1) EXPECT_EQ(audio.clip(), clips[0]);
        else EXPECT_EQ(audio.clip(), nullptr);
    }
}

TEST_F(PlayerFootsteps, ALandingHoldsTheNextFootstepHalfAUnitAway) {
    FirstPersonController& p = loadLevel();
    runFrames(5);
    place({0, 2.0f, 0});
    // Stops at the first frame where the next step lies exactly 0.5 ahead. No movement input is
    // given, so progress does not eat into that distance. The limit of 120 frames ends the wait if
    // it never happens, and the check below then fails.
    for (int i = 0; i < 120 && !(p.nextStepAt() == p.stepProgress() + 0.5f); ++i) runFrames(1);
    EXPECT_FLOAT_EQ(p.nextStepAt(), p.stepProgress() + 0.5f);
}

}  // namespace
}  // namespace hh::test
