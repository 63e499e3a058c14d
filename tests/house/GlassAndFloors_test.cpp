/*
 * Checks a window pane that breaks when an item hits it, and the floor markers that decide which
 * indicator the map shows for the enemy. Both fixtures have a build() that hands buildHouse a
 * callback, which adds the extra objects to the scene and keeps raw pointers to them, so build()
 * must run before a test uses those pointers. Objects are then moved and frames run for the
 * scripts to notice. The two floor numbers are static, so they outlive a scene.
 */
#include <gtest/gtest.h>

#include "game/SettingsKeys.h"
#include "house/BreakGlassScript.h"
#include "house/CurFloorScript.h"
#include "house/MinimapCameraScript.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/store/SettingsStore.h"
#include "support/HouseFixture.h"
#include "support/PhysicsScene.h"

namespace hh::test {
namespace {

class GlassTest : public HouseFixture {
protected:
    AudioClipPtr breakClip = SilentClip("glass", 2.0f);
    GameObject* paneObject = nullptr;
    GameObject* intact = nullptr;
    GameObject* shards = nullptr;

    // A pane across z = -5 at x -1 to 1, y 0.5 to 2.5.
    void build() {
        HouseOptions o;
        o.playerHidden = true;
        // Enemy and player are put far from the pane, so that only the items a test adds can reach
        // it.
        o.enemyAt = {-15, 0, 15};
        o.playerAt = {-15, 0, 10};
        buildHouse(o, [&](Scene& s) {
            GameObject& pane = AddBox(s, "Window", {0, 1.5f, -5}, {2, 2, 0.1f}, true);
            pane.addComponent<BreakGlassScript>().breakClip = breakClip;
            // The script is handed only its clip; the two children are not assigned to it here.
            intact = &s.createObject("Pane", &pane);
            shards = &s.createObject("Shards", &pane);
            paneObject = &pane;
        });
        runFrames(1);
    }
    // The pane has no audio source until it breaks, so this count also shows whether it broke a
    // second time.
    int sources() const { return static_cast<int>(paneObject->getComponents<AudioSource>().size()); }
    bool broken() const { return read<bool>(*paneObject->getComponent<BreakGlassScript>(), "isBroken"); }
};

TEST_F(GlassTest, AThrownItemBreaksThePaneOnceWithItsSoundAtTheStoredVolume) {
    engine->service<SettingsStore>().setFloat(SettingsKeys::Volume, 0.42f);
    build();
    EXPECT_TRUE(intact->activeSelf());
    EXPECT_FALSE(shards->activeSelf());
    // Two metres at 12 m/s take about a sixth of a second, so the item is still near the pane's
    // middle height when it arrives.
    addItem({0, 1.5f, -3}, {0, 0, -12});
    ASSERT_TRUE(runUntil([&] { return broken(); }, 1.0));
    const double brokeAt = now();
    EXPECT_FALSE(intact->activeSelf());
    EXPECT_TRUE(shards->activeSelf());
    ASSERT_EQ(sources(), 1);
    AudioSource* sound = paneObject->getComponent<AudioSource>();
    EXPECT_FLOAT_EQ(sound->volume, 0.42f);
    EXPECT_EQ(sound->clip(), breakClip);
    EXPECT_TRUE(sound->isPlaying());
    // A second item: nothing more.
    runSeconds(2.5);
    // The 2.5 s before this throw let the first sound run out, so a sound playing afterwards would
    // have to be a new one.
    addItem({0.5f, 1.5f, -3}, {0, 0, -12});
    runSeconds(1.0);
    EXPECT_EQ(sources(), 1);
    EXPECT_FALSE(sound->isPlaying()) << "the breaking clip was not started again";
    // The shards are destroyed later, which would leave the raw pointer dangling. The Ref turns
    // false instead and can be tested.
    Ref<GameObject> pieces(shards);
    // The shards last 8 s from the break; looking at 7.9 s and 8.1 s brackets that moment.
    runUntil([&] { return now() - brokeAt >= 7.9; }, 8.0);
    EXPECT_TRUE(pieces);
    runUntil([&] { return now() - brokeAt >= 8.1; }, 1.0);
    EXPECT_FALSE(pieces);
    EXPECT_FALSE(intact->activeSelf());
    EXPECT_EQ(sources(), 1);
}

TEST_F(GlassTest, AHeldItemPassesThePaneAndTheSameItemDroppedBreaksIt) {
    build();
    // Carried through the pane and back, 5 cm a frame.
    GameObject& item = addItem({0, 1.5f, -4}, {0, 0, 0}, false);
    for (int i = 0; i < 80; ++i) {
        // Forty steps of 5 cm take the item from z -4 to z -6, through the pane at -5, and forty
        // more bring it back.
        item.transform().setPosition(item.transform().position() + kWorldForward * (i < 40 ? 0.05f : -0.05f));
        runFrames(1);
    }
    EXPECT_FALSE(broken()) << "carried through";
    EXPECT_EQ(sources(), 0);
    // Dropped: gravity on, slowly out of the pane.
    auto* body = item.getComponent<RigidBody>();
    // The pane's near face is at z -4.95. At 0.5 m/s the item needs at most 0.3 s to reach it and
    // falls less than half a metre meanwhile, staying within the pane's height.
    item.transform().setPosition({0, 2.0f, -4.8f});
    body->isKinematic = false;
    body->useGravity = true;
    body->setVelocity({0, 0, -0.5f});
    const bool broke = runUntil([&] { return broken(); }, 2.0);
    EXPECT_TRUE(broke) << "no speed is needed; item at " << item.transform().position().y << " "
                       << item.transform().position().z;
}

class FloorTest : public HouseFixture {
protected:
    GameObject* arrow = nullptr;
    GameObject* above = nullptr;
    GameObject* below = nullptr;
    GameObject* mapCamera = nullptr;

    // Floor markers: floor 2 round (8, 0, 0), floor 1 round (-8, 0, 0).
    void build(const std::string& sceneName = "House") {
        HouseOptions o;
        o.playerHidden = true;
        o.playerAt = {0, 0, 10};
        o.enemyAt = {0, 0, -10};
        buildHouse(
            o,
            [&](Scene& s) {
                AddBox(s, "Upstairs", {8, 1, 0}, {3, 2, 3}, true).addComponent<CurFloorScript>().floor = 2;
                AddBox(s, "Downstairs", {-8, 1, 0}, {3, 2, 3}, true).addComponent<CurFloorScript>().floor = 1;
                // As a child of the enemy the arrow moves with it, and the shown indicator is
                // expected at the arrow's position.
                arrow = &s.createObject("EnemyArrow", s.find("Enemy"));
                arrow->transform().setLocalPosition({0, 100, 0});
                above = &s.createObject("EnemyAbove");
                below = &s.createObject("EnemyBelow");
                mapCamera = &s.createObject("MapCamera");
                mapCamera->transform().setRotation(PitchRotation(90));
                auto& cam = mapCamera->addComponent<Camera>();
                cam.orthographic = true;
                auto& map = mapCamera->addComponent<MinimapCameraScript>();
                map.enemyAboveMarker = above;
                map.enemyBelowMarker = below;
            },
            sceneName);
    }
    // Walks `who` into the marker at `x` a step at a time, checking the indicators every frame.
    void walkInto(GameObject& who, float x) {
        const Vector3 from = who.transform().position();
        for (int i = 1; i <= 40; ++i) {
            Vector3 p = from + (Vector3{x, from.y, 0} - from) * (static_cast<float>(i) / 40.0f);
            if (&who == enemyObject) agent->warp(p);
            else placePlayer(p);
            runFrames(1);
            // Checking begins once a floor has left 1 or the two indicators differ.
            if (above->activeSelf() != below->activeSelf() || MinimapCameraScript::playerFloor != 1 ||
                MinimapCameraScript::enemyFloor != 1)
                checkIndicators();
        }
    }
    // What the indicators must show this frame, from the two floors.
    void checkIndicators() {
        // A failed ASSERT leaves only this helper, not the test that called it. With the player on
        // 1 and the enemy on 2 the above indicator must show; on equal floors neither may.
        const int p = MinimapCameraScript::playerFloor, e = MinimapCameraScript::enemyFloor;
        ASSERT_EQ(above->activeSelf(), p < e);
        ASSERT_EQ(below->activeSelf(), p > e);
        GameObject* shown = p < e ? above : p > e ? below : nullptr;
        if (shown) {
            ASSERT_LT(glm::length(shown->transform().position() - arrow->transform().position()), 1e-4f);
        }
    }
};

TEST_F(FloorTest, TheIndicatorsFollowTheFloorsOfTheEnemyAndThePlayer) {
    build();
    runFrames(2);
    EXPECT_FALSE(above->activeSelf());
    EXPECT_FALSE(below->activeSelf());
    walkInto(*enemyObject, 8);
    EXPECT_EQ(MinimapCameraScript::enemyFloor, 2);
    EXPECT_TRUE(above->activeSelf());
    EXPECT_FALSE(below->activeSelf());
    walkInto(*playerObject, 8);
    EXPECT_EQ(MinimapCameraScript::playerFloor, 2);
    EXPECT_FALSE(above->activeSelf());
    EXPECT_FALSE(below->activeSelf());
    // Between the markers the enemy keeps floor 2, the last one recorded, until it enters the
    // marker of floor 1.
    walkInto(*enemyObject, -8);
    EXPECT_EQ(MinimapCameraScript::enemyFloor, 1);
    EXPECT_TRUE(below->activeSelf());
    // The below indicator follows the enemy's marker every frame.
    agent->warp({-6, 0, 4});
    // The new place is outside both markers, so the floors stay as they were and only the
    // indicator's position changes.
    runFrames(1);
    checkIndicators();
}

TEST_F(FloorTest, AThrownItemInAMarkerChangesNoFloor) {
    build();
    runFrames(1);
    addItem({8, 1, 0}, {0, 0, 0});
    runFrames(5);
    EXPECT_EQ(MinimapCameraScript::playerFloor, 1);
    EXPECT_EQ(MinimapCameraScript::enemyFloor, 1);
}

TEST_F(FloorTest, TheMapCameraStaysItsHeightAboveThePlayerWithItsRotation) {
    build();
    const Quaternion rotation = mapCamera->transform().rotation();
    for (Vector3 at : {Vector3{0, 0, 10}, Vector3{3, 0, -2}}) {
        placePlayer(at);
        runFrames(1);
        const Vector3 expected = playerObject->transform().position() + Vector3{0, 110, 0};
        EXPECT_LT(glm::length(mapCamera->transform().position() - expected), 1e-4f);
    }
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(mapCamera->transform().rotation(), rotation)), 1.0f, 1e-6f);
}

TEST_F(FloorTest, FloorsAreKeptAcrossASceneLoad) {
    build("First");
    runFrames(1);
    walkInto(*playerObject, 8);
    ASSERT_EQ(MinimapCameraScript::playerFloor, 2);
    // Loads a second scene and points the fixture's members at its objects. The static floors are
    // not reset, so the player is still on 2 though placed outside both markers.
    build("Second");
    EXPECT_EQ(MinimapCameraScript::playerFloor, 2);
    EXPECT_EQ(MinimapCameraScript::enemyFloor, 1);
    runFrames(1);
    EXPECT_TRUE(below->activeSelf()) << "shown from the first frame of the new scene";
}

}  // namespace
}  // namespace hh::test
