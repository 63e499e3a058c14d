#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "house/EnemyFigure.h"
#include "house/EnemyPose.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Animator.h"
#include "platform/render/Mesh.h"
#include "support/EngineFixture.h"
#include "support/HouseFixture.h"

namespace hh::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The figure alone on a level floor at y 0, walked straight ahead by the test at a set speed.
class EnemyFigureWalk : public EngineFixture {
protected:
    void SetUp() override {
        loadScene([&](Scene& s) {
            enemy = &s.createObject("Enemy");
            GameObject& model = s.createObject("model", enemy);
            BuildEnemyFigure(s, model);
            animator = &enemy->addComponent<Animator>();
            pose = &enemy->addComponent<EnemyPose>();
        });
        runFrames(1);
    }

    // One frame at `speed` (m/s) along the enemy's forward, told to the animator as the agent does.
    void walk(float speed) {
        animator->setFloat("WalkSpeed", speed);
        enemy->transform().translate(enemy->transform().forward() * static_cast<float>(speed * kFrame));
        runFrames(1);
    }

    // The lowest point of a foot's mesh, in world space.
    Vector3 sole(Bone foot) {
        Transform& t = *footTransform(foot);
        Vector3 lowest{0.0f, 1e9f, 0.0f};
        for (const Vector3& v : BoneMesh(foot)->positions) {
            const Vector3 w = t.transformPoint(v);
            if (w.y < lowest.y) lowest = w;
        }
        return lowest;
    }
    Transform* footTransform(Bone foot) {
        GameObject* o = enemy->findChild("model")->findChild(BoneName(foot));
        return o ? &o->transform() : nullptr;
    }

    GameObject* enemy = nullptr;
    Animator* animator = nullptr;
    EnemyPose* pose = nullptr;
};

TEST_F(EnemyFigureWalk, HasItsBonesEachWithAMeshAndAHeadAboutTwoMetresUp) {
    for (int i = 0; i < kBoneCount; ++i) {
        const Bone b = static_cast<Bone>(i);
        ASSERT_NE(enemy->findChild("model")->findChild(BoneName(b)), nullptr) << BoneName(b);
        EXPECT_GT(BoneMesh(b)->indices.size(), 30u) << BoneName(b);
    }
    EXPECT_TRUE(pose->hasFigure());
    const float face = pose->facePosition().y;
    EXPECT_GT(face, 1.8f);
    EXPECT_LT(face, 2.3f);
    EXPECT_NEAR(sole(Bone::FootL).y, 0.0f, 0.02f) << "standing";
    EXPECT_NEAR(sole(Bone::FootR).y, 0.0f, 0.02f);
}

struct GaitCase {
    const char* name;
    float speed;  // m/s
};

class EnemyFigureGait : public EnemyFigureWalk, public ::testing::WithParamInterface<GaitCase> {};

// Every landing puts the sole on the floor, and a foot that stands stays where it landed while
// the body goes on over it.
TEST_P(EnemyFigureGait, FeetLandOnTheFloorAndStayPutThroughTheCycle) {
    const float speed = GetParam().speed;
    for (int i = 0; i < 60; ++i) walk(speed);  // into the stride
    const float cycleMetres = 2.0f * EnemyPose::StrideLength(speed);
    const int frames = static_cast<int>(3.0f * cycleMetres / speed / kFrame);
    int landings = 0;
    Vector3 landedAt[2]{};
    int landedFrame[2] = {-1, -1};
    for (int f = 0; f < frames; ++f) {
        const int before = pose->footfalls();
        walk(speed);
        for (int side = 0; side < 2; ++side) {
            const Bone foot = side == 0 ? Bone::FootL : Bone::FootR;
            if (landedFrame[side] >= 0 && f - landedFrame[side] <= 10) {
                const Vector3 now = sole(foot);
                EXPECT_LT(glm::length(Vector2(now.x - landedAt[side].x, now.z - landedAt[side].z)), 0.03f)
                    << BoneName(foot) << " slides, frame " << f;
                EXPECT_NEAR(now.y, 0.0f, 0.02f) << BoneName(foot) << " lifts while it stands, frame " << f;
            }
        }
        if (pose->footfalls() == before) continue;
        ++landings;
        const int side = pose->walkPhase() < 0.5f ? 0 : 1;
        const Vector3 at = sole(side == 0 ? Bone::FootL : Bone::FootR);
        EXPECT_NEAR(at.y, 0.0f, 0.02f) << "landing " << landings;
        landedAt[side] = at;
        landedFrame[side] = f;
    }
    EXPECT_EQ(landings, 6) << "two landings a cycle";
}

INSTANTIATE_TEST_SUITE_P(WalkAndRun, EnemyFigureGait, ::testing::Values(GaitCase{"Walk", 2.0f}, GaitCase{"Run", 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyFigureWalk, StandingStillKeepsTheFeetAndDizzySwaysTheHeadAndWearsOff) {
    const Vector3 left = sole(Bone::FootL);
    runSeconds(2.0);
    EXPECT_LT(glm::length(sole(Bone::FootL) - left), 0.01f);
    const Vector3 face = pose->facePosition();
    animator->setBool("Dizzy", true);
    float furthest = 0.0f;
    for (int f = 0; f < 120; ++f) {
        runFrames(1);
        furthest = std::max(furthest, glm::length(pose->facePosition() - face));
        EXPECT_NEAR(sole(Bone::FootL).y, 0.0f, 0.02f) << "the feet hold the floor while it staggers";
    }
    EXPECT_GT(furthest, 0.1f);
    animator->setBool("Dizzy", false);
    runSeconds(0.5);
    EXPECT_FLOAT_EQ(pose->dizzyWeight(), 0.0f);
}

// In the house, the enemy's steps sound when its feet land: a step a footfall, as far apart
// as a stride at the speed it goes.
class EnemySteps : public HouseFixture {
protected:
    // Times (game seconds) at which the step clip starts over the next `seconds`.
    std::vector<double> stepStarts(double seconds) {
        std::vector<double> starts;
        bool was = stepSource->isPlaying();
        float last = stepSource->playbackTime();
        for (int f = 0; f < static_cast<int>(seconds / kFrame); ++f) {
            runFrames(1);
            const bool playing = stepSource->isPlaying();
            if (playing && (!was || stepSource->playbackTime() < last)) starts.push_back(now());
            was = playing;
            last = stepSource->playbackTime();
        }
        return starts;
    }
    void addFigure(Scene& s) { BuildEnemyFigure(s, *s.find("Enemy/model")); }
};

void ExpectEvenSteps(const std::vector<double>& starts, float speed) {
    ASSERT_GE(starts.size(), 3u);
    const double expected = EnemyPose::StrideLength(speed) / speed;
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], expected, 1.5 * kFrame) << "step " << i << " at " << speed << " m/s";
}

TEST_F(EnemySteps, AWalkingEnemySoundsAStepAFootfall) {
    HouseOptions o;
    o.playerHidden = true;
    o.playerAt = {0, 0, 10};
    o.patrolPoints = {{0, 0, -16}};
    buildHouse(o, [&](Scene& s) { addFigure(s); });
    runSeconds(1.0);  // up to walking speed
    const int before = enemyObject->getComponent<EnemyPose>()->footfalls();
    const std::vector<double> starts = stepStarts(3.0);
    const int footfalls = enemyObject->getComponent<EnemyPose>()->footfalls() - before;
    EXPECT_NEAR(static_cast<int>(starts.size()), footfalls, 1);
    ExpectEvenSteps(starts, 2.0f);
}

TEST_F(EnemySteps, ARunningEnemyStepsFasterWithLongerStrides) {
    HouseOptions o;
    o.playerAt = {0, 0, -19};
    buildHouse(o, [&](Scene& s) { addFigure(s); });
    ASSERT_TRUE(runUntil([&] { return glm::length(agent->velocity()) > 4.9f; }, 2.0));
    ExpectEvenSteps(stepStarts(1.5), 5.0f);
}

}  // namespace
}  // namespace hh::test
