#include <gtest/gtest.h>

#include <string>

#include "game/Levels.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "scenes/GameScenes.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

class ItemsAtRestTest : public EngineFixture, public ::testing::WithParamInterface<int> {
protected:
    ItemsAtRestTest() { RegisterGameScenes(); }
};

// The things lying about begin asleep where they lie, set down on what holds them, and cost the
// first seconds of a day nothing.
TEST_P(ItemsAtRestTest, EveryItemStartsAsleepOnItsSupportAndStaysThere) {
    engine->random().seed_(1);
    engine->loadSceneNow(std::to_string(GetParam()));
    runFrames(3);  // the first step sets each one down on its support
    std::vector<std::pair<RigidBody*, Vector3>> items;
    for (GameObject* item : scene().findAllWithTag("Pick"))
        if (auto* body = item->getComponent<RigidBody>()) items.emplace_back(body, item->transform().position());
    ASSERT_FALSE(items.empty());
    runFrames(30);
    for (auto& [body, at] : items) {
        const std::string name = body->gameObject().name();
        EXPECT_TRUE(body->isSleeping()) << name;
        EXPECT_LT(glm::distance(body->transform().position(), at), 1e-4f) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Days, ItemsAtRestTest, ::testing::Range(kFirstLevel, kLastLevel + 1),
                         [](const auto& info) { return "Day" + std::to_string(info.param); });

}  // namespace
}  // namespace hh::test
