/*
 * Checks the enemy's built figure: its meshes, its gait and the sound of its steps.
 * EnemyFigureWalk puts the figure in an otherwise empty scene, where the test moves the enemy and
 * sets the animator's speed itself, so foot positions can be measured against a floor at y 0. The
 * recipe tests look at the meshes alone, without a scene. EnemySteps puts the same figure into a
 * full house, where the enemy walks by itself, and compares the starts of the step clip with the
 * footfalls and the stride length that EnemyPose reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
            // The foot lookup finds the bones through a child with exactly this name.
            GameObject& model = s.createObject("model", enemy);
            BuildEnemyFigure(s, model);
            animator = &enemy->addComponent<Animator>();
            pose = &enemy->addComponent<EnemyPose>();
        });
        // One frame lets the components run before a test takes its first measurement.
        runFrames(1);
    }

    // One frame at `speed` (m/s) along the enemy's forward, told to the animator as the agent does.
    void walk(float speed) {
        animator->setFloat("WalkSpeed", speed);
        // The distance has to match the speed just given to the animator, or the feet would slide:
        // 2 m/s is about 0.033 m a frame, 5 m/s about 0.083 m.
        enemy->transform().translate(enemy->transform().forward() * static_cast<float>(speed * kFrame));
        runFrames(1);
    }

    // The lowest point of a foot's mesh, in world space.
    Vector3 sole(Bone foot) {
        Transform& t = *footTransform(foot);
        Vector3 lowest{0.0f, 1e9f, 0.0f};
        // Goes through the whole mesh each time, because the lowest vertex can move between heel
        // and toe as the foot turns.
        for (const Vector3& v : BoneMesh(foot)->positions) {
            const Vector3 w = t.transformPoint(v);
            if (w.y < lowest.y) lowest = w;
        }
        return lowest;
    }
    Transform* footTransform(Bone foot) {
        GameObject* o = enemy->findChild("model")->findChild(BoneName(foot));
        // Null when the figure lacks the bone; sole() relies on it being there.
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

bool SameMesh(const Mesh& a, const Mesh& b) {
    // Compares exactly and in order: the same vertices listed differently count as another mesh.
    return a.positions == b.positions && a.normals == b.normals && a.indices == b.indices;
}

TEST(EnemyFigureRecipe, TheSameSeedMakesTheSameMeshesAndTheSeedShapesOnlyTheTeeth) {
    const FigureMeshes once = MakeFigureMeshes(kFigureSeed), again = MakeFigureMeshes(kFigureSeed);
    // The next seed has to give other teeth but the very same bones.
    const FigureMeshes other = MakeFigureMeshes(kFigureSeed + 1);
    for (int i = 0; i < kBoneCount; ++i) {
        const auto b = static_cast<size_t>(i);
        EXPECT_TRUE(SameMesh(*once.bones[b], *again.bones[b])) << BoneName(static_cast<Bone>(i));
        EXPECT_TRUE(SameMesh(*once.bones[b], *TheFigureMeshes().bones[b])) << "kept as made";
        EXPECT_TRUE(SameMesh(*once.bones[b], *other.bones[b])) << "the body is not the seed's";
    }
    EXPECT_TRUE(SameMesh(*once.upperTeeth, *again.upperTeeth));
    EXPECT_TRUE(SameMesh(*once.lowerTeeth, *again.lowerTeeth));
    EXPECT_FALSE(SameMesh(*once.upperTeeth, *other.upperTeeth));
    EXPECT_FALSE(SameMesh(*once.lowerTeeth, *other.lowerTeeth));
    EXPECT_GT(once.upperTeeth->indices.size(), 300u);
    // Every index names a vertex, and every vertex has its normal.
    for (const auto& m : once.bones) {
        EXPECT_EQ(m->normals.size(), m->positions.size());
        EXPECT_TRUE(std::all_of(m->indices.begin(), m->indices.end(),
                                [&](std::uint32_t i) { return i < m->positions.size(); }));
    }
}

// The frontmost point of the head (least z) within `radius` of (x, y), seen from in front.
float FrontOfHead(float x, float y, float radius) {
    // With no vertex inside the radius the result stays at 1e9, so a probe has to be placed where
    // the head has vertices.
    float front = 1e9f;
    for (const Vector3& v : BoneMesh(Bone::Head)->positions)
        if (std::hypot(v.x - x, v.y - y) < radius) front = std::min(front, v.z);
    return front;
}

TEST(EnemyFigureRecipe, TheSocketsAreDeepUnderTheBrowAndTheNoseIsAHole) {
    const Vector3 eye = FigureFace::kEye;
    for (float x : {-eye.x, eye.x}) {
        // A larger z lies further back, so socket minus brow is the depth of the socket: above
        // 0.025 means more than 2.5 cm behind the brow. The brow and cheek probes sit 3.5 cm above
        // and below the eye.
        const float socket = FrontOfHead(x, eye.y, 0.006f);
        const float brow = FrontOfHead(x, eye.y + 0.035f, 0.006f);
        const float cheek = FrontOfHead(x, eye.y - 0.035f, 0.006f);
        EXPECT_GT(socket - brow, 0.025f) << "the socket's back against the brow, x " << x;
        EXPECT_GT(socket - cheek, 0.015f) << "against the cheekbone under it";
    }
    // On the middle line, the point at height 0.088 must lie over 1 cm further back than the one
    // at 0.128; a nose standing out would turn the difference round.
    EXPECT_GT(FrontOfHead(0.0f, 0.088f, 0.004f) - FrontOfHead(0.0f, 0.128f, 0.004f), 0.01f) << "no nose";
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
    // A cycle is one stride of each foot, hence twice the stride length.
    const float cycleMetres = 2.0f * EnemyPose::StrideLength(speed);
    // Metres over speed gives seconds, and seconds over the frame time gives frames. Three cycles
    // with two landings each make the six expected at the end.
    const int frames = static_cast<int>(3.0f * cycleMetres / speed / kFrame);
    int landings = 0;
    Vector3 landedAt[2]{};
    int landedFrame[2] = {-1, -1};
    for (int f = 0; f < frames; ++f) {
        // Read before the step, so that a changed count means a foot landed in this very frame.
        const int before = pose->footfalls();
        walk(speed);
        for (int side = 0; side < 2; ++side) {
            const Bone foot = side == 0 ? Bone::FootL : Bone::FootR;
            // Holds for the 10 frames after a landing, about 0.17 s. The body covers some 0.33 m
            // in that time at a walk and 0.83 m at a run, while the foot may shift less than 0.03
            // m. The -1 skips a foot that has not landed yet.
            if (landedFrame[side] >= 0 && f - landedFrame[side] <= 10) {
                const Vector3 now = sole(foot);
                EXPECT_LT(glm::length(Vector2(now.x - landedAt[side].x, now.z - landedAt[side].z)), 0.03f)
                    << BoneName(foot) << " slides, frame " << f;
                EXPECT_NEAR(now.y, 0.0f, 0.02f) << BoneName(foot) << " lifts while it stands, frame " << f;
            }
        }
        if (pose->footfalls() == before) continue;
        ++landings;
        // The phase after the step tells which foot came down: the first half of the cycle begins
        // with the left landing, the second with the right.
        const int side = pose->walkPhase() < 0.5f ? 0 : 1;
        const Vector3 at = sole(side == 0 ? Bone::FootL : Bone::FootR);
        EXPECT_NEAR(at.y, 0.0f, 0.02f) << "landing " << landings;
        // Recorded after the standing check above, so a new landing is first compared with itself
        // on the next frame.
        landedAt[side] = at;
        landedFrame[side] = f;
    }
    EXPECT_EQ(landings, 6) << "two landings a cycle";
}

// The name generator puts Walk or Run into the test name in place of an index.
INSTANTIATE_TEST_SUITE_P(WalkAndRun, EnemyFigureGait, ::testing::Values(GaitCase{"Walk", 2.0f}, GaitCase{"Run", 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyFigureWalk, StandingStillKeepsTheFeetAndDizzySwaysTheHeadAndWearsOff) {
    const Vector3 left = sole(Bone::FootL);
    runSeconds(2.0);
    EXPECT_LT(glm::length(sole(Bone::FootL) - left), 0.01f);
    // Taken while the figure is calm, as the point from which the sway is measured.
    const Vector3 face = pose->facePosition();
    animator->setBool("Dizzy", true);
    float furthest = 0.0f;
    for (int f = 0; f < 120; ++f) {
        runFrames(1);
        // Keeps the greatest distance over the two seconds, because a swaying head passes near its
        // resting place again and a single sample could miss the sway.
        furthest = std::max(furthest, glm::length(pose->facePosition() - face));
        EXPECT_NEAR(sole(Bone::FootL).y, 0.0f, 0.02f) << "the feet hold the floor while it staggers";
    }
    EXPECT_GT(furthest, 0.1f);
    animator->setBool("Dizzy", false);
    runSeconds(0.5);
    // After half a second the weight must have reached zero, not merely be fading towards it.
    EXPECT_FLOAT_EQ(pose->dizzyWeight(), 0.0f);
}

// In the house, the enemy's steps sound when its feet land: a step a footfall, as far apart
// as a stride at the speed it goes.
class EnemySteps : public HouseFixture {
protected:
    // Times (game seconds) at which the step clip starts over the next `seconds`.
    std::vector<double> stepStarts(double seconds) {
        std::vector<double> starts;
        // Starts from the present state of the source, so a step already sounding is not counted
        // as a new one.
        bool was = stepSource->isPlaying();
        float last = stepSource->playbackTime();
        for (int f = 0; f < static_cast<int>(seconds / kFrame); ++f) {
            runFrames(1);
            const bool playing = stepSource->isPlaying();
            // A clip can start again before its last playing has ended, without a silent frame
            // between. The playback time then jumps back, say from 0.30 to 0.02, and that counts
            // as a start too.
            if (playing && (!was || stepSource->playbackTime() < last)) starts.push_back(now());
            was = playing;
            last = stepSource->playbackTime();
        }
        return starts;
    }
    // Meant for buildHouse's callback, by which time the scene must already hold Enemy/model.
    void addFigure(Scene& s) { BuildEnemyFigure(s, *s.find("Enemy/model")); }
};

void ExpectEvenSteps(const std::vector<double>& starts, float speed) {
    // Three starts give at least two gaps to compare. A failure here leaves only this helper, not
    // the test that called it.
    ASSERT_GE(starts.size(), 3u);
    // Stride in metres over metres per second gives the seconds between steps. Starts are seen
    // only at whole frames, so a gap can be off by a frame; the tolerance is one and a half, or 25
    // ms.
    const double expected = EnemyPose::StrideLength(speed) / speed;
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], expected, 1.5 * kFrame) << "step " << i << " at " << speed << " m/s";
}

TEST_F(EnemySteps, AWalkingEnemySoundsAStepAFootfall) {
    HouseOptions o;
    o.playerHidden = true;
    o.playerAt = {0, 0, 10};
    // The patrol point is far enough that the enemy keeps walking: 4 s at 2 m/s is at most 8 m.
    o.patrolPoints = {{0, 0, -16}};
    buildHouse(o, [&](Scene& s) { addFigure(s); });
    runSeconds(1.0);  // up to walking speed
    const int before = enemyObject->getComponent<EnemyPose>()->footfalls();
    const std::vector<double> starts = stepStarts(3.0);
    const int footfalls = enemyObject->getComponent<EnemyPose>()->footfalls() - before;
    // A landing at either edge of the three seconds may be counted on one side and not on the
    // other, hence the allowance of one.
    EXPECT_NEAR(static_cast<int>(starts.size()), footfalls, 1);
    ExpectEvenSteps(starts, 2.0f);
}

TEST_F(EnemySteps, ARunningEnemyStepsFasterWithLongerStrides) {
    HouseOptions o;
    o.playerAt = {0, 0, -19};
    buildHouse(o, [&](Scene& s) { addFigure(s); });
    // The gaps are even only at a steady speed, so measuring waits until the enemy is almost at
    // its full 5 m/s.
    ASSERT_TRUE(runUntil([&] { return glm::length(agent->velocity()) > 4.9f; }, 2.0));
    ExpectEvenSteps(stepStarts(1.5), 5.0f);
}

}  // namespace
}  // namespace hh::test
