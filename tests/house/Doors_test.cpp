/*
 * Checks how a door answers direct calls, bodies crossing its doorway and the opening of its
 * padlock. Each test describes a house in HouseOptions, builds it, steps the game and then
 * compares the door's own state with the flag its animator holds. Being open and being unlocked
 * are checked apart, since the enemy can open a locked door without unlocking it.
 */
#include <gtest/gtest.h>

#include "house/DoorSwing.h"
#include "support/HouseFixture.h"

namespace hh::test {
namespace {

class DoorTest : public HouseFixture {
protected:
    bool animatorOpen() const { return doorObject->getComponent<Animator>()->getBool("OpenDoor"); }
};

TEST_F(DoorTest, OpenAndCloseAreUnconditionalAndRepeatable) {
    HouseOptions o;
    o.doorWall = true;
    o.doorUnlocked = false;
    o.playerHidden = true;
    o.enemyAt = {-10, 0, 0};
    buildHouse(o);
    runFrames(1);
    // The second pass calls the door in the state it already has, so a version that toggles would
    // fail.
    for (int i = 0; i < 2; ++i) {
        door->OpenDoor();
        EXPECT_TRUE(door->isOpen);
        EXPECT_TRUE(animatorOpen());
    }
    for (int i = 0; i < 2; ++i) {
        door->CloseDoor();
        EXPECT_FALSE(door->isOpen);
        EXPECT_FALSE(animatorOpen());
    }
    EXPECT_FALSE(door->isUnlocked);
}

TEST_F(DoorTest, TheEnemyOpensALockedDoorWalkingThroughAndClosesItLeaving) {
    struct Case {
        const char* name;
        bool openedByPlayer;
    };
    // In the second case the door already stands open when the enemy arrives, and it must still be
    // closed behind it.
    for (Case c : {Case{"closed", false}, Case{"opened by the player", true}}) {
        SCOPED_TRACE(c.name);
        HouseOptions o;
        o.doorWall = true;
        o.doorUnlocked = false;
        o.playerHidden = true;
        o.playerAt = {-15, 0, 15};
        o.enemyAt = {6, 0, 0};
        o.enemyYaw = 90;
        o.patrolPoints = {{15, 0, 0}};
        buildHouse(o);
        runFrames(1);
        if (c.openedByPlayer) door->OpenDoor();
        // The position is part of the condition because a door opened by the player would satisfy
        // isOpen on the first frame, with the enemy still at x 6.
        EXPECT_TRUE(runUntil([&] { return door->isOpen && enemyAt().x > 8.0f; }, 6.0));
        EXPECT_LT(enemyAt().x, 10.0f) << "opened on entering the doorway, before the leaf";
        EXPECT_TRUE(runUntil([&] { return enemyAt().x > 10.5f; }, 6.0)) << "the enemy walks the doorway";
        EXPECT_TRUE(door->isOpen);
        // The wait ends on the first frame with the door shut, so the x checked next is where the
        // enemy was when it closed.
        EXPECT_TRUE(runUntil([&] { return !door->isOpen; }, 6.0));
        EXPECT_GT(enemyAt().x, 11.2f) << "closed once the enemy has left the doorway";
        EXPECT_FALSE(animatorOpen());
        EXPECT_FALSE(door->isUnlocked);
    }
}

TEST_F(DoorTest, ThePlayerInTheDoorwayDoesNotOpenTheDoor) {
    HouseOptions o;
    o.doorWall = true;
    o.playerHidden = true;
    o.playerAt = {8, 0, 0};
    o.enemyAt = {-10, 0, 0};
    buildHouse(o);
    runFrames(5);
    // Steps of 0.1 m with a frame after each carry the player right through the doorway, while the
    // enemy stays far off at x -10 and cannot be the one to open it.
    for (float x = 8.0f; x < 12.0f; x += 0.1f) {
        placePlayer({x, 0, 0.3f});
        runFrames(1);
        ASSERT_FALSE(door->isOpen);
    }
}

TEST_F(DoorTest, AnOpenedPadlockFreesItsDoorFallsLosesItsTagAndGoesAfterItsTime) {
    HouseOptions o;
    o.doorWall = true;
    o.doorUnlocked = false;
    o.padlock = true;
    o.playerHidden = true;
    o.enemyAt = {-10, 0, 0};
    buildHouse(o);
    runFrames(2);
    // The Ref turns false when the object is destroyed, which is how the end of the test sees the
    // padlock go.
    Ref<GameObject> lock(padlockObject);
    const float hangingAt = lock->transform().position().y;
    padlock->OpenLock();
    const double opened = now();
    EXPECT_TRUE(door->isUnlocked);
    EXPECT_FALSE(door->isOpen) << "the door stays shut until the player operates it";
    EXPECT_EQ(lock->transform().parent(), nullptr);
    EXPECT_EQ(lock->tag(), "Untagged");
    runSeconds(1.5);
    ASSERT_TRUE(lock);
    EXPECT_LT(lock->transform().position().y, 0.2f);
    EXPECT_LT(lock->transform().position().y, hangingAt - 0.7f);
    // The result is not needed: this only moves the clock on. The two waits bracket the removal
    // between 4.6 and 4.8 s after opening.
    runUntil([&] { return now() - opened >= 4.6; }, 5.0);
    EXPECT_TRUE(lock);
    runUntil([&] { return now() - opened >= 4.8; }, 1.0);
    EXPECT_FALSE(lock);
}

}  // namespace
}  // namespace hh::test
