/*
 * Checks that a wall between listener and source muffles the sound, and that the room's reverb
 * settings reach the audio system. SetUp builds the house with two looping sources and a
 * HouseAcoustics component, and starts both sources once the scene exists. The tests then let time
 * pass and read the muffle values or the reverb back.
 */
#include <gtest/gtest.h>

#include "flow/HouseAcoustics.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Camera.h"
#include "support/HouseFixture.h"

namespace hh::test {
namespace {

// The small house with its wall along x = 10, the listener at (0, 1.6, 0), one sound in the
// same room and one beyond the wall.
class HouseAcousticsTest : public HouseFixture {
protected:
    void SetUp() override {
        HouseOptions o;
        o.doorWall = true;
        o.playerHidden = true;
        o.playerAt = {0, 0, 12};
        o.enemyAt = {-15, 0, -15};
        buildHouse(o, [&](Scene& s) {
            GameObject& ear = s.createObject("Ear");
            ear.setTag("MainCamera");
            ear.transform().setPosition({0, 1.6f, 0});
            ear.addComponent<Camera>();
            near = &sound(s, "Near", {-5, 0, 6});
            // At x = 15 this source lies past the wall at x = 10, while the other, at x = -5,
            // shares the listener's side.
            beyond = &sound(s, "Beyond", {15, 0, 6});
            auto& acoustics = s.createObject("HouseAcoustics").addComponent<HouseAcoustics>();
            acoustics.reverbDecay = 1.4f;
            acoustics.reverbWet = 0.3f;
        });
        near->play();
        beyond->play();
    }
    AudioSource& sound(Scene& s, const char* name, Vector3 at) {
        GameObject& o = s.createObject(name);
        o.transform().setPosition(at);
        auto& source = o.addComponent<AudioSource>();
        source.spatial = true;
        source.loop = true;
        source.setClip(SilentClip(name, 2.0f));
        return source;
    }
    AudioSource* near = nullptr;
    AudioSource* beyond = nullptr;
};

TEST_F(HouseAcousticsTest, ASoundBeyondAWallIsMuffledAndOneInTheRoomIsNot) {
    // Muffling moves at 4 a second, so a full change from 0 to 1 takes 0.25 seconds and has
    // settled by now.
    runSeconds(0.5);
    ASSERT_TRUE(near->isPlaying() && beyond->isPlaying());
    EXPECT_FLOAT_EQ(near->muffle, 0.0f);
    EXPECT_FLOAT_EQ(beyond->muffle, 1.0f);
    // Carried round into the room, it clears within a quarter of a second (4 a second).
    beyond->transform().setPosition({5, 0, 6});
    // After 0.15 seconds the value has dropped by about 0.6, leaving some 0.4. The second 0.15
    // would take it below zero, so it must stop at exactly 0.
    runSeconds(0.15);
    EXPECT_GT(beyond->muffle, 0.0f);
    runSeconds(0.15);
    EXPECT_FLOAT_EQ(beyond->muffle, 0.0f);
}

TEST_F(HouseAcousticsTest, TheRoomsReverbIsSetForTheDayWithOrWithoutADevice) {
    runFrames(2);
    const RoomReverb r = engine->service<AudioSystem>().roomReverb();
    EXPECT_FLOAT_EQ(r.decaySeconds, 1.4f);
    EXPECT_FLOAT_EQ(r.wet, 0.3f);
}

}  // namespace
}  // namespace hh::test
