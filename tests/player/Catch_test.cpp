#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/UIController.h"
#include "house/EnemyFigure.h"
#include "house/EnemyPose.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Ui.h"
#include "player/EndingEffects.h"
#include "player/FirstPersonController.h"
#include "scenes/GameScenes.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// What the player sees in one frame of the catch.
struct CatchFrame {
    float time;          // seconds since the catch
    float offFace;       // degrees between the view and the enemy's face
    float faceDistance;  // metres from the eye to the face
    float nearest;       // metres from the eye to the nearest point of the figure
    float flash;         // the red flash's opacity
    bool gameOver;       // the game-over window is up
};

struct CatchCase {
    const char* name;
    float yaw;  // the player's heading when the enemy reaches them (degrees)
};

// Day 1 as shipped, the player standing upstairs in the enemy's way, facing it or turned away.
class CaughtInDayOne : public EngineFixture, public ::testing::WithParamInterface<CatchCase> {
protected:
    CaughtInDayOne() {
        RegisterGameScenes();
        engine->loadSceneNow("1");
        runFrames(2);
        GameObject* p = scene().findWithTag("Player");
        player = p->getComponent<FirstPersonController>();
        effects = p->getComponent<EndingEffects>();
        enemy = scene().findWithTag("Enemy");
        pose = enemy->getComponent<EnemyPose>();
        camera = Camera::main(scene());
        flash = scene().find("Canvas/CatchFlash")->getComponent<Image>();
        ui = scene().find("Canvas")->getComponent<UIController>();
        p->transform().setPosition({18.5f, 3.92f, 8.5f});
        p->transform().setRotation(YawRotation(GetParam().yaw));
        for (auto& c : p->components()) c->onTeleported();
    }

    // The figure's point nearest the eye, over every bone's mesh.
    float nearestOfFigure(Vector3 eye) {
        float nearest = 1e9f;
        GameObject* model = enemy->findChild("model");
        for (int i = 0; i < kBoneCount; ++i) {
            const auto bone = static_cast<Bone>(i);
            GameObject* o = model->findChild(BoneName(bone));
            for (const Vector3& v : BoneMesh(bone)->positions)
                nearest = std::min(nearest, glm::length(o->transform().transformPoint(v) - eye));
        }
        return nearest;
    }

    CatchFrame sample() {
        const Transform& view = camera->transform();
        const Vector3 toFace = pose->facePosition() - view.position();
        const float cosine = glm::dot(glm::normalize(toFace), view.forward());
        return {effects->catchTime(), glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f))),
                glm::length(toFace),  nearestOfFigure(view.position()),
                flash->color.a,       ui->gameOverWindow->activeSelf()};
    }

    // Runs until the enemy catches the player, then records every frame for `seconds`.
    std::vector<CatchFrame> recordCatch(double seconds) {
        for (int frame = 0; frame < 10 * 60 && !player->m_IsCaught; ++frame) runFrames(1);
        EXPECT_TRUE(player->m_IsCaught) << "the enemy never reached the player";
        std::vector<CatchFrame> frames;
        for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
            runFrames(1);
            frames.push_back(sample());
        }
        return frames;
    }

    FirstPersonController* player = nullptr;
    EndingEffects* effects = nullptr;
    GameObject* enemy = nullptr;
    EnemyPose* pose = nullptr;
    Camera* camera = nullptr;
    Image* flash = nullptr;
    UIController* ui = nullptr;
};

// The first half second reads as a lunge: the view is on the face within 0.15 s, the figure
// comes at the eye, and only once its lunge has struck does the red flash pass over.
TEST_P(CaughtInDayOne, TheViewFindsTheFaceTheFigureLungesThenTheFlashPassesOver) {
    const std::vector<CatchFrame> frames = recordCatch(1.2);
    ASSERT_FALSE(frames.empty());
    const float startDistance = frames.front().faceDistance;
    auto closest = frames.begin();
    for (auto f = frames.begin(); f != frames.end() && f->time <= 0.6f; ++f)
        if (f->faceDistance < closest->faceDistance) closest = f;
    auto brightest = std::max_element(frames.begin(), frames.end(),
                                      [](const CatchFrame& a, const CatchFrame& b) { return a.flash < b.flash; });

    EXPECT_GT(startDistance - closest->faceDistance, 0.5f) << "the face hardly comes nearer: no lunge";
    EXPECT_GE(closest->time, 0.2f) << "struck at once: the lunge is not seen";
    EXPECT_LE(closest->time, 0.45f);
    EXPECT_GT(brightest->flash, 0.4f);
    EXPECT_GT(brightest->time, closest->time) << "the flash hides the lunge";
    for (const CatchFrame& f : frames) {
        SCOPED_TRACE(testing::Message() << f.time << " s after the catch");
        if (f.time >= 0.15f) {
            EXPECT_LT(f.offFace, 6.0f) << "the view is not on the face";
        }
        if (f.time <= closest->time) {
            EXPECT_LT(f.flash, 0.05f) << "the flash comes before the lunge strikes";
        }
        // In front of the view, never through it: the head and the body are seen, not its inside.
        EXPECT_GT(f.nearest, 0.3f);
        if (f.time >= 1.0f) {
            EXPECT_LT(f.flash, 0.1f) << "the flash stays over the picture";
        }
    }
}

TEST_P(CaughtInDayOne, TheGameOverWindowStillComesThreeAndAHalfSecondsAfterTheCatch) {
    const std::vector<CatchFrame> frames = recordCatch(3.7);
    for (const CatchFrame& f : frames) {
        if (f.time < 3.45f) {
            ASSERT_FALSE(f.gameOver) << f.time << " s after the catch";
        }
        if (f.time > 3.55f) {
            ASSERT_TRUE(f.gameOver) << f.time << " s after the catch";
        }
    }
}

// Struck and holding: the face square on the eye with the mouth hanging open towards it, and
// both hands in the view, their fingers reaching in nearer the eye than the elbows behind them.
TEST_P(CaughtInDayOne, TheFaceMeetsTheEyeWithTheMouthWideAndTheClawsReachingIn) {
    recordCatch(1.0);
    GameObject* model = enemy->findChild("model");
    const Transform& head = model->findChild(BoneName(Bone::Head))->transform();
    const Transform& jaw = model->findChild(BoneName(Bone::Jaw))->transform();
    const Transform& view = camera->transform();
    const Vector3 eye = view.position();
    const auto degrees = [](Vector3 a, Vector3 b) {
        return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
    };
    const Vector3 faceForward = head.rotation() * kWorldForward;
    EXPECT_LT(degrees(faceForward, eye - head.transformPoint(FigureFace::kMiddle)), 25.0f) << "the face is turned away";
    EXPECT_GT(degrees(faceForward, jaw.rotation() * kWorldForward), 35.0f) << "the jaw is not hanging open";
    const auto middle = [](const Mesh& m, const Transform& t) {
        Vector3 sum{0.0f};
        for (const Vector3& v : m.positions) sum += t.transformPoint(v);
        return sum / static_cast<float>(m.positions.size());
    };
    const Vector3 upper = middle(*TheFigureMeshes().upperTeeth, head),
                  lower = middle(*TheFigureMeshes().lowerTeeth, jaw);
    EXPECT_GT(glm::length(upper - lower), 0.07f) << "the rows of teeth are not apart";
    // The opening faces the eye: the way from the lower row to the upper is across the view.
    EXPECT_GT(degrees(upper - lower, eye - upper), 50.0f);

    for (Bone handBone : {Bone::HandL, Bone::HandR}) {
        SCOPED_TRACE(BoneName(handBone));
        const Transform& hand = model->findChild(BoneName(handBone))->transform();
        const Transform& forearm =
            model->findChild(BoneName(static_cast<Bone>(static_cast<int>(handBone) - 1)))->transform();
        Vector3 tip{0.0f, 1e9f, 0.0f};
        for (const Vector3& v : BoneMesh(handBone)->positions)
            if (v.y < tip.y) tip = v;
        const Vector3 tipInWorld = hand.transformPoint(tip);
        // In sight on a screen of 16:9 or wider (the field of view is the height's).
        const Vector3 seen = glm::inverse(view.rotation()) * (tipInWorld - eye);
        const float halfHeight = std::tan(glm::radians(0.5f * camera->fieldOfView));
        EXPECT_LT(seen.z, 0.0f) << "behind the view";
        EXPECT_LT(std::abs(seen.y / seen.z), halfHeight) << "above or below the view";
        EXPECT_LT(std::abs(seen.x / seen.z), halfHeight * 16.0f / 9.0f) << "beside the view";
        EXPECT_LT(glm::length(tipInWorld - eye), glm::length(forearm.position() - eye) - 0.1f)
            << "it does not reach in";
    }
}

INSTANTIATE_TEST_SUITE_P(FacingOrTurnedAway, CaughtInDayOne,
                         ::testing::Values(CatchCase{"InFront", 90.0f}, CatchCase{"FromBehind", 270.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hh::test
