/*
 * Checks the chase music, its stinger and heartbeat, and the house noises that give way to them.
 * The fixture loads level "1" and switches the enemy's own control off, so the tests decide when a
 * chase goes on by calling PlayCatchSound, and how close the enemy is by placing it. The ambience
 * tests build on the same fixture, because their noises react to the same music controller.
 * StopMusic ends both the heartbeat and the noises.
 */
#include <gtest/gtest.h>

#include "flow/HouseAmbience.h"
#include "flow/SoundContr.h"
#include "house/EnemyControl.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "scenes/GameScenes.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

// The music controller of the shipped day 1, with its clips and cues as the level sets them.
class SoundContrTest : public EngineFixture {
protected:
    SoundContrTest() {
        RegisterGameScenes();
        engine->loadSceneNow("1");
        runFrames(2);
        player = scene().findWithTag("Player");
        enemy = scene().findWithTag("Enemy");
        music = player->getComponentInChildren<SoundContr>(true);
        // The test plays the enemy's part in the music.
        enemy->getComponent<EnemyControl>()->setEnabled(false);
    }
    // The enemy `metres` in front of the player, on its floor.
    void enemyAt(float metres) {
        enemy->transform().setPosition(player->transform().position() + Vector3{metres, 0.0f, 0.0f});
    }
    // Takes the last audio source on the controller's object, so the order in which the sources
    // were added matters.
    AudioSource& cues() { return *music->gameObject().getComponents<AudioSource>().back(); }

    GameObject* player = nullptr;
    GameObject* enemy = nullptr;
    SoundContr* music = nullptr;
};

TEST_F(SoundContrTest, AChaseComesInWithOneStingerAndFadesUpOverAThirdOfASecond) {
    ASSERT_NE(music->stingerClip, nullptr);
    music->PlayCatchSound();
    EXPECT_EQ(cues().playingOneShots(), 1) << "the stinger";
    EXPECT_FLOAT_EQ(music->musicSource->fade, 0.0f);
    runSeconds(0.15);
    music->PlayCatchSound();
    // At a third of a second for the whole fade, 0.15 seconds gives about 0.45. By 0.35 seconds it
    // has reached 1 and stays there. The repeated calls must carry the chase on without starting
    // the fade over.
    EXPECT_NEAR(music->musicSource->fade, 0.5f, 0.1f);
    runSeconds(0.2);
    music->PlayCatchSound();
    EXPECT_FLOAT_EQ(music->musicSource->fade, 1.0f);
    EXPECT_LE(cues().playingOneShots(), 2) << "one stinger a chase, whatever the heartbeat adds";
}

TEST_F(SoundContrTest, TheHeartbeatQuickensAsTheEnemyClosesInAndStopsWithTheChase) {
    EXPECT_EQ(music->heartbeatInterval(), 0.0f) << "no chase, no heartbeat";
    music->PlayCatchSound();
    // No frame runs between these moves, so the interval has to be worked out from the current
    // positions at the time of the call.
    enemyAt(20.0f);
    EXPECT_FLOAT_EQ(music->heartbeatInterval(), SoundContr::kHeartbeatFar);
    enemyAt(9.0f);
    const float middle = music->heartbeatInterval();
    enemyAt(3.05f);
    EXPECT_FLOAT_EQ(music->heartbeatInterval(), SoundContr::kHeartbeatNear);
    EXPECT_GT(middle, SoundContr::kHeartbeatNear);
    EXPECT_LT(middle, SoundContr::kHeartbeatFar);
    music->StopMusic();
    EXPECT_EQ(music->heartbeatInterval(), 0.0f);
}

}  // namespace
}  // namespace hh::test

namespace hh::test {
namespace {

class HouseAmbienceTest : public SoundContrTest {
protected:
    HouseAmbience& ambience() { return *scene().findComponent<HouseAmbience>(); }
    AudioSource& voice() { return *ambience().gameObject().getComponent<AudioSource>(); }
};

TEST_F(HouseAmbienceTest, TheHouseCreaksAndKnocksNowAndThenAFewRoomsAwayFromThePlayer) {
    runSeconds(HouseAmbience::kGapMax * 3.0);
    EXPECT_GE(ambience().noisesPlayed(), 3);
    EXPECT_LE(ambience().noisesPlayed(), 9);
    EXPECT_TRUE(voice().spatial);
    const Vector3 offset = ambience().transform().position() - player->transform().position();
    // Height is left out, since the distance that counts is the one across the floor.
    const float across = glm::length(Vector2(offset.x, offset.z));
    EXPECT_GE(across, HouseAmbience::kNearest - 0.01f);
    EXPECT_LE(across, HouseAmbience::kFarthest + 0.5f) << "the player has not moved";
}

TEST_F(HouseAmbienceTest, ItsNoisesDuckUnderAChaseAndEndWithTheDay) {
    runSeconds(1.0);
    EXPECT_FLOAT_EQ(voice().fade, 1.0f);
    // A chase has to be asked for again frame by frame. Thirty frames are half a second, enough
    // for the level to settle.
    for (int frame = 0; frame < 30; ++frame) {
        music->PlayCatchSound();
        runFrames(1);
    }
    EXPECT_FLOAT_EQ(voice().fade, HouseAmbience::kChaseLevel);
    const int before = ambience().noisesPlayed();
    music->StopMusic();
    // Twice the longest gap would bring further noises if the ambience were still going.
    runSeconds(HouseAmbience::kGapMax * 2.0);
    EXPECT_EQ(ambience().noisesPlayed(), before);
    EXPECT_FALSE(voice().isPlaying());
}

}  // namespace
}  // namespace hh::test
