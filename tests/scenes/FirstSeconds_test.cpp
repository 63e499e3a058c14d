#include <gtest/gtest.h>

#include <string>

#include "game/Levels.h"
#include "house/EnemyControl.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "scenes/GameScenes.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

// A new player who stops to read the start notice stands still; every day gives them this long
// (game seconds), whatever the seed.
constexpr double kSafeSeconds = 15.0;
constexpr int kSeeds = 12;
// The first view looks into the room: nothing solid this close ahead of the eye (metres).
constexpr float kOpenView = 2.5f;

class FirstSecondsTest : public EngineFixture, public ::testing::WithParamInterface<int> {
protected:
    FirstSecondsTest() { RegisterGameScenes(); }

    void loadDay(int day, std::uint64_t seed) {
        engine->random().seed_(seed);
        engine->loadSceneNow(std::to_string(day));
    }

    // Game seconds until the enemy first pursues the player standing at the start, or a
    // negative number when it does not within kSafeSeconds.
    double firstPursuit(int day, std::uint64_t seed) {
        loadDay(day, seed);
        const auto* enemy = engine->activeScene().findWithTag("Enemy")->getComponent<EnemyControl>();
        const FieldInfo* pursuing = enemy->fieldInfo("isPursuing");
        const double start = engine->time().time();
        while (engine->time().time() - start < kSafeSeconds) {
            runFrames(1);
            if (std::get<bool>(pursuing->get(*enemy))) return engine->time().time() - start;
        }
        return -1.0;
    }
};

TEST_P(FirstSecondsTest, StandingStillAtTheStartIsSafeForTheFirstSecondsOnEverySeed) {
    for (int seed = 1; seed <= kSeeds; ++seed) {
        const double at = firstPursuit(GetParam(), static_cast<std::uint64_t>(seed));
        EXPECT_LT(at, 0.0) << "seed " << seed << ": pursued after " << at << " s";
    }
}

TEST_P(FirstSecondsTest, TheDayStartsLookingIntoTheRoom) {
    loadDay(GetParam(), 1);
    runFrames(1);
    const Camera* camera = Camera::main(scene());
    ASSERT_NE(camera, nullptr);
    const Transform& eye = camera->transform();
    const auto hit =
        Raycast(scene(), eye.position(), eye.forward(), kOpenView, Layers::kDefaultRaycast, QueryTriggers::Ignore);
    EXPECT_FALSE(hit) << "a wall " << (hit ? hit->distance : 0.0f) << " m ahead ("
                      << (hit && hit->gameObject ? hit->gameObject->name() : "") << ")";
}

INSTANTIATE_TEST_SUITE_P(Days, FirstSecondsTest, ::testing::Range(kFirstLevel, kLastLevel + 1),
                         [](const auto& info) { return "Day" + std::to_string(info.param); });

}  // namespace
}  // namespace hh::test
