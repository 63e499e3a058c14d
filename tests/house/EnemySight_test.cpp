#include <gtest/gtest.h>

#include "support/HouseFixture.h"
#include "support/PhysicsScene.h"

namespace hh::test {
namespace {

class EnemySightTest : public HouseFixture {};

// The player 6 m from the enemy at `angle` degrees from its forward (positive to its right).
Vector3 AroundEnemy(float angle, float distance = 6.0f) { return YawRotation(angle) * kWorldForward * distance; }

TEST_F(EnemySightTest, ThePlayerIsSeenWithinTheFieldOfViewAndNotInTheBlindConeBehind) {
    struct Case {
        float angle;
        bool seen;
    };
    for (Case c : {Case{0, true}, Case{90, true}, Case{160, true}, Case{-160, true},
                   Case{161.001f, false},  // just past 161: float positions cannot hold 161 exactly

                   Case{-161.001f, false}, Case{180, false}}) {
        SCOPED_TRACE(c.angle);
        HouseOptions o;
        o.playerAt = AroundEnemy(c.angle);
        buildHouse(o);
        enemy->setEnabled(false);
        // The player stands still to the centimetre: its own walking would settle it on the
        // floor and move the angle at the edge.
        player->setEnabled(false);
        runFrames(1);
        // Level with the enemy as the mesh carries it, so that the view angle is the angle round.
        placePlayer(o.playerAt + kWorldUp * enemyAt().y);
        enemy->setEnabled(true);
        runFrames(2);
        EXPECT_EQ(flag("isPursuing"), c.seen);
        EXPECT_EQ(flag("isChasing"), c.seen);
        EXPECT_EQ(chaseMusicPlaying(), c.seen);
        EXPECT_EQ(backgroundMusicPlaying(), !c.seen);
        EXPECT_FLOAT_EQ(agent->speed, c.seen ? 5.0f : 2.0f);
    }
}

TEST_F(EnemySightTest, AWallBetweenThemHidesThePlayerAndKeepsThePatrolGoing) {
    HouseOptions o;
    buildHouse(o, [](Scene& s) { AddBox(s, "Wall", {0, 1.5f, -3}, {4, 3, 0.2f}); });
    runFrames(30);
    EXPECT_FALSE(flag("isPursuing"));
    EXPECT_FLOAT_EQ(agent->speed, 2.0f);
    EXPECT_TRUE(backgroundMusicPlaying());
}

TEST_F(EnemySightTest, AClosedDoorBlocksTheViewAndTheOpenDoorwayDoesNot) {
    HouseOptions o;
    o.doorWall = true;
    o.enemyAt = {7, 0, 0};
    o.enemyYaw = 90;  // facing +x, at the door
    o.playerAt = {13, 0, 0};
    buildHouse(o);
    runFrames(30);
    EXPECT_FALSE(flag("isPursuing")) << "seen through the closed door";
    EXPECT_TRUE(backgroundMusicPlaying());
    // The doorway's trigger volume stays across the line of sight once the door is open.
    door->OpenDoor();
    EXPECT_TRUE(runUntil([&] { return flag("isPursuing"); }, 2.0));
}

TEST_F(EnemySightTest, EitherRayHittingNothingLeavesTheFrameUnchanged) {
    struct Case {
        const char* name;
        LayerMask ignoreA, ignoreB;
    };
    const LayerMask everything = Layers::kAll;
    for (Case c : {Case{"first ray", everything, 0}, Case{"second ray", 0, everything}}) {
        SCOPED_TRACE(c.name);
        HouseOptions o;  // the player stands in plain view
        buildHouse(o);
        enemy->sightIgnoreMaskA = c.ignoreA;
        enemy->sightIgnoreMaskB = c.ignoreB;
        agent->speed = 3.5f;
        runFrames(30);
        EXPECT_FALSE(flag("isPursuing"));
        EXPECT_FALSE(flag("isChasing"));
        EXPECT_FLOAT_EQ(agent->speed, 3.5f) << "the speed is the scene's until a ray pair hits";
        EXPECT_FALSE(musicSource->isPlaying());
    }
}

TEST_F(EnemySightTest, BeyondTheSightDistanceTheRaysReachNothingAndNothingChanges) {
    HouseOptions o;
    o.playerAt = {0, 0, -12};
    buildHouse(o);
    enemy->sightDistance = 10;
    agent->speed = 3.5f;
    runFrames(30);
    EXPECT_FALSE(flag("isPursuing"));
    EXPECT_FLOAT_EQ(agent->speed, 3.5f);
    EXPECT_FALSE(musicSource->isPlaying());
}

TEST_F(EnemySightTest, TheFirstRayPassingThroughThePlayerStillNeedsSomethingBehind) {
    // The first mask lets its ray pass through the player: seen only while a wall stands behind.
    HouseOptions o;
    o.playerAt = {0, 0, -6};
    GameObject* backdrop = nullptr;
    buildHouse(o, [&](Scene& s) { backdrop = &AddBox(s, "Backdrop", {0, 1.5f, -8}, {4, 3, 0.2f}); });
    backdrop->setActive(false);
    enemy->sightIgnoreMaskA = Layers::mask({"Item", "Player"});
    enemy->sightDistance = 10;  // the outer wall at 20 m is out of reach
    runFrames(10);
    EXPECT_FALSE(flag("isPursuing"));
    backdrop->setActive(true);
    EXPECT_TRUE(runUntil([&] { return flag("isPursuing"); }, 0.5));
}

}  // namespace
}  // namespace hh::test
