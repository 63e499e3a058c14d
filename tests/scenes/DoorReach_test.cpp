// Every door of every day is offered from the same distance, on both faces.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "flow/UIController.h"
#include "game/Levels.h"
#include "house/DoorContrScript.h"
#include "platform/core/Scene.h"
#include "player/FirstPersonController.h"
#include "scenes/GameScenes.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

// From the door's plane to the player's feet, squarely in front (metres): well inside the
// reach of the aim (2.5 m from the eye) and just beyond it.
constexpr float kNear = 2.3f;
constexpr float kFar = 2.65f;

class DoorReachTest : public EngineFixture, public ::testing::WithParamInterface<int> {
protected:
    DoorReachTest() { RegisterGameScenes(); }

    // Stands the player `distance` from the door's plane on the side of `normal`, facing it;
    // nothing when something (a bed, a wall) keeps the player from standing there.
    std::optional<bool> offeredFrom(const GameObject& doorway, Vector3 normal, float distance) {
        GameObject& player = *scene().findWithTag("Player");
        auto& controller = *player.getComponent<FirstPersonController>();
        const Vector3 at = doorway.transform().position() + normal * distance + Vector3(0.0f, 0.02f, 0.0f);
        player.transform().setPositionAndRotation(at, LookRotation(-normal));
        controller.onTeleported();
        runFrames(3);
        const Vector3 stood = player.transform().position();
        if (glm::length(Vector3(stood.x - at.x, 0.0f, stood.z - at.z)) > 0.01f) return std::nullopt;
        UIController* ui = scene().find("Canvas")->getComponent<UIController>();
        return ui->doorButtonObject->activeSelf();
    }
};

TEST_P(DoorReachTest, EveryUnlockedDoorIsOfferedFromTheSameDistanceOnBothFaces) {
    engine->loadSceneNow(std::to_string(GetParam()));
    // The enemy, walking through, would swing a leaf into the aim.
    scene().findWithTag("Enemy")->setActive(false);
    runFrames(2);
    int checked = 0;
    Transform& house = scene().find("House")->transform();
    for (int i = 0; i < house.childCount(); ++i) {
        GameObject* doorway = &house.child(i)->gameObject();
        if (doorway->name() != "Doorway") continue;
        const GameObject& leaf = doorway->transform().child(0)->gameObject();
        if (!leaf.getComponent<DoorContrScript>()->isUnlocked) continue;
        // The leaf lies across its local x when shut: its plane's normal is its local z.
        const Vector3 normal = leaf.transform().rotation() * Vector3(0.0f, 0.0f, 1.0f);
        for (float side : {1.0f, -1.0f}) {
            const Vector3 face = normal * side;
            SCOPED_TRACE(doorway->transform().position().x);
            SCOPED_TRACE(doorway->transform().position().z);
            if (auto near = offeredFrom(*doorway, face, kNear)) {
                EXPECT_TRUE(*near) << "not offered from " << kNear << " m";
                ++checked;
            }
            if (auto far = offeredFrom(*doorway, face, kFar)) {
                EXPECT_FALSE(*far) << "offered from " << kFar << " m";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 4);
}

INSTANTIATE_TEST_SUITE_P(Days, DoorReachTest, ::testing::Range(kFirstLevel, kLastLevel + 1),
                         [](const auto& info) { return "Day" + std::to_string(info.param); });

}  // namespace
}  // namespace hh::test
