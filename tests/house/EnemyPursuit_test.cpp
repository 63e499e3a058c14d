#include <gtest/gtest.h>

#include "support/HouseFixture.h"
#include "support/PhysicsScene.h"

namespace hh::test {
namespace {

class EnemyPursuitTest : public HouseFixture {};

TEST_F(EnemyPursuitTest, APursuitRunsOutAfterItsTimeWhenThePlayerHidesAndThePatrolResumes) {
    HouseOptions o;
    o.playerAt = {0, 0, -12};
    o.patrolPoints = {{6, 0, 6}};
    buildHouse(o);
    // The hiding player stays exactly where the enemy aims.
    player->setEnabled(false);
    ASSERT_TRUE(runUntil([&] { return flag("isPursuing"); }, 0.5));
    const double sighted = now();
    player->m_IsHidden = true;
    EXPECT_TRUE(runUntil([&] { return !flag("isPursuing"); }, 20.0));
    EXPECT_NEAR(now() - sighted, 13.5, 0.05);
    EXPECT_FALSE(player->m_IsCaught);
    EXPECT_FALSE(catchObject->activeSelf());
    // The enemy ran to the hiding player meanwhile.
    EXPECT_LT(glm::length(enemyAt() - o.playerAt), 1.5f);
    runFrames(2);
    EXPECT_FALSE(flag("isChasing"));
    EXPECT_FLOAT_EQ(agent->speed, 2.0f);
    EXPECT_TRUE(backgroundMusicPlaying());
    EXPECT_LT(glm::length(agent->destination() - o.patrolPoints[0]), 0.2f);
}

TEST_F(EnemyPursuitTest, ASightingDuringAPursuitDoesNotExtendIt) {
    HouseOptions o;
    o.playerAt = {0, 0, -15};
    buildHouse(o);
    ASSERT_TRUE(runUntil([&] { return flag("isPursuing"); }, 0.5));
    const double sighted = now();
    // The player keeps out of reach in plain view, running from end to end of the room.
    EXPECT_TRUE(runUntil(
        [&] {
            const Vector3 at = playerObject->transform().position();
            if (glm::length(enemyAt() - at) < 5.0f) placePlayer({0, 0, -at.z});
            return !flag("isPursuing");
        },
        20.0));
    EXPECT_NEAR(now() - sighted, 13.5, 0.05);
    // Seen again the next frame: a new pursuit begins at once.
    EXPECT_TRUE(runUntil([&] { return flag("isPursuing"); }, 0.1));
}

TEST_F(EnemyPursuitTest, APlayerHiddenBeforeBeingSeenStartsNoPursuit) {
    HouseOptions o;
    o.playerHidden = true;
    buildHouse(o);
    EXPECT_FALSE(runUntil([&] { return flag("isPursuing") || flag("isChasing"); }, 2.0));
    EXPECT_FLOAT_EQ(agent->speed, 2.0f);
    EXPECT_TRUE(backgroundMusicPlaying());
}

TEST_F(EnemyPursuitTest, AHiddenPlayersBodyIsNotPushedTheEnemyStopsAtIt) {
    HouseOptions o;
    o.playerAt = {0, 0, -6};
    buildHouse(o);
    ASSERT_TRUE(runUntil([&] { return flag("isPursuing"); }, 0.5));
    const Vector3 hidAt = playerObject->transform().position();
    player->m_IsHidden = true;
    runSeconds(6.0);  // long enough to run the 6 m and lean on the body
    EXPECT_LT(glm::distance(playerObject->transform().position(), hidAt), 1e-3f);
    const Vector3 gap = enemyAt() - hidAt;
    EXPECT_GT(glm::length(Vector3(gap.x, 0.0f, gap.z)), 0.8f) << "the enemy's body stops at the player's";
    EXPECT_FALSE(player->m_IsCaught);
    // Out again, the enemy closes in and catches as before.
    player->m_IsHidden = false;
    EXPECT_TRUE(runUntil([&] { return player->m_IsCaught; }, 1.0));
}

TEST_F(EnemyPursuitTest, NoCatchThroughACeilingEvenWithinTheCatchDistance) {
    HouseOptions o;
    o.playerAt = {0, 0, -6};
    // A storey above the whole room: 3 m from floor to floor, as in the houses.
    buildHouse(o, [](Scene& s) { AddBox(s, "Ceiling", {0, 2.9f, 0}, {40, 0.2f, 40}); });
    ASSERT_TRUE(runUntil([&] { return flag("isPursuing"); }, 0.5));
    // The player upstairs, straight above the enemy: 3.01 m between the feet.
    EXPECT_FALSE(runUntil(
        [&] {
            placePlayer(enemyAt() + Vector3(0.0f, 3.01f, 0.0f));
            return player->m_IsCaught;
        },
        2.0));
    EXPECT_TRUE(flag("isPursuing"));
    EXPECT_FALSE(catchObject->activeSelf());
}

TEST_F(EnemyPursuitTest, StandingCloseBehindAPatrollingEnemyIsSafe) {
    HouseOptions o;
    o.playerAt = {0, 0, 2};  // 2 m straight behind
    o.patrolPoints = {{0, 0, -1.5f}};
    buildHouse(o);
    runSeconds(3.0);
    EXPECT_FALSE(player->m_IsCaught);
    EXPECT_FALSE(flag("isPursuing"));
    EXPECT_LT(glm::length(enemyAt() - playerObject->transform().position()), 3.05f + 0.5f);
}

TEST_F(EnemyPursuitTest, TheCatchCallsGameOverOnceAndTheEnemyStandsByThePlayer) {
    HouseOptions o;
    o.playerAt = {0, 0, -8};
    buildHouse(o);
    ASSERT_TRUE(runUntil([&] { return player->m_IsCaught; }, 5.0));
    EXPECT_LT(glm::length(enemyAt() - o.playerAt), 3.05f);
    EXPECT_TRUE(catchObject->activeSelf());
    EXPECT_EQ(playerAudio->playingOneShots(), 1);
    runSeconds(4.0);
    EXPECT_EQ(playerAudio->playingOneShots(), 1) << "GameOver called again";
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 3.2f);
    EXPECT_NEAR(glm::length(enemyAt() - o.playerAt), 3.2f, 0.4f);
    EXPECT_FALSE(musicSource->isPlaying()) << "the music stops at the catch";
}

TEST_F(EnemyPursuitTest, AfterAWinThereIsNoCatchAndNoChaseClip) {
    HouseOptions o;
    o.playerAt = {0, 0, 8};  // behind: out of sight, background music on
    buildHouse(o);
    runFrames(5);
    ASSERT_TRUE(backgroundMusicPlaying());
    player->m_HasWon = true;
    placePlayer({0, 0, -8});
    ASSERT_TRUE(runUntil([&] { return flag("isPursuing"); }, 0.5));
    bool chaseClip = false;
    runUntil(
        [&] {
            chaseClip |= musicSource->clip() == catchClip;
            return false;
        },
        5.0);
    EXPECT_FALSE(chaseClip);
    EXPECT_TRUE(backgroundMusicPlaying()) << "the clip that played goes on";
    EXPECT_FALSE(player->m_IsCaught);
    EXPECT_FALSE(catchObject->activeSelf());
    EXPECT_EQ(playerAudio->playingOneShots(), 0);
}

}  // namespace
}  // namespace hh::test
