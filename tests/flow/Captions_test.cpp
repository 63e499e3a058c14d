/*
 * Plays sounds in a small scene with a listener and a captions band, steps the frames and reads
 * which lines the band shows. The base fixture stores the option, builds the scene and offers
 * helpers that make a source, play the enemy's step and read the lines after a frame. Derived
 * fixtures leave the option unset, vary where the enemy stands and how the listener is turned, or
 * add the day's music controller. The last tests cover the options toggle and the settings file,
 * where the same key is written and read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/Captions.h"
#include "flow/SoundContr.h"
#include "menu/CaptionsOption.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "scenes/LocalisationTable.h"
#include "scenes/SceneKit.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

// The listener's ears stand 1.6 m above the floor at y 0; it faces -z.
constexpr float kEars = 1.6f;

// Language 0 is what the band shows while no language is stored, so tests comparing against this
// leave the Language key alone.
std::string Say(std::string_view key) { return GameTexts().text(key, 0); }

// Each side case checks all six words, so a line that names a wrong side besides the right one
// fails too.
const std::vector<std::string_view> kSideWords{"caption.left",   "caption.right", "caption.ahead",
                                               "caption.behind", "caption.above", "caption.below"};

bool Contains(const std::string& text, std::string_view key) { return text.find(Say(key)) != std::string::npos; }

class CaptionsTest : public EngineFixture {
protected:
    // Both pointers are set while the scene is being built and refer to objects the scene owns, so
    // they hold only as long as that scene is loaded.
    GameObject* ear = nullptr;
    Captions* captions = nullptr;

    SettingsStore& store() { return engine->service<SettingsStore>(); }
    // The option as the day starts: on, unless a test leaves the key absent.
    virtual bool storeOn() const { return true; }

    void SetUp() override {
        // Written before the scene loads, so the band finds the option in place from its first
        // frame.
        if (storeOn()) store().setInt(SettingsKeys::Captions, 1);
        loadScene([this](Scene& s) {
            ear = &s.createObject("MainCamera");
            ear->setTag("MainCamera");
            ear->transform().setPosition({0.0f, kEars, 0.0f});
            GameObject& canvas = s.createObject("Canvas");
            canvas.addComponent<Canvas>();
            CaptionsBandLayout band;
            band.anchor = {0.5f, 1.0f};
            band.position = {0.0f, -235.0f};
            captions = MakeCaptionsBand(s, canvas, band).getComponent<Captions>();
        });
        // A fatal failure in SetUp keeps the test body from running, so the tests use the band
        // without checking it again.
        ASSERT_NE(captions, nullptr);
    }

    // A source in the scene at `at`; placed (3D) or not.
    AudioSource& speaker(Vector3 at, bool spatial = true) {
        GameObject& go = scene().createObject("Speaker");
        go.transform().setPosition(at);
        auto& source = go.addComponent<AudioSource>();
        source.spatial = spatial;
        return source;
    }
    // Goes through play() with the clip set on the source, while the other sounds in these tests
    // use playOneShot(); captions have to notice both ways of starting a sound.
    void step(AudioSource& source) {
        source.setClip(GameSounds().enemyStep);
        source.play();
    }
    // A sound played just before shows up only once a frame has run, so this runs one first. Each
    // call therefore also moves the clock on by a frame.
    std::vector<std::string> shown() {
        runFrames(1);
        return captions->shownTexts();
    }
};

// The angles are in degrees and turn the listener, who stays at x 0, z 0; a positive pitch looks
// down. No case sets both angles at once.
struct SideCase {
    const char* name;
    Vector3 enemy;  // the enemy's feet
    float yaw = 0.0f, pitch = 0.0f;
    std::vector<std::string_view> words;  // expected side and floor words
};

class CaptionsSide : public CaptionsTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(CaptionsSide, TheEnemysStepsNearbyNameTheSideTheyComeFrom) {
    const SideCase& c = GetParam();
    ear->transform().setRotation(YawRotation(c.yaw) * PitchRotation(c.pitch));
    step(speaker(c.enemy));
    const auto lines = shown();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Contains(lines[0], "caption.enemy_steps")) << lines[0];
    for (std::string_view word : kSideWords) {
        const bool expected = std::find(c.words.begin(), c.words.end(), word) != c.words.end();
        // Compares presence with expectation in both directions: an expected word must be there
        // and any other must not.
        EXPECT_EQ(Contains(lines[0], word), expected) << lines[0] << " / " << word;
    }
}

// Feet on the listener's own floor are 1.6 m below the ears and must not read as below, while feet
// at y 3 are only 1.4 m above them and must read as above. Of the flat cases, the one at (-2, -5)
// lies about 22 degrees off straight ahead and still counts as ahead. The overhead case is about
// 0.36 m away across the floor, too near to have a side. Looking straight down leaves the view
// direction no horizontal part, yet ahead must still be found.
INSTANTIATE_TEST_SUITE_P(
    Sides, CaptionsSide,
    ::testing::Values(SideCase{"FiveMetresLeftIsLeft", {-5, 0, 0}, 0, 0, {"caption.left"}},
                      SideCase{"FiveMetresRightIsRight", {5, 0, 0}, 0, 0, {"caption.right"}},
                      SideCase{"StraightOnIsAhead", {0, 0, -5}, 0, 0, {"caption.ahead"}},
                      SideCase{"AtTheBackIsBehind", {0, 0, 5}, 0, 0, {"caption.behind"}},
                      SideCase{"MostlyAheadABitLeftIsAhead", {-2, 0, -5}, 0, 0, {"caption.ahead"}},
                      // Facing +x after a right turn, the enemy at -z is on the left.
                      SideCase{"TurnedRightWhatWasAheadIsLeft", {0, 0, -5}, 90, 0, {"caption.left"}},
                      SideCase{"TurnedRoundWhatWasAheadIsBehind", {0, 0, -5}, 180, 0, {"caption.behind"}},
                      // The look's pitch does not turn the sides.
                      SideCase{"LookingAtTheFloorAheadStaysAhead", {0, 0, -5}, 0, 80, {"caption.ahead"}},
                      SideCase{"LookingStraightDownAheadStaysAhead", {0, 0, -5}, 0, 90, {"caption.ahead"}},
                      SideCase{"OneFloorUpOnTheLeft", {-4, 3, 0}, 0, 0, {"caption.left", "caption.above"}},
                      SideCase{"OneFloorDownOnTheRight", {4, -3, 0}, 0, 0, {"caption.right", "caption.below"}},
                      SideCase{"RightOverheadHasNoSide", {0.3f, 3, 0.2f}, 0, 0, {"caption.above"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptionsTest, StepsWithinTwelveMetresAreCaptionedAndBeyondAreNot) {
    // From the ears 1.6 m up to the feet of an enemy 11.5 m away: 11.6 m.
    step(speaker({-11.5f, 0.0f, 0.0f}));
    EXPECT_EQ(shown().size(), 1u);
    // Longer than the four seconds a line stays, so the checks that follow see only what the new
    // sounds add. The next enemy, 12.5 m away on the floor, is about 12.6 m from the ears.
    runSeconds(5.0);
    EXPECT_TRUE(shown().empty());
    step(speaker({-12.5f, 0.0f, 0.0f}));
    EXPECT_TRUE(shown().empty());
    step(speaker({0.0f, 0.0f, 30.0f}));
    EXPECT_TRUE(shown().empty());
}

class CaptionsAbsentTest : public CaptionsTest {
protected:
    bool storeOn() const override { return false; }
};

TEST_F(CaptionsAbsentTest, AnAbsentKeyOrZeroShowsNothing) {
    for (bool absent : {true, false}) {
        SCOPED_TRACE(absent ? "absent" : "0");
        // Confirms the state under test: the first pass runs with no key at all, and the write at
        // the end of that pass gives the second its stored 0.
        EXPECT_EQ(store().hasKey(SettingsKeys::Captions), !absent);
        step(speaker({-3, 0, 0}));
        // An unplaced sound is captioned at any distance, so only the option can keep this one
        // out.
        speaker({0, 0, 0}, false).playOneShot(GameSounds().caught);
        EXPECT_TRUE(shown().empty());
        store().setInt(SettingsKeys::Captions, 0);
    }
}

TEST_F(CaptionsTest, SwitchingOffInThePausedOptionsWindowHidesTheLinesAtOnce) {
    step(speaker({-3, 0, 0}));
    ASSERT_EQ(shown().size(), 1u);
    engine->time().setTimeScale(0.0f);  // what the options window does
    // Ten seconds of frames outlast a line's four, so a line that aged by real time instead of
    // game time would be gone by now.
    runSeconds(10.0);
    EXPECT_EQ(shown().size(), 1u) << "the lines wait with the game";
    store().setInt(SettingsKeys::Captions, 0);
    EXPECT_TRUE(shown().empty());
    // Switching back on shows that the line was dropped and not merely hidden: game time stands
    // still, so it would otherwise still have time left.
    store().setInt(SettingsKeys::Captions, 1);
    EXPECT_TRUE(shown().empty()) << "a line once hidden does not come back";
}

TEST_F(CaptionsTest, RepeatedStepsRefreshOneLineThatFollowsTheEnemy) {
    AudioSource& enemy = speaker({-5, 0, 0});
    // Two steps a second for three seconds while the enemy walks from the left round to the right.
    for (int i = 0; i < 6; ++i) {
        // x runs through -5, -3, -1, 1, 3 and 5. From the fourth step on the enemy also stands
        // half a metre ahead, so it passes in front of the listener.
        enemy.transform().setPosition({-5.0f + 2.0f * static_cast<float>(i), 0.0f, i < 3 ? 0.0f : -0.5f});
        step(enemy);
        const auto lines = shown();
        ASSERT_EQ(lines.size(), 1u);
        runSeconds(0.5);
    }
    const auto lines = shown();
    ASSERT_EQ(lines.size(), 1u);
    // The last step came from x 5, so the single line must have changed its side along with the
    // enemy.
    EXPECT_TRUE(Contains(lines[0], "caption.right")) << lines[0];
    // The line stays four seconds after the last step, then goes.
    runSeconds(3.3);
    // About 3.85 seconds after the last step, counting the frames that shown() runs; the next
    // reading comes at about 4.17.
    EXPECT_EQ(shown().size(), 1u);
    runSeconds(0.3);
    EXPECT_TRUE(shown().empty());
}

TEST_F(CaptionsTest, SoundsWithoutAPlaceAreCaptionedWithoutASideWhereverTheyAre) {
    struct Case {
        AudioClipPtr clip;
        const char* key;
    };
    const SynthSounds& sounds = GameSounds();
    for (const Case& c : {Case{sounds.doorOpen, "caption.door_creaks"}, Case{sounds.doorClose, "caption.door_shuts"},
                          Case{sounds.glassBreak, "caption.glass_breaks"}, Case{sounds.caught, "caption.caught"}}) {
        SCOPED_TRACE(c.key);
        // Forty metres is far outside the twelve that limit the enemy's steps, but a source that
        // is not spatial has no place to measure from.
        speaker({0, 0, 40}, false).playOneShot(c.clip);
        const auto lines = shown();
        ASSERT_FALSE(lines.empty());
        // Equality, not a search: the line must be the bare text with no side word added.
        EXPECT_EQ(lines.back(), Say(c.key));
        // Lets the line run out before the next clip plays.
        runSeconds(4.5);
    }
}

TEST_F(CaptionsTest, UncaptionedSoundsShowNothing) {
    const SynthSounds& sounds = GameSounds();
    // Close by and unplaced, so neither distance nor side can be the reason for the silence; it
    // has to come from the clips themselves.
    AudioSource& near = speaker({0, 0, -1}, false);
    for (const AudioClipPtr& clip : {sounds.footsteps[0], sounds.jump, sounds.land, sounds.eat, sounds.music})
        near.playOneShot(clip);
    EXPECT_TRUE(shown().empty());
}

TEST_F(CaptionsTest, AtMostThreeLinesTheOldestGivingWay) {
    const SynthSounds& sounds = GameSounds();
    AudioSource& near = speaker({0, 0, 0}, false);
    near.playOneShot(sounds.doorOpen);
    // The pauses give the lines different ages. All of it takes less than a second, so the line
    // that later disappears goes because of the limit of three and not because its time is up.
    runSeconds(0.2);
    near.playOneShot(sounds.glassBreak);
    runSeconds(0.2);
    near.playOneShot(sounds.caught);
    runSeconds(0.2);
    EXPECT_EQ(shown(), (std::vector<std::string>{Say("caption.door_creaks"), Say("caption.glass_breaks"),
                                                 Say("caption.caught")}));
    // The fourth line pushes out the door's, the oldest, and the other two move up in order.
    step(speaker({0, 0, -4}));
    const auto lines = shown();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Say("caption.glass_breaks"));
    EXPECT_EQ(lines[1], Say("caption.caught"));
    EXPECT_TRUE(Contains(lines[2], "caption.enemy_steps")) << "the newest lowest";
}

TEST_F(CaptionsTest, OneLineUsesTheBottomOfTheBand) {
    speaker({0, 0, 0}, false).playOneShot(GameSounds().caught);
    runFrames(1);
    // The slots run from top to bottom, so index 2 is the lowest, and a single caption leaves the
    // two above it inactive.
    ASSERT_EQ(captions->lines.size(), 3u);
    EXPECT_FALSE(captions->lines[0]->activeSelf());
    EXPECT_FALSE(captions->lines[1]->activeSelf());
    EXPECT_TRUE(captions->lines[2]->activeSelf());
}

TEST_F(CaptionsTest, TheBackingFitsTheTextWithinTheBand) {
    speaker({0, 0, 0}, false).playOneShot(GameSounds().caught);
    runFrames(1);
    // The backing is the line object's own widget and the text is its first child. The backing has
    // to be wider than the text, by less than 80 units in all, and stay within the band's widest
    // line.
    const Widget& backing = *captions->lines[2]->getComponent<Widget>();
    const Text& text = *captions->lines[2]->transform().child(0)->gameObject().getComponent<Text>();
    EXPECT_GT(backing.size.x, text.preferredWidth());
    EXPECT_LT(backing.size.x, text.preferredWidth() + 80.0f);
    EXPECT_LE(backing.size.x, captions->maxLineWidth);
}

TEST_F(CaptionsTest, TheCaptionsReadInTheStoredLanguage) {
    // Stored after the band was built, so the language must be looked up later than that and not
    // fixed at construction.
    store().setInt("Language", 3);
    speaker({0, 0, 0}, false).playOneShot(GameSounds().glassBreak);
    EXPECT_EQ(shown(), std::vector<std::string>{GameTexts().text("caption.glass_breaks", 3)});
    // Without this, a table holding the same text for both languages would let the check above
    // pass on the wrong one.
    EXPECT_NE(GameTexts().text("caption.glass_breaks", 3), Say("caption.glass_breaks"));
}

// The day's music controller on a looping source, as a level builds it.
class CaptionsChaseTest : public CaptionsTest {
protected:
    SoundContr* music = nullptr;
    void SetUp() override {
        // The base set-up comes first because it loads the scene that the music object is added
        // to.
        CaptionsTest::SetUp();
        GameObject& go = scene().createObject("Music");
        go.addComponent<AudioSource>().loop = true;
        music = &go.addComponent<SoundContr>();
        music->musicClip = GameSounds().music;
        music->catchClip = GameSounds().chaseMusic;
    }
    // The enemy calls its music every frame: patrol music until it sees the player, the chase
    // clip while it pursues.
    void chaseFor(bool chasing, double seconds) {
        // Calls the controller before every frame for the given time in steps of a sixtieth, so
        // repeated calls must not produce repeated captions. It ends on a frame, which is why
        // callers read shownTexts() directly.
        for (double t = 0; t < seconds; t += 1.0 / 60.0) {
            chasing ? music->PlayCatchSound() : music->PlayMusicSound();
            runFrames(1);
        }
    }
};

TEST_F(CaptionsChaseTest, TheChaseMusicStartingAndEndingIsCaptionedOnOneLine) {
    chaseFor(false, 1.0);
    EXPECT_TRUE(captions->shownTexts().empty()) << "the day's own music is not captioned";
    chaseFor(true, 2.0);
    // About 120 calls have gone by, yet there is one line; the end of the chase then replaces its
    // text instead of adding a second.
    EXPECT_EQ(captions->shownTexts(), std::vector<std::string>{Say("caption.chase_start")});
    chaseFor(false, 0.5);
    EXPECT_EQ(captions->shownTexts(), std::vector<std::string>{Say("caption.chase_end")});
    // With the half second before it this makes about 4.5 seconds since the chase ended, past the
    // four a line stays.
    chaseFor(false, 4.0);
    EXPECT_TRUE(captions->shownTexts().empty());
}

TEST_F(CaptionsChaseTest, AChaseStoppedOutrightEndsToo) {
    chaseFor(true, 0.5);
    // Stops the source behind the controller's back, with no patrol music following. The end must
    // be noticed from the chase clip no longer playing, not from another clip taking over.
    music->musicSource->stop();
    EXPECT_EQ(shown(), std::vector<std::string>{Say("caption.chase_end")});
}

TEST_F(CaptionsTest, TheToggleShowsTheStoredValueAndStoresEachChange) {
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        store().setInt(SettingsKeys::Captions, stored);
        GameObject& card = scene().createObject("Card", scene().find("Canvas"));
        card.addComponent<Widget>();
        card.setActive(false);  // an options window is built hidden and wakes when first shown
        MakeCaptionsOption(scene(), card, CaptionsOptionLayout{{100, 100}, {300, 100}, {250, 80}});
        card.setActive(true);
        // Searched for under this pass's card, because the card of the first pass is still in the
        // scene when the second one runs.
        Toggle* toggle = card.findChild("CaptionsToggle")->getComponent<Toggle>();
        EXPECT_EQ(toggle->isOn(), stored == 1);
        EXPECT_EQ(store().getInt(SettingsKeys::Captions), stored) << "showing the value writes nothing";
        // Flips away from the stored value first and then back, so both calls are real changes.
        // With 1 stored, the key goes to 0 and then to 1 again.
        toggle->setIsOn(stored == 0);
        EXPECT_EQ(store().getInt(SettingsKeys::Captions), stored == 0 ? 1 : 0);
        toggle->setIsOn(stored == 1);
        EXPECT_EQ(store().getInt(SettingsKeys::Captions), stored);
    }
}

TEST(CaptionsStoreTest, TheKeyRoundTripsThroughTheStoreFile) {
    TempDir dir;
    const auto file = dir.path() / "settings.db";
    {
        // Each store lives in its own block and is closed before the next one opens the same file,
        // so the later readings come from the file and not from memory.
        SettingsStore store(file);
        EXPECT_FALSE(CaptionsOn(store)) << "absent reads off";
        store.setInt(SettingsKeys::Captions, 1);
    }
    {
        SettingsStore store(file);
        EXPECT_TRUE(CaptionsOn(store));
        store.setInt(SettingsKeys::Captions, 0);
    }
    SettingsStore store(file);
    // A stored 0 remains a key of its own, distinct from an absent one, though both read as off.
    EXPECT_TRUE(store.hasKey(SettingsKeys::Captions));
    EXPECT_FALSE(CaptionsOn(store));
}

}  // namespace
}  // namespace hh::test
