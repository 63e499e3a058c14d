#include <gtest/gtest.h>

#include <cmath>

#include "house/DoorSwing.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Log.h"
#include "platform/render/AnimationCurve.h"
#include "platform/render/Animator.h"
#include "player/HeadBob.h"
#include "support/EngineFixture.h"

namespace hh::test {

// Records the landing dip's offset at every physics step.
class DipProbe : public Component {
    HH_COMPONENT(DipProbe)
public:
    LandingDip dip;
    std::vector<float> offsets;
    void fixedUpdate() override { offsets.push_back(dip.offset()); }
};
HH_REGISTER_COMPONENT(DipProbe, [](auto&) {})

namespace {

// ---- Curves ---------------------------------------------------------------------------------

const AnimationCurve kBobCurve{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {1.5f, -1.0f}, {2.0f, 0.0f}};

TEST(AnimationCurveTest, TheHeadBobCurvePassesExactlyThroughItsKeys) {
    for (const Keyframe& k : kBobCurve.keys()) EXPECT_EQ(kBobCurve.evaluate(k.time), k.value) << k.time;
    EXPECT_EQ(kBobCurve.lastKeyTime(), 2.0f);
}

TEST(AnimationCurveTest, SmoothTangentsFollowTheNeighboursAndTheCurveIsSmoothBetweenKeys) {
    // Tangents: ends slope to their neighbour (2), interior keys the slope between neighbours
    // (0 at the peaks, -2 at the middle crossing). Hermite halfway from (0, 0, m=2) to
    // (0.5, 1, m=0): 0.5·0 + 0.125·0.5·2 + 0.5·1 − 0.125·0.5·0 = 0.625.
    EXPECT_NEAR(kBobCurve.evaluate(0.25f), 0.625f, 1e-6f);
    EXPECT_NEAR(kBobCurve.evaluate(1.25f), -0.625f, 1e-6f);
    EXPECT_NEAR(kBobCurve.evaluate(0.75f), 0.625f, 1e-6f);
    // No kink at a key: the slope just left and right of t = 1 is the same (-2).
    const float h = 1e-3f;
    const float left = (kBobCurve.evaluate(1.0f) - kBobCurve.evaluate(1.0f - h)) / h;
    const float right = (kBobCurve.evaluate(1.0f + h) - kBobCurve.evaluate(1.0f)) / h;
    EXPECT_NEAR(left, -2.0f, 0.01f);
    EXPECT_NEAR(right, -2.0f, 0.01f);
    // Rising all the way from the trough to the end key.
    for (float t = 1.5f; t < 2.0f; t += 0.05f) EXPECT_LT(kBobCurve.evaluate(t), kBobCurve.evaluate(t + 0.05f));
}

TEST(AnimationCurveTest, HoldsItsEndValuesOutsideTheKeysAndHonoursGivenTangents) {
    EXPECT_EQ(kBobCurve.evaluate(-3.0f), 0.0f);
    EXPECT_EQ(kBobCurve.evaluate(7.0f), 0.0f);
    const AnimationCurve ramp{{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    EXPECT_NEAR(ramp.evaluate(0.3f), 0.3f, 1e-6f);
    EXPECT_EQ(AnimationCurve{}.evaluate(1.0f), 0.0f);
    const AnimationCurve single{{0.5f, 4.0f}};
    EXPECT_EQ(single.evaluate(0.0f), 4.0f);
    EXPECT_EQ(single.evaluate(9.0f), 4.0f);
}

// ---- Head bob and landing dip ---------------------------------------------------------------

TEST(HeadBobTest, PositionsFollowTheCurveStepByStep) {
    HeadBob bob;  // ranges 0.33, ratio 1 by default; the vertical cycle runs twice as fast here
    bob.verticalToHorizontalRatio = 2.0f;
    const Vector3 rest{0.1f, 1.6f, 0.4f};
    bob.setup(1.0f, rest);
    // Speed 12.5 over a 0.02 s step on a base interval of 1: the horizontal cycle moves 0.25 a
    // step, the vertical 0.5. Curve values at 0, 0.25, 0.5 … are 0, 0.625, 1, 0.625, 0, …
    const float horizontal[] = {0, 0.625f, 1, 0.625f, 0, -0.625f, -1, -0.625f, 0, 0.625f, 1};
    const float vertical[] = {0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};
    for (int step = 0; step < 11; ++step) {
        const Vector3 p = bob.doHeadBob(12.5f, 0.02f);
        EXPECT_NEAR(p.x, rest.x + horizontal[step] * 0.33f, 1e-5f) << step;
        EXPECT_NEAR(p.y, rest.y + vertical[step] * 0.33f, 1e-5f) << step;
        EXPECT_EQ(p.z, 0.0f);
    }
    EXPECT_LE(bob.cycleX(), bob.cycleLength());
}

TEST(HeadBobTest, StandingStillKeepsTheRestHeight) {
    HeadBob bob;
    bob.setup(1.8f, {0.0f, 0.8f, 0.0f});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bob.doHeadBob(0.0f, 0.02f), Vector3(0.0f, 0.8f, 0.0f));
}

class LandingDipTest : public EngineFixture {};

TEST_F(LandingDipTest, TheCameraSinksToTheAmountAndComesBackOverTheDuration) {
    DipProbe* probe = nullptr;
    loadScene([&](Scene& s) { probe = &s.createObject("player").addComponent<DipProbe>(); });
    probe->dip.duration = 0.25f;
    probe->dip.amount = 0.1f;
    runFrames(1);
    probe->startRoutine(probe->dip.dip());
    runSeconds(0.8);
    // The sequence sets t/duration × amount at t = 0, 0.02 … 0.24 (13 steps), then counts back
    // down from the amount, then rests at 0; each physics step sees the value of the step before.
    std::vector<float> expected;
    for (int k = 0; k < 13; ++k) expected.push_back(0.1f * (k * 0.02f) / 0.25f);
    for (int k = 0; k < 13; ++k) expected.push_back(0.1f * (1.0f - (k * 0.02f) / 0.25f));
    ASSERT_GE(probe->offsets.size(), expected.size() + 3);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(probe->offsets[i], expected[i], 1e-5f) << i;
    for (std::size_t i = expected.size(); i < probe->offsets.size(); ++i) EXPECT_EQ(probe->offsets[i], 0.0f) << i;
}

// ---- Animator and drivers -------------------------------------------------------------------

class AnimatorTest : public EngineFixture {
protected:
    GameObject* door = nullptr;
    GameObject* leaf = nullptr;
    Animator* animator = nullptr;
    DoorSwing* swing = nullptr;

    void buildDoor(float angle = 90.0f, float sign = 1.0f) {
        loadScene([&](Scene& s) {
            door = &s.createObject("door");
            door->transform().setPosition({2.0f, 0.0f, 0.0f});
            leaf = &s.createObject("leaf", door);
            leaf->transform().setLocalPosition({0.5f, 1.0f, 0.0f});  // half a metre from the hinge
            animator = &door->addComponent<Animator>();
            swing = &door->addComponent<DoorSwing>();
            swing->openAngle = angle;
            swing->swingSign = sign;
        });
    }
};

TEST_F(AnimatorTest, AnUnknownParameterIsLoggedOnceAndIgnored) {
    buildDoor();
    SetLogCapture(true);
    animator->setBool("OpenTheDor", true);
    animator->setBool("OpenTheDor", true);
    animator->setFloat("OpenTheDor", 1.0f);
    EXPECT_FALSE(animator->getBool("OpenTheDor"));
    const std::string log = TakeLogCapture();
    SetLogCapture(false);
    const auto first = log.find("OpenTheDor");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("OpenTheDor", first + 1), std::string::npos) << log;
    EXPECT_FALSE(animator->hasParameter("OpenTheDor"));
}

TEST_F(AnimatorTest, DriversDeclareTheirParameters) {
    buildDoor();
    EXPECT_TRUE(animator->hasParameter("OpenDoor"));
    animator->setBool("OpenDoor", true);
    EXPECT_TRUE(animator->getBool("OpenDoor"));
    SetLogCapture(true);
    animator->setFloat("OpenDoor", 2.0f);  // wrong kind: logged, the bool keeps its value
    EXPECT_NE(TakeLogCapture().find("is a bool"), std::string::npos);
    SetLogCapture(false);
    EXPECT_TRUE(animator->getBool("OpenDoor"));
}

TEST_F(AnimatorTest, TheDoorSwingsOpenAndShutInAboutEightTenthsOfASecond) {
    const struct { float angle, sign; } cases[] = {{90.0f, 1.0f}, {90.0f, -1.0f}, {110.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle * c.sign);
        buildDoor(c.angle, c.sign);
        const float signedAngle = c.angle * c.sign;
        animator->setBool("OpenDoor", true);
        runSeconds(0.4);
        EXPECT_NEAR(swing->angle(), signedAngle * 0.5f, std::abs(signedAngle) * 0.1f);  // eased: halfway at half time
        runSeconds(0.35);
        EXPECT_TRUE(swing->swinging());
        runSeconds(0.1);
        EXPECT_FALSE(swing->swinging());
        EXPECT_FLOAT_EQ(swing->angle(), signedAngle);
        // The leaf turned about the hinge: (0.5, 0, 0) from the hinge, yawed.
        const Vector3 expected = Vector3(2.0f, 1.0f, 0.0f) + YawRotation(signedAngle) * Vector3(0.5f, 0.0f, 0.0f);
        const Vector3 got = leaf->transform().position();
        EXPECT_NEAR(got.x, expected.x, 1e-4f);
        EXPECT_NEAR(got.z, expected.z, 1e-4f);

        animator->setBool("OpenDoor", false);
        runSeconds(0.85);
        EXPECT_FALSE(swing->swinging());
        EXPECT_NEAR(leaf->transform().position().x, 2.5f, 1e-4f);
        EXPECT_NEAR(leaf->transform().position().z, 0.0f, 1e-4f);
    }
}

TEST_F(AnimatorTest, ADoorStandsStillWhileTheGameIsPaused) {
    buildDoor();
    animator->setBool("OpenDoor", true);
    runSeconds(0.2);
    const float angle = swing->angle();
    engine->time().setTimeScale(0.0f);
    runSeconds(1.0);
    EXPECT_EQ(swing->angle(), angle);
}

}  // namespace
}  // namespace hh::test
