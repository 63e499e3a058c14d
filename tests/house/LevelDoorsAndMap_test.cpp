// The enemy's doorways and the map's floor, in a day's own house.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "house/DoorContrScript.h"
#include "house/EnemyControl.h"
#include "house/MinimapCameraScript.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/nav/Navigation.h"
#include "player/FirstPersonController.h"
#include "scenes/GameScenes.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

class LevelHouseTest : public EngineFixture {
protected:
    LevelHouseTest() {
        RegisterGameScenes();
        MinimapCameraScript::ResetFloors();
    }
    ~LevelHouseTest() override { MinimapCameraScript::ResetFloors(); }

    void loadDay(int day) {
        engine->loadSceneNow(std::to_string(day));
        runFrames(2);
    }
    GameObject& enemy() { return *scene().findWithTag("Enemy"); }
    GameObject& player() { return *scene().findWithTag("Player"); }

    // The doorway whose centre is over cell (x, y) of the ground floor.
    GameObject& doorwayAt(int x, int y) {
        Transform& house = scene().find("House")->transform();
        for (int i = 0; i < house.childCount(); ++i) {
            GameObject& o = house.child(i)->gameObject();
            const Vector3 p = o.transform().position();
            if (o.name() == "Doorway" && std::abs(p.x - (x + 0.5f)) < 0.01f && std::abs(p.z - (y + 0.5f)) < 0.01f &&
                p.y < 0.5f)
                return o;
        }
        ADD_FAILURE() << "no doorway at " << x << ", " << y;
        return house.gameObject();
    }

    // The enemy's body carried along a line as its agent would carry it, at 2 m/s; the door's
    // state after every frame.
    std::vector<bool> walk(GameObject& body, const DoorContrScript& door, Vector3 from, Vector3 to) {
        std::vector<bool> states;
        const int frames = static_cast<int>(glm::length(to - from) / 2.0f * 60.0f);
        for (int i = 0; i <= frames; ++i) {
            body.transform().setPosition(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(frames)));
            runFrames(1);
            states.push_back(door.isOpen);
        }
        return states;
    }
};

int Changes(const std::vector<bool>& states) {
    int n = 0;
    for (size_t i = 1; i < states.size(); ++i) n += states[i] != states[i - 1];
    return n;
}

TEST_F(LevelHouseTest, OnlyWalkingThroughTheDoorwayOpensItsDoorAndItShutsOnceBehind) {
    loadDay(1);
    GameObject& e = enemy();
    e.getComponent<EnemyControl>()->setEnabled(false);
    e.getComponent<NavAgent>()->setEnabled(false);
    // The west room's door to the hall, in the wall between rows 5 and 7; its plane at z 6.5.
    GameObject& doorway = doorwayAt(4, 6);
    const DoorContrScript& door = *doorway.transform().child(0)->gameObject().getComponent<DoorContrScript>();
    ASSERT_FALSE(door.isOpen);

    // Along the hall, a metre from the door's plane.
    const std::vector<bool> past = walk(e, door, {1.5f, 0.0f, 7.5f}, {9.5f, 0.0f, 7.5f});
    EXPECT_EQ(Changes(past), 0) << "walking past opened the door";
    EXPECT_FALSE(door.isOpen);

    // Through it, from the hall into the room.
    const std::vector<bool> through = walk(e, door, {4.5f, 0.0f, 8.5f}, {4.5f, 0.0f, 4.5f});
    EXPECT_EQ(Changes(through), 2) << "opens once on the way in and shuts once behind";
    EXPECT_FALSE(door.isOpen);
    const auto opened = std::find(through.begin(), through.end(), true) - through.begin();
    const float openedAt = 8.5f - 4.0f * static_cast<float>(opened) / static_cast<float>(through.size() - 1);
    EXPECT_GT(openedAt, 6.5f) << "open before the enemy reaches the leaf";
}

TEST_F(LevelHouseTest, OnTheStairsTheMapShowsTheFloorTheMarkersRecorded) {
    loadDay(1);
    enemy().getComponent<EnemyControl>()->setEnabled(false);
    enemy().getComponent<NavAgent>()->setEnabled(false);
    GameObject& me = player();
    // At the foot of the only staircase (column 11, climbing north from row 8), walking up.
    me.transform().setPositionAndRotation({11.5f, 0.02f, 9.6f}, kIdentityRotation);
    me.getComponent<FirstPersonController>()->onTeleported();
    Input& input = engine->service<Input>();
    input.setAxis("Vertical", 1.0f);
    const Transform& map = scene().find("MapCamera")->transform();
    const float cameraHeight = scene().find("MapCamera")->getComponent<MinimapCameraScript>()->cameraHeight;
    bool wentUp = false;
    for (int frame = 0; frame < 300 && !wentUp; ++frame) {
        runFrames(1);
        const int floor = MinimapCameraScript::playerFloor;
        EXPECT_NEAR(map.position().y, static_cast<float>(floor - 1) * 3.0f + cameraHeight, 1e-3f)
            << "the player at height " << me.transform().position().y << " recorded on floor " << floor;
        wentUp = floor == 2;
    }
    input.setAxis("Vertical", 0.0f);
    EXPECT_TRUE(wentUp);
    EXPECT_GT(me.transform().position().y, 2.9f) << "recorded upstairs once up the stairs";
}

}  // namespace
}  // namespace hh::test
