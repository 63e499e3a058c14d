/*
 * Plays short scenes in a built house and checks how the enemy reacts to thrown items and how it
 * walks its patrol points. A test fills in a HouseOptions, calls buildHouse, then steps the game
 * with runFrames, runSeconds or runUntil and reads the enemy's state by name through flag() and
 * read(). Spells of dizziness and waiting are measured as differences of now(), so their limits
 * carry a small allowance for the frame in which a change is noticed.
 */
#include <gtest/gtest.h>

#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "support/HouseFixture.h"

namespace hh::test {
namespace {

class EnemyStunTest : public HouseFixture {
protected:
    // An item thrown at the enemy's middle from 1 m to its right, at `speed`.
    GameObject& throwAtEnemy(float speed, bool gravity = true, bool withBody = true) {
        // The item flies left towards the enemy. At 8 m/s it covers the metre in about an eighth
        // of a second, well inside the 0.5 s that callers allow for the stun.
        const Vector3 middle = enemyAt() + kWorldUp * 1.0f;
        return addItem(middle + kWorldRight * 1.0f, -kWorldRight * speed, gravity, withBody);
    }
};

TEST_F(EnemyStunTest, AThrownItemStunsAPursuingEnemyAndThePursuitResumesAfterwards) {
    HouseOptions o;
    o.playerAt = {0, 0, -18};
    buildHouse(o);
    ASSERT_TRUE(runUntil([&] { return flag("isPursuing"); }, 0.5));
    runSeconds(0.5);
    // The walk speed must be clearly above zero before the throw, or the later check that it is
    // kept while dizzy would also pass for an enemy that never moved.
    ASSERT_GT(enemyAnimator->getFloat("WalkSpeed"), 1.0f);
    throwAtEnemy(8.0f);
    ASSERT_TRUE(runUntil([&] { return flag("isDizzy"); }, 0.5));
    const double stunned = now();
    const float walkSpeed = enemyAnimator->getFloat("WalkSpeed");
    EXPECT_FLOAT_EQ(agent->speed, 0.0f);
    EXPECT_TRUE(enemyAnimator->getBool("Dizzy"));
    runSeconds(1.0);
    // Taken a second into the stun, so the drift checked below is that of the remaining spell
    // only.
    const Vector3 standing = enemyAt();
    EXPECT_FLOAT_EQ(enemyAnimator->getFloat("WalkSpeed"), walkSpeed) << "kept while dizzy";
    ASSERT_TRUE(runUntil([&] { return !flag("isDizzy"); }, 10.0));
    const double length = now() - stunned;
    EXPECT_GE(length, 5.0 - 0.02);
    EXPECT_LE(length, 10.0 + 0.02);
    EXPECT_LT(glm::length(enemyAt() - standing), 0.3f) << "walked while dizzy";
    EXPECT_FALSE(enemyAnimator->getBool("Dizzy"));
    // Still within the 13.5 s of the pursuit: it runs on at full speed.
    ASSERT_TRUE(flag("isPursuing"));
    // The enemy needs one more frame after the flag clears to give the agent its speed back.
    runFrames(1);
    EXPECT_FLOAT_EQ(agent->speed, 5.0f);
    runSeconds(0.5);
    EXPECT_GT(glm::length(enemyAt() - standing), 1.0f);
}

TEST_F(EnemyStunTest, AStunShakesTheGameControllerOnce) {
    HouseOptions o;
    o.playerAt = {0, 0, -18};
    buildHouse(o);
    const Input& input = engine->service<Input>();
    runSeconds(0.2);
    // Without this zero, the count of 1 after the throw would not show that the stun made the
    // request.
    EXPECT_EQ(input.lastRumble().requests, 0);
    throwAtEnemy(8.0f);
    ASSERT_TRUE(runUntil([&] { return flag("isDizzy"); }, 0.5));
    EXPECT_EQ(input.lastRumble().requests, 1);
    EXPECT_GT(input.lastRumble().high, 0.0f);
    EXPECT_GT(input.lastRumble().seconds, 0.0f);
    EXPECT_LT(input.lastRumble().low, 1.0f) << "lighter than the catch";
    runSeconds(1.0);
    EXPECT_EQ(input.lastRumble().requests, 1) << "once a stun, not every frame of it";
}

TEST_F(EnemyStunTest, ASlowHeldOrBodilessItemDoesNotStun) {
    struct Case {
        const char* name;
        float speed;
        bool gravity, withBody;
    };
    // Speed, gravity and body are varied so that each case lacks one thing a stun needs: enough
    // speed, gravity switched on, or a body.
    for (Case c :
         {Case{"slow", 1.5f, true, true}, Case{"held", 8.0f, false, true}, Case{"bodiless", 0.0f, true, false}}) {
        SCOPED_TRACE(c.name);
        HouseOptions o;
        o.playerHidden = true;
        buildHouse(o);
        runFrames(2);
        GameObject& item = throwAtEnemy(c.speed, c.gravity, c.withBody);
        if (!c.gravity || !c.withBody) {
            // Carried (or pushed) into the volume by hand.
            for (int i = 0; i < 30; ++i) {
                // Thirty steps of 5 cm make 1.5 m, so the item starts 1 m to the enemy's right and
                // ends half a metre to its left, having passed through its middle.
                item.transform().setPosition(item.transform().position() - kWorldRight * 0.05f);
                runFrames(1);
            }
        }
        EXPECT_FALSE(runUntil([&] { return flag("isDizzy"); }, 1.5));
    }
}

TEST_F(EnemyStunTest, ASecondItemWhileDizzyChangesNothing) {
    HouseOptions o;
    o.playerHidden = true;
    buildHouse(o);
    runFrames(2);
    // The stun lengths are the run's next draws from its generator.
    const std::uint64_t seed = 77;
    // Seeded after the house is built and has run, so earlier draws don't count. The second
    // generator then foretells both stun lengths, provided nothing else draws in between.
    engine->random().seed_(seed);
    Random expected(seed);
    const double first = expected.range(EnemyControl::kStunMin, EnemyControl::kStunMax);
    const double second = expected.range(EnemyControl::kStunMin, EnemyControl::kStunMax);
    throwAtEnemy(8.0f);
    ASSERT_TRUE(runUntil([&] { return flag("isDizzy"); }, 0.5));
    const double stunned = now();
    runSeconds(1.0);
    throwAtEnemy(8.0f);
    ASSERT_TRUE(runUntil([&] { return !flag("isDizzy"); }, 10.0));
    // A stun restarted by the second item would end about a second or more away from the first
    // draw, far outside this margin.
    EXPECT_NEAR(now() - stunned, first, 0.05);
    // Had the second item started a spell, this one would be cut short or drawn differently.
    throwAtEnemy(8.0f);
    ASSERT_TRUE(runUntil([&] { return flag("isDizzy"); }, 0.5));
    const double again = now();
    ASSERT_TRUE(runUntil([&] { return !flag("isDizzy"); }, 10.5));
    EXPECT_NEAR(now() - again, second, 0.05);
}

class EnemyPatrolTest : public HouseFixture {};

TEST_F(EnemyPatrolTest, TheEnemyWalksToItsPointWaitsAndWaitsAgainWhenTheSamePointIsDrawn) {
    engine->service<SettingsStore>().setFloat(SettingsKeys::Volume, 0.37f);
    HouseOptions o;
    o.playerHidden = true;
    o.playerAt = {0, 0, 10};
    o.patrolPoints = {{0, 0, -6}};
    buildHouse(o);
    EXPECT_FLOAT_EQ(stepSource->volume, 1.0f) << "the scene's volume before the first wait";
    runSeconds(1.0);
    EXPECT_NEAR(glm::length(agent->velocity()), 2.0f, 0.1f);
    EXPECT_NEAR(enemyAnimator->getFloat("WalkSpeed"), 2.0f, 0.1f);
    EXPECT_TRUE(stepSource->isPlaying());
    EXPECT_EQ(stepSource->clip(), stepClip);
    ASSERT_TRUE(runUntil([&] { return flag("isWaiting"); }, 5.0));
    // The enemy counts as arrived about half a metre short of the point, not on it.
    EXPECT_LT(glm::length(enemyAt() - o.patrolPoints[0]), 0.51f);
    EXPECT_FLOAT_EQ(enemyAnimator->getFloat("WalkSpeed"), 0.0f);
    EXPECT_FLOAT_EQ(stepSource->volume, 0.37f);
    // With one point the draw is always the point just reached: wait after wait.
    for (int wait = 0; wait < 4; ++wait) {
        const double began = now();
        ASSERT_TRUE(runUntil([&] { return !flag("isWaiting"); }, 6.0));
        const double length = now() - began;
        EXPECT_GE(length, 1.1 - 0.02);
        EXPECT_LE(length, 5.2 + 0.02);
        // The enemy already stands on the drawn point, so there is no walk between two waits.
        EXPECT_TRUE(runUntil([&] { return flag("isWaiting"); }, 0.1)) << "waits again at once";
    }
}

TEST_F(EnemyPatrolTest, EachWaitDrawsTheNextPointAmongAllIncludingTheSame) {
    HouseOptions o;
    o.playerHidden = true;
    o.playerAt = {0, 0, 10};
    o.patrolPoints = {{0, 0, -2}, {2, 0, -2}, {-2, 0, -2}};
    buildHouse(o);
    std::vector<int> visits;
    for (int i = 0; i < 12; ++i) {
        if (!runUntil([&] { return flag("isWaiting"); }, 8.0)) break;
        // Read during the wait, while the index still names the point just reached.
        const int index = read<int>(*enemy, "patrolIndex");
        EXPECT_LT(glm::length(enemyAt() - o.patrolPoints[static_cast<size_t>(index)]), 0.51f);
        visits.push_back(index);
        ASSERT_TRUE(runUntil([&] { return !flag("isWaiting"); }, 6.0));
    }
    ASSERT_EQ(visits.size(), 12u);
    EXPECT_EQ(visits.front(), 0) << "the patrol begins with the first point";
    bool repeated = false;
    std::vector<bool> seen(3, false);
    for (size_t i = 0; i < visits.size(); ++i) {
        seen[static_cast<size_t>(visits[i])] = true;
        if (i > 0 && visits[i] == visits[i - 1]) repeated = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // If the current point were left out of the draw, no two neighbouring visits could be equal.
    EXPECT_TRUE(repeated);
}

TEST_F(EnemyPatrolTest, WithoutPatrolPointsTheEnemyStandsButStillPursues) {
    HouseOptions o;
    o.playerAt = {0, 0, 10};  // behind
    buildHouse(o);
    runSeconds(1.0);
    EXPECT_LT(glm::length(enemyAt() - o.enemyAt), 0.1f);
    // Moved from behind the enemy to in front of it, where it can be noticed.
    placePlayer({0, 0, -10});
    EXPECT_TRUE(runUntil([&] { return flag("isPursuing"); }, 0.5));
}

}  // namespace
}  // namespace hh::test
