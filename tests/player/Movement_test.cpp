/*
 * Measures running, walking, jumping, pushing and camera bob by applying input for a set time and
 * comparing positions, speeds and stamina. Frames count as 1/60 s, walking is 4.2 m/s and running
 * 7 m/s, with forward along -z. Tests let the player settle for some frames before taking a
 * starting position, so the arrival on the floor does not enter the result. Falls are staged with
 * place, which lifts the player above the floor.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/SettingsKeys.h"
#include "support/PlayerScene.h"

namespace hh::test {
namespace {

class PlayerMovement : public PlayerFixture {};

// Drops the height so that falling or settling does not count as distance. World z becomes the
// second component, which is why forward is negative there.
Vector2 Horizontal(Vector3 v) { return {v.x, v.z}; }

TEST_F(PlayerMovement, RunningDrainsSixteenASecondThenWalksAndRefillsAtNine) {
    FirstPersonController& p = loadLevel();
    runFrames(5);
    EXPECT_FLOAT_EQ(p.m_Stamina, 100.0f);
    EXPECT_FALSE(ui().staminaPanel->activeSelf()) << "the panel is hidden while stamina is full";

    p.RunButtonDown();
    const Vector3 start = playerObject().transform().position();
    runSeconds(3.0);
    // 25 a second spent, 9 a second regained: 16 net; the first frame regains nothing (full).
    EXPECT_NEAR(p.m_Stamina, 100.0f - 16.0f * 3.0f, 0.3f);
    EXPECT_FLOAT_EQ(p.m_CurrentSpeed, 7.0f);
    EXPECT_TRUE(ui().staminaPanel->activeSelf());
    // The run button walks forward on its own (-z) at 7 m/s.
    const Vector3 moved = playerObject().transform().position() - start;
    EXPECT_NEAR(-moved.z, 7.0f * 3.0f, 0.3f);
    EXPECT_NEAR(moved.x, 0.0f, 0.01f);

    // Brings the total to 6.15 s. At 16 a second the full 100 lasts 6.25 s, so about 1.6 is left
    // here.
    runSeconds(6.25 - 3.0 - 0.1);
    EXPECT_GT(p.m_Stamina, 0.0f) << "not yet empty just before 6.25 s";
    EXPECT_FLOAT_EQ(p.m_CurrentSpeed, 7.0f);
    // Crosses the empty point, ending at about 6.45 s with the button still held.
    runSeconds(0.3);
    EXPECT_LT(p.m_Stamina, 0.0f) << "an exhausted runner ends each frame just below zero";
    EXPECT_FLOAT_EQ(p.m_CurrentSpeed, 4.2f);
    const Vector3 before = playerObject().transform().position();
    runSeconds(1.0);
    EXPECT_NEAR(before.z - playerObject().transform().position().z, 4.2f, 0.1f)
        << "the player keeps walking forward at 4.2 while the button is held";

    p.RunButtonUp();
    runSeconds(2.0);
    // Two seconds at 9 a second, starting from about zero.
    EXPECT_NEAR(p.m_Stamina, 18.0f, 0.3f);
    EXPECT_TRUE(ui().staminaPanel->activeSelf());
    // The slider runs from 0 to 1, so 18 stamina shows as 0.18.
    EXPECT_NEAR(ui().staminaSlider->value(), p.m_Stamina / 100.0f, 0.01f);
    // A full refill takes 100 / 9 ≈ 11.1 s, of which 2 s have passed; the extra 0.1 s shows that
    // stamina stops at exactly 100.
    runSeconds(100.0 / 9.0 - 2.0 + 0.1);
    EXPECT_FLOAT_EQ(p.m_Stamina, 100.0f);
    EXPECT_FALSE(ui().staminaPanel->activeSelf());
}

struct MoveCase {
    Vector2 stick;
    float expectedSpeed;  // m/s over the ground
};

class PlayerMoveInput : public PlayerFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PlayerMoveInput, AnyDeflectionWalksAtFullSpeedInItsDirection) {
    const MoveCase c = GetParam();
    loadLevel();
    runFrames(10);
    input().setAxis("Horizontal", c.stick.x);
    input().setAxis("Vertical", c.stick.y);
    // One frame with the stick held comes before the start position is taken, so the measured
    // second is spent walking throughout.
    runFrames(1);
    const Vector3 start = playerObject().transform().position();
    runSeconds(1.0);
    const Vector2 moved = Horizontal(playerObject().transform().position() - start);
    EXPECT_NEAR(glm::length(moved), c.expectedSpeed, 0.1f);
    // A centred stick is left out because normalizing a zero vector gives no usable direction.
    if (c.expectedSpeed > 0.0f) {
        // Forward is -z, right is +x.
        const Vector2 wanted = glm::normalize(Vector2(c.stick.x, -c.stick.y));
        // The dot product of two unit vectors is 1 when they point the same way, so this tests
        // direction apart from speed.
        EXPECT_NEAR(glm::dot(glm::normalize(moved), wanted), 1.0f, 1e-3f);
    }
    // A raw (1, 1) stick has length 1.41; the input must be brought down to 1 or diagonals would
    // be faster.
    EXPECT_LE(glm::length(player().moveInput()), 1.0f + 1e-6f);
}

// Small deflections such as 0.1 must reach the full 4.2 m/s, and the diagonal must not exceed it.
INSTANTIATE_TEST_SUITE_P(Sticks, PlayerMoveInput,
                         ::testing::Values(MoveCase{{1, 0}, 4.2f}, MoveCase{{1, 1}, 4.2f}, MoveCase{{0.1f, 0}, 4.2f},
                                           MoveCase{{0, 0.1f}, 4.2f}, MoveCase{{-0.3f, -0.3f}, 4.2f},
                                           MoveCase{{0, 0}, 0.0f}));

TEST_F(PlayerMovement, JumpPressedInMidAirIsPerformedOnLanding) {
    FirstPersonController& p = loadLevel();
    runFrames(5);
    place({0, 4.0f, 0});
    runFrames(3);
    // Being lifted into the air is a fall, not a jump; the request below has to come from the
    // button alone.
    ASSERT_FALSE(p.m_InJump);
    input().pressButton("Jump");
    runFrames(1);
    // The button is up long before landing, so the jump can only come from the remembered request.
    input().releaseButton("Jump");
    runFrames(1);
    EXPECT_TRUE(p.m_JumpPressed) << "the request waits while airborne";

    // Fall to the floor, then the pending jump takes off at the first grounded step.
    float lowest = 10.0f, highestAfterLanding = 0.0f;
    bool landed = false;
    for (int i = 0; i < 120; ++i) {
        runFrames(1);
        const float y = playerObject().transform().position().y;
        // Height is recorded only from this point on; otherwise the drop from 4 m would pass for
        // the jump's peak.
        if (!landed && y < kPlayerY + 0.05f) landed = true;
        if (landed) highestAfterLanding = std::max(highestAfterLanding, y);
        lowest = std::min(lowest, y);
    }
    EXPECT_TRUE(landed);
    // The landing used the request up, so it does not cause another jump.
    EXPECT_FALSE(p.m_JumpPressed);
    // Take-off at 5.5 m/s under twice the gravity rises 5.5² / (2 × 19.62) ≈ 0.77 m.
    EXPECT_GT(highestAfterLanding - kPlayerY, 0.6f);
    EXPECT_LT(highestAfterLanding - kPlayerY, 0.9f);
}

TEST_F(PlayerMovement, CaughtPlayerStandsStillWhateverTheInput) {
    FirstPersonController& p = loadLevel();
    runFrames(5);
    p.GameOver();
    input().setAxis("Vertical", 1.0f);
    p.RunButtonDown();
    const Vector3 start = playerObject().transform().position();
    runSeconds(1.0);
    EXPECT_FLOAT_EQ(p.m_CurrentSpeed, 0.0f);
    // Compares the ground distance only, which leaves any vertical settling out.
    EXPECT_NEAR(glm::length(Horizontal(playerObject().transform().position() - start)), 0.0f, 1e-3f);
}

TEST_F(PlayerMovement, WalkingIntoABodyPushesIt) {
    loadLevel("1", [](Scene& s) { AddSphereBody(s, "Ball", {0, 0.3f, -2.0f}, 0.3f, 1.0f); });
    runFrames(10);
    RigidBody& ball = *scene().find("Ball")->getComponent<RigidBody>();
    input().setAxis("Vertical", 1.0f);
    runSeconds(1.0);
    // The ball starts at -2, and a second of walking covers 4.2 m, enough to reach it and carry it
    // past -2.2.
    EXPECT_LT(ball.transform().position().z, -2.2f) << "the ball is pushed ahead of the player";
}

}  // namespace
}  // namespace hh::test

namespace hh::test {
namespace {

TEST_F(PlayerMovement, WalkingBobsTheCameraAndStandingStillSettlesItAtRest) {
    loadLevel();
    runFrames(30);
    const float restY = 0.0f;  // the camera's local height in its holder
    EXPECT_NEAR(cameraTransform().localPosition().y, restY, 1e-4f) << "standing: at rest once the landing dip is over";
    input().setAxis("Vertical", 1.0f);
    float lowest = restY, highest = restY, widest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        runFrames(1);
        const Vector3 c = cameraTransform().localPosition();
        lowest = std::min(lowest, c.y);
        highest = std::max(highest, c.y);
        // Sideways sway goes both ways, so its size is tracked rather than its sign.
        widest = std::max(widest, std::abs(c.x));
    }
    // The default bob swings 0.33 m each way at the curve's peaks.
    EXPECT_GT(highest - restY, 0.2f);
    EXPECT_GT(restY - lowest, 0.2f);
    EXPECT_GT(widest, 0.2f);
    EXPECT_LE(highest - restY, 0.34f);
    input().setAxis("Vertical", 0.0f);
    // Ten frames without input are enough for the bob to return to rest.
    runFrames(10);
    EXPECT_NEAR(cameraTransform().localPosition().y, restY, 1e-4f);
}

TEST_F(PlayerMovement, ALandingDipsTheCameraAndBringsItBack) {
    loadLevel("1", {}, [](FirstPersonController& f) {
        // Sets a dip of known depth, so the lowest camera height can be compared with 0.1.
        f.m_JumpBob.duration = 0.2f;
        f.m_JumpBob.amount = 0.1f;
    });
    runFrames(30);
    place({0, 2.5f, 0});
    float lowest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        runFrames(1);
        lowest = std::min(lowest, cameraTransform().localPosition().y);
    }
    // The tolerance allows for the dip being sampled once a frame, which can miss its exact lowest
    // point.
    EXPECT_NEAR(-lowest, 0.1f, 0.02f);
    EXPECT_NEAR(cameraTransform().localPosition().y, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace hh::test

namespace hh::test {
namespace {

TEST_F(PlayerMovement, ATouchedBodyGetsATenthOfTheCapsulesVelocityUnlessOnlyTheGroundWasTouched) {
    FirstPersonController& p = loadLevel("1", [](Scene& s) {
        // Without gravity, and 3 m from the player, the ball moves only when the test passes a hit
        // to onCapsuleHit.
        AddSphereBody(s, "Ball", {3, 0.3f, 0}, 0.3f, 1.0f).useGravity = false;
    });
    runFrames(10);
    auto& capsule = *playerObject().getComponent<CharacterCapsule>();
    GameObject& ballObject = *scene().find("Ball");
    RigidBody& ball = *ballObject.getComponent<RigidBody>();
    // The hit is filled in directly so that the same contact can be delivered once on the ground
    // and once in the air.
    CapsuleHit hit;
    hit.collider = ballObject.getComponent<Collider>();
    hit.gameObject = &ballObject;
    hit.point = ballObject.transform().position();

    // The push depends on these flags: Below alone means standing on something, and then touched
    // bodies are left still.
    ASSERT_EQ(capsule.collisionFlags(), CollisionFlags::Below);
    p.onCapsuleHit(hit);
    EXPECT_NEAR(glm::length(ball.velocity()), 0.0f, 1e-5f) << "standing on the floor pushes nothing";

    place({0, 6.0f, 0});
    runFrames(10);  // falling, touching nothing
    ASSERT_EQ(capsule.collisionFlags(), CollisionFlags::None);
    const Vector3 v = capsule.velocity();
    // A clear falling speed is needed, or a tenth of it could not be told from no push. At -3 m/s
    // the ball should get -0.3.
    ASSERT_LT(v.y, -1.0f);
    hit.point = ballObject.transform().position();  // at the centre: no spin
    p.onCapsuleHit(hit);
    EXPECT_NEAR(glm::distance(ball.velocity(), v * 0.1f), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace hh::test
