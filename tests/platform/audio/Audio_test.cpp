/*
 * Tests sound playback, caption events, WAV and OGG decoding, and the synthesised sound set, with
 * the audio system silent. The playback tests share a fixture holding one source in a loaded
 * scene. They give it a clip, start it, then move game time on with runSeconds or runFrames, so a
 * clip's end is reached by stepping the engine and not by waiting. The decoder tests build file
 * bytes in memory and feed them in, whole or damaged. The synthesis tests use seed 1 as the
 * reference: sounds made ahead on workers, in steps or all at once must match it sample for
 * sample.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

// A quiet sine of `seconds` at 1 kHz sampling: short to make, exact in length.
AudioClipPtr Tone(float seconds, std::string name = "tone") {
    // Rounded rather than cut off, so a product just under a whole number still gives the full
    // count: 0.3 s makes 300 samples. The length must not be negative, as it becomes an unsigned
    // size.
    std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * 1000.0f)));
    // 0.3 radians a sample is about 21 samples a cycle, or 48 Hz at this rate, with a peak of 0.5.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(0.3f * static_cast<float>(i));
    return AudioClip::fromFloat(std::move(name), 1, 1000, s);
}

// Gives each test a scene with one source that has no clip yet. The two pointers are not owned
// here; SetUp fills them in while the scene is being built, so a test body can use them straight
// away.
class AudioTest : public EngineFixture {
protected:
    AudioSource* source = nullptr;
    GameObject* speaker = nullptr;

    void SetUp() override {
        loadScene([this](Scene& s) {
            speaker = &s.createObject("speaker");
            source = &speaker->addComponent<AudioSource>();
        });
    }
};

TEST_F(AudioTest, HeadlessAudioIsSilentButTheServiceRuns) {
    auto* system = engine->findService<AudioSystem>();
    // Stops the test on null, since the next lines go through the pointer.
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->silent());
    EXPECT_EQ(system->sourceCount(), 1u);
}

TEST_F(AudioTest, IsPlayingLastsTheClipLengthInGameTime) {
    source->setClip(Tone(0.5f));
    source->play();
    EXPECT_TRUE(source->isPlaying());
    // The two checks fall at 0.45 s and 0.55 s, either side of the clip's end at 0.5 s.
    runSeconds(0.45);
    EXPECT_TRUE(source->isPlaying());
    runSeconds(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, TimeScaleZeroHoldsPlaybackWhereItIs) {
    source->setClip(Tone(0.5f));
    source->play();
    runSeconds(0.25);
    engine->time().setTimeScale(0.0f);
    // Two seconds is four times the clip's length, so playback that ignored the time scale would
    // be long over.
    runSeconds(2.0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->playbackTime(), 0.25f, 0.02f);
    engine->time().setTimeScale(1.0f);
    // The held stretch adds nothing: 0.25 + 0.2 = 0.45 s is still inside the clip, and 0.1 s more
    // takes it to 0.55 s, past the end.
    runSeconds(0.2);
    EXPECT_TRUE(source->isPlaying());
    runSeconds(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, AssigningTheHeldClipChangesNothingAndAnotherClipStopsTheOld) {
    auto music = Tone(2.0f, "music");
    auto chase = Tone(2.0f, "chase");
    source->setClip(music);
    source->play();
    runSeconds(0.5);
    source->setClip(music);  // the music controller does this many times a second
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->playbackTime(), 0.5f, 0.02f);  // not restarted

    source->setClip(chase);
    EXPECT_FALSE(source->isPlaying());  // so "if not playing, play" starts the new clip at once
    EXPECT_EQ(source->clip(), chase);
    source->play();
    EXPECT_TRUE(source->isPlaying());
    // The new clip starts from its own beginning and does not take over the 0.5 s the old one had
    // reached.
    EXPECT_NEAR(source->playbackTime(), 0.0f, 1e-6f);
}

// What the sound listeners heard, as "started NAME" / "ended NAME".
struct HeardSounds {
    std::vector<std::string> events;
    int id = 0;
    AudioSystem* system = nullptr;
    explicit HeardSounds(AudioSystem& audio) : system(&audio) {
        // The callback holds this object's address, so the object must stay where it was built. A
        // copy would carry the same id and remove the listener early.
        id = audio.addSoundListener([this](const SoundEvent& e) {
            // A kind other than Started is written as "ended".
            events.push_back((e.kind == SoundEvent::Kind::Started ? "started " : "ended ") + e.clip.assetName());
        });
    }
    // Unregisters before the events vector goes away, so a later sound cannot call into a dead
    // object. The audio system must outlive this object; the tests keep it as a local inside the
    // fixture's lifetime.
    ~HeardSounds() { system->removeSoundListener(id); }
};

AudioClipPtr Captioned(float seconds, std::string name, bool withEnd) {
    // The name is copied, not moved, because the caption keys are built from it next: "chase"
    // gives "caption.chase" and, with an end, "caption.chase_end".
    auto clip = Tone(seconds, name);
    clip->setCaptions("caption." + name, withEnd ? "caption." + name + "_end" : "");
    return clip;
}

TEST_F(AudioTest, ListenersHearCaptionedClipsStartAndEndWithoutADevice) {
    HeardSounds heard(engine->service<AudioSystem>());
    auto chase = Captioned(2.0f, "chase", true);
    auto step = Captioned(0.3f, "step", false);
    auto music = Tone(2.0f, "music");
    // Looping keeps the 2 s chase sounding through the 3 s run, so its end has to come from the
    // change of clip.
    source->loop = true;
    source->setClip(music);
    source->play();          // no caption: not told
    source->setClip(chase);  // the music gives way; it had no end caption
    source->play();
    source->setClip(chase);  // the held clip: nothing changes
    runSeconds(3.0);         // a loop does not run out
    // Replacing a sounding clip that has an end caption tells its end, although nobody called
    // stop.
    source->setClip(music);
    source->playOneShot(step);
    source->play();
    source->stop();  // music has no end caption
    // The music leaves no trace, the chase gives a start and an end, and the one-shot step, which
    // has no end caption, gives a start alone.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"started chase", "ended chase", "started step"}));
}

TEST_F(AudioTest, AnEndCaptionIsToldWhenTheClipStopsOrRunsOut) {
    HeardSounds heard(engine->service<AudioSystem>());
    auto sting = Captioned(0.5f, "sting", true);
    source->setClip(sting);
    source->play();
    source->stop();
    source->play();
    runSeconds(0.4);
    // The three are the first start, its end by stop, and the second start; at 0.4 s the 0.5 s
    // clip has not run out. The next 0.2 s takes it to 0.6 s and adds the fourth.
    EXPECT_EQ(heard.events.size(), 3u) << "still sounding";
    runSeconds(0.2);
    source->stop();  // already over: told once, not twice
    EXPECT_EQ(heard.events, (std::vector<std::string>{"started sting", "ended sting", "started sting", "ended sting"}));
}

TEST_F(AudioTest, SwitchingASourceOffEndsItsCaptionedClip) {
    HeardSounds heard(engine->service<AudioSystem>());
    source->loop = true;
    source->setClip(Captioned(1.0f, "chase", true));
    source->play();
    speaker->setActive(false);
    // No frame runs between the switch and this check, so the end is told within setActive itself.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"started chase", "ended chase"}));
    source->play();  // a switched-off source stays silent
    EXPECT_EQ(heard.events.size(), 2u);
}

TEST_F(AudioTest, ARemovedListenerHearsNothingAndOthersStillDo) {
    AudioSystem& audio = engine->service<AudioSystem>();
    HeardSounds kept(audio);
    int calls = 0;
    int remover = 0, later = 0;
    // Captures by reference because both ids are assigned after this lambda is made: its own when
    // addSoundListener returns, the other's a few lines down. By value it would hold two zeros.
    remover = audio.addSoundListener([&](const SoundEvent&) {
        ++calls;
        audio.removeSoundListener(remover);
        audio.removeSoundListener(later);  // removed while the event is told: not called for it
    });
    later = audio.addSoundListener([&](const SoundEvent&) { ++calls; });
    // Compared as a difference, so listeners registered elsewhere do not upset the count.
    const std::size_t before = audio.soundListenerCount();
    source->playOneShot(Captioned(0.2f, "a", false));
    // The one call is the remover's own. It was registered before the other listener and took that
    // one out before its turn.
    EXPECT_EQ(calls, 1);
    source->playOneShot(Captioned(0.2f, "b", false));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(audio.soundListenerCount(), before - 2);
    // This listener was there first and hears both sounds, so removing others in the middle of an
    // event does not cut it off.
    EXPECT_EQ(kept.events, (std::vector<std::string>{"started a", "started b"}));
}

TEST(GameSoundsTest, TheSoundsAPlayerMustHearCarryCaptionsAndNoOtherDoes) {
    const SynthSounds& s = GameSounds();
    std::set<std::string> captioned;
    for (const AudioClipPtr& clip : s.all())
        if (!clip->caption().empty()) captioned.insert(clip->assetName());
    // Comparing whole sets catches both a missing caption and one on a sound that should have
    // none.
    EXPECT_EQ(captioned,
              (std::set<std::string>{"enemyStep", "chaseMusic", "doorOpen", "doorClose", "glassBreak", "caught"}));
    EXPECT_FALSE(s.chaseMusic->endCaption().empty()) << "the chase's end is captioned too";
    EXPECT_TRUE(s.enemyStep->endCaption().empty());
}

// Two sets of the run's sounds hold the same clips, sample for sample, with the same captions.
void ExpectSameSounds(const SynthSounds& one, const SynthSounds& other) {
    // Clips are paired by position, so the two sets must also list them in the same order.
    const auto a = one.all(), b = other.all();
    // A different count ends the comparison here, before the loop could index past the shorter
    // list. An ASSERT leaves just this helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(a[i] && b[i]);
        SCOPED_TRACE(b[i]->assetName());
        EXPECT_EQ(a[i]->assetName(), b[i]->assetName());
        EXPECT_EQ(a[i]->channels(), b[i]->channels());
        EXPECT_EQ(a[i]->sampleRate(), b[i]->sampleRate());
        EXPECT_EQ(a[i]->caption(), b[i]->caption());
        EXPECT_EQ(a[i]->endCaption(), b[i]->endCaption());
        // Compares inside EXPECT_TRUE so that a mismatch prints the message and not two long
        // sample vectors.
        EXPECT_TRUE(a[i]->samples() == b[i]->samples()) << "every sample the same";
        EXPECT_GT(b[i]->frameCount(), 0u);
    }
}

TEST(GameSoundsTest, SoundsMadeEarlyOnWorkersAreTheSoundsMadeLateOnOneThread) {
    PrepareGameSounds();
    PrepareGameSounds();  // a second start is nothing
    // Asked for from several threads at once: one set of sounds for all.
    std::array<const SynthSounds*, 4> seen{};
    std::array<std::thread, 4> askers;
    // Each thread writes its own slot, so the array needs no lock. The index is captured by value
    // because the loop changes it while threads are running.
    for (size_t i = 0; i < askers.size(); ++i) askers[i] = std::thread([&seen, i] { seen[i] = &GameSounds(); });
    // Joined before the slots are read, and because destroying a thread that is still joinable
    // ends the program.
    for (auto& t : askers) t.join();
    for (const SynthSounds* s : seen) EXPECT_EQ(s, &GameSounds());
    // Ties the shared set to seed 1: making clips on workers must not alter a single sample.
    ExpectSameSounds(GameSounds(), ClipSynth(1).makeAll());
    // Pointer equality: a lookup by name hands back the clip from the shared set, not a new one.
    EXPECT_EQ(GameSound("menuMusic"), GameSounds().menuMusic);
}

TEST(GameSoundsTest, InStepsTheMenusMusicComesFirstAndTheLevelsSoundsWait) {
    SoundsInSteps steps(1);
    ASSERT_TRUE(steps.get("menuMusic"));
    ASSERT_TRUE(steps.get("loadingMusic"));
    // The menu and the loading screen made nothing of a level's.
    const SynthSounds& early = steps.sounds();
    // Asking for two clips by name must not make these as a side effect. The reference shows the
    // set as it stands, partly filled.
    EXPECT_FALSE(early.music || early.chaseMusic || early.enemyStep || early.doorOpen);
    EXPECT_TRUE(early.footsteps.empty());
    EXPECT_FALSE(steps.done());

    // Counts the steps that report work done; the final call, which returns false and ends the
    // loop, is not counted.
    std::size_t more = 0;
    while (steps.step()) ++more;
    EXPECT_GT(more, 4u) << "the rest comes a clip or a few at a time, not all in one step";
    EXPECT_TRUE(steps.done());
    EXPECT_FALSE(steps.step());
    // Taking the menu's clips out of turn leaves the samples as they are in a set made in one go,
    // so a clip does not depend on what was made before it.
    ExpectSameSounds(steps.finish(), ClipSynth(1).makeAll());
}

TEST(GameSoundsTest, InStepsAClipAskedForBeforeItsTurnIsMadeThenAndAnUnknownNameIsNone) {
    SoundsInSteps steps(1);
    const AudioClipPtr chase = steps.get("chaseMusic");
    ASSERT_TRUE(chase);
    EXPECT_EQ(chase->endCaption(), "caption.chase_end");
    EXPECT_EQ(steps.get("chaseMusic"), chase) << "made once";
    // The search for an unknown name goes through whatever is still to be made before giving up,
    // which is why the set is complete on the next line.
    EXPECT_EQ(steps.get("noSuchSound"), nullptr);
    EXPECT_TRUE(steps.done());
}

TEST_F(AudioTest, ALoopedSourcePlaysUntilStopped) {
    source->loop = true;
    source->setClip(Tone(0.3f));
    source->play();
    // Ten times the clip's 0.3 s, so it has to wrap round many times.
    runSeconds(3.0);
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapOnOneSourceAndLeaveTheMainClipAlone) {
    auto step = Tone(0.5f, "step");
    source->setClip(Tone(5.0f, "main"));
    source->play();
    source->playOneShot(step);
    // The first shot runs from 0 to 0.5 s and the second from 0.2 to 0.7 s. The counts are taken
    // at 0.2, 0.55 and 0.75 s, giving 2, 1 and 0, while the 5 s main clip plays on.
    runSeconds(0.2);
    source->playOneShot(step, 0.5f);
    EXPECT_EQ(source->playingOneShots(), 2);
    runSeconds(0.35);  // the first has ended, the second has 0.15 s to go
    EXPECT_EQ(source->playingOneShots(), 1);
    runSeconds(0.2);
    EXPECT_EQ(source->playingOneShots(), 0);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsStandStillAtTimeScaleZero) {
    source->playOneShot(Tone(0.3f));
    engine->time().setTimeScale(0.0f);
    // Over three times the clip's length, so the shot would be gone if it ran on real time.
    runSeconds(1.0);
    EXPECT_EQ(source->playingOneShots(), 1);
}

TEST_F(AudioTest, ASourceAddedAtRunTimePlaysItsClip) {
    // Lets the scene run first, so that the new source joins a world already going.
    runFrames(3);
    auto& added = speaker->addComponent<AudioSource>();
    // Counted with no frame in between: the source registers as it is added.
    EXPECT_EQ(engine->service<AudioSystem>().sourceCount(), 2u);
    added.volume = 0.25f;
    added.setClip(Tone(0.4f));
    added.play();
    EXPECT_TRUE(added.isPlaying());
    // 0.3 s is inside the 0.4 s clip; 0.15 s more makes 0.45 s, past its end.
    runSeconds(0.3);
    EXPECT_TRUE(added.isPlaying());
    runSeconds(0.15);
    EXPECT_FALSE(added.isPlaying());
}

TEST_F(AudioTest, SwitchingTheObjectOffStopsItsSound) {
    source->setClip(Tone(2.0f));
    source->play();
    speaker->setActive(false);
    EXPECT_FALSE(source->isPlaying());
    // A switched-off source also leaves the system's count, not just its playing state.
    EXPECT_EQ(engine->service<AudioSystem>().sourceCount(), 0u);
    speaker->setActive(true);
    // Coming back on does not resume the clip, though most of its 2 s was left.
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeStartsTheClipWhenTheSourceComesOn) {
    auto clip = Tone(1.0f);
    AudioSource* music = nullptr;
    loadScene(
        [&](Scene& s) {
            // The clip and flags are set after addComponent returns, so the start must wait for
            // the builder to finish with the source. Nothing in this test calls play.
            music = &s.createObject("music").addComponent<AudioSource>();
            music->setClip(clip);
            music->playOnAwake = true;
            music->loop = true;
        },
        "Music");
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioTest, TheListenerFollowsTheMainCamera) {
    auto& camera = scene().createObject("camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition({1.0f, 2.0f, 3.0f});
    // The listener is moved during a frame, so one must run after each change of position. The tag
    // alone marks the camera here; no camera component is added.
    runFrames(1);
    auto& system = engine->service<AudioSystem>();
    EXPECT_EQ(system.listenerPosition(), Vector3(1.0f, 2.0f, 3.0f));
    camera.transform().setPosition({-4.0f, 1.5f, 0.0f});
    runFrames(1);
    EXPECT_EQ(system.listenerPosition(), Vector3(-4.0f, 1.5f, 0.0f));
}

TEST_F(AudioTest, PlayWithoutAClipIsLoggedAndPlaysNothing) {
    // Capture is a global switch: on before the call that logs, off again at the end so later
    // tests log as usual.
    SetLogCapture(true);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_NE(TakeLogCapture().find("without a clip"), std::string::npos);
    SetLogCapture(false);
}

// ---- Decoding -------------------------------------------------------------------------------

void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    // Lowest byte first, as WAV wants it: 0x01020304 is written 04 03 02 01.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    // The cast keeps the low byte, and the shifted high byte follows: 44100, which is 0xAC44,
    // becomes 44 AC.
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    // Takes exactly four characters and leaves out the terminating zero, so the tag must be at
    // least that long; "fmt " needs its trailing blank.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A WAV file as a recorder writes it: RIFF header, an extra chunk to skip, fmt, data.
std::vector<std::uint8_t> MakeWav(int channels, int rate, int bits, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> b;
    PutTag(b, "RIFF");
    PutU32(b, 0);  // patched below
    PutTag(b, "WAVE");
    PutTag(b, "LIST");  // odd-sized chunk, padded
    // The size counts the three letters but not the padding zero. With its 8-byte header the chunk
    // takes 12 bytes, and a reader that forgets the pad looks for "fmt " one byte early.
    PutU32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
    PutTag(b, "fmt ");
    PutU32(b, 16);
    PutU16(b, 1);
    PutU16(b, static_cast<std::uint16_t>(channels));
    PutU32(b, static_cast<std::uint32_t>(rate));
    // Bytes a second, then bytes a frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
    PutU32(b, static_cast<std::uint32_t>(rate * channels * bits / 8));
    PutU16(b, static_cast<std::uint16_t>(channels * bits / 8));
    PutU16(b, static_cast<std::uint16_t>(bits));
    PutTag(b, "data");
    // Samples are written as two bytes each whatever bits says; a different depth changes the
    // header's claim alone.
    PutU32(b, static_cast<std::uint32_t>(samples.size() * 2));
    for (auto s : samples) PutU16(b, static_cast<std::uint16_t>(s));
    // The RIFF size leaves out its own tag and size field. Eight samples make a file of 72 bytes,
    // so 64 is written at offset 4.
    const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

TEST(WavDecode, ReadsA16BitMonoFileFromDisk) {
    TempDir dir;
    // Holds both ends of the 16-bit range, so clamping or a lost sign on the way in would show.
    const std::vector<std::int16_t> samples{0, 1000, -1000, 32767, -32768, 5, 6, 7};
    const auto bytes = MakeWav(1, 8000, 16, samples);
    const auto path = dir.path() / "step.wav";
    // The stream is a temporary: it closes and flushes at the end of this statement, before the
    // file is loaded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    auto clip = LoadAudioClip(path);
    ASSERT_NE(clip, nullptr);
    // The clip takes its name from the file name without the extension.
    EXPECT_EQ(clip->assetName(), "step");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sampleRate(), 8000);
    EXPECT_EQ(clip->samples(), samples);
    EXPECT_FLOAT_EQ(clip->length(), 8.0f / 8000.0f);
}

TEST(WavDecode, ReadsStereoAsInterleavedFrames) {
    const std::vector<std::int16_t> samples{1, -1, 2, -2, 3, -3};
    auto clip = DecodeWav(MakeWav(2, 44100, 16, samples), "stereo");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    // Six samples over two channels make three frames.
    EXPECT_EQ(clip->frameCount(), 3u);
    EXPECT_EQ(clip->samples(), samples);
}

TEST(WavDecode, RefusesDamagedOrUnsupportedFilesWithALogLine) {
    const auto good = MakeWav(1, 8000, 16, {1, 2, 3, 4});
    auto truncated = good;
    truncated.resize(good.size() - 3);  // the data chunk now claims more than the file holds
    // The RIFF header, the LIST chunk and the fmt chunk, 48 bytes in all, so the file stops just
    // before the "data" tag.
    auto noData = std::vector<std::uint8_t>(good.begin(), good.begin() + 12 + 12 + 24);
    // Three samples fill one whole frame, which leaves the channel count as the reason to refuse
    // it.
    auto threeChannels = MakeWav(3, 8000, 16, {1, 2, 3});
    auto eightBit = MakeWav(1, 8000, 8, {1, 2});
    auto hugeChunk = good;
    // Close to the top of 32 bits: added to the chunk's data offset of 20 in 32-bit arithmetic it
    // would wrap round to 4 and seem to lie inside the file.
    const std::uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(hugeChunk.data() + 16, &huge, 4);  // the LIST chunk's size
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"truncated data", truncated},
        {"no data chunk", noData},
        {"three channels", threeChannels},
        {"8-bit", eightBit},
        {"chunk size past the end", hugeChunk},
    };
    for (const auto& c : cases) {
        SetLogCapture(true);
        EXPECT_EQ(DecodeWav(c.bytes, "bad"), nullptr) << c.what;
        EXPECT_NE(TakeLogCapture().find("bad: cannot read WAV"), std::string::npos) << c.what;
    }
    SetLogCapture(false);
}

TEST(OggDecode, RefusesGarbageWithoutCrashing) {
    std::vector<std::uint8_t> noise(4096);
    std::uint32_t x = 12345;
    // A fixed start gives the same noise on each run. The unsigned product wraps by rule, and the
    // top byte is used because the low bits of such a generator repeat soon.
    for (auto& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    std::vector<std::uint8_t> fakePage{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,
                                       1,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 1, 30};
    // Opens with Ogg's "OggS" mark, unlike the noise, but carries 30 filler bytes where a real
    // stream has its packets.
    fakePage.resize(fakePage.size() + 30, 0x01);
    for (const auto& bytes : {std::vector<std::uint8_t>{}, noise, fakePage}) {
        SetLogCapture(true);
        EXPECT_EQ(DecodeOgg(bytes, "junk"), nullptr);
        EXPECT_NE(TakeLogCapture().find("junk: cannot read OGG"), std::string::npos);
    }
    SetLogCapture(false);
}

TEST(AudioFiles, AMissingOrUnknownFileGivesNull) {
    TempDir dir;
    EXPECT_EQ(LoadAudioClip(dir.path() / "absent.wav"), nullptr);
    std::ofstream(dir.path() / "notes.txt") << "hello";
    // This file exists and can be opened, so the refusal concerns what it is and not a missing
    // path.
    EXPECT_EQ(LoadAudioClip(dir.path() / "notes.txt"), nullptr);
}

// ---- Synthesised sounds ---------------------------------------------------------------------

// Onsets a second: 40 ms windows (longer than a cycle of the lowest drone) whose energy jumps to
// over three times the previous window's and above a tenth of the loudest window.
float OnsetRate(const AudioClip& clip) {
    // At 48 kHz this is 1920 samples. Windows count samples and not frames, so the 40 ms holds for
    // mono clips.
    const std::size_t window = static_cast<std::size_t>(clip.sampleRate() / 25);
    std::vector<double> energy;
    // A last piece shorter than a window is dropped. The clip must fill at least one window, as
    // the loudest is looked up next.
    for (std::size_t start = 0; start + window <= clip.samples().size(); start += window) {
        double e = 0.0;
        for (std::size_t i = start; i < start + window; ++i) e += std::pow(clip.samples()[i] / 32768.0, 2);
        energy.push_back(e);
    }
    const double loudest = *std::max_element(energy.begin(), energy.end());
    int onsets = 0;
    // Starts at the second window, the first having none before it, so an attack at the very start
    // is not counted.
    for (std::size_t i = 1; i < energy.size(); ++i)
        if (energy[i] > 3.0 * energy[i - 1] && energy[i] > 0.1 * loudest) ++onsets;
    return static_cast<float>(onsets) / clip.length();
}

TEST(ClipSynthTest, EverySoundIsAudibleMonoAndShortEnoughToLoop) {
    const SynthSounds sounds = ClipSynth(1).makeAll();
    const auto all = sounds.all();
    // One clip for each footstep variant, two for each ambient variant, and 18 more. Adding a
    // sound to the set means changing this number.
    EXPECT_EQ(all.size(),
              static_cast<std::size_t>(ClipSynth::kFootstepVariants + 2 * ClipSynth::kAmbientVariants) + 18u);
    for (const auto& clip : all) {
        ASSERT_NE(clip, nullptr);
        SCOPED_TRACE(clip->assetName());
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GT(clip->rms(), 0.02f);
        EXPECT_GT(clip->length(), 0.1f);
        EXPECT_LE(clip->length(), 10.0f);
        // Also proves the names unique: of two clips sharing a name, find could return just one,
        // and the other would fail here.
        EXPECT_EQ(sounds.find(clip->assetName()), clip);
    }
}

TEST(ClipSynthTest, FootstepsComeInDistinctVariants) {
    const SynthSounds sounds = ClipSynth(1).makeAll();
    ASSERT_GE(sounds.footsteps.size(), 4u);
    std::set<std::vector<std::int16_t>> distinct;
    // Equal sample vectors fall together in the set, so matching sizes mean no two footsteps are
    // alike.
    for (const auto& f : sounds.footsteps) distinct.insert(f->samples());
    EXPECT_EQ(distinct.size(), sounds.footsteps.size());
}

TEST(ClipSynthTest, TheSameSeedMakesTheSameSounds) {
    // Two separate synths, so the match comes from the seed and not from a clip kept by one
    // object.
    EXPECT_EQ(ClipSynth(7).glassBreak()->samples(), ClipSynth(7).glassBreak()->samples());
    EXPECT_NE(ClipSynth(7).glassBreak()->samples(), ClipSynth(8).glassBreak()->samples());
}

TEST(ClipSynthTest, ChaseMusicIsFarLouderAndBusierThanTheBackground) {
    const ClipSynth synth(1);
    const auto chase = synth.chaseMusic(), background = synth.music();
    EXPECT_GT(chase->rms(), 2.0f * background->rms());
    const float chaseRate = OnsetRate(*chase), backgroundRate = OnsetRate(*background);
    EXPECT_GE(chaseRate, 2.5f);  // 160 beats a minute is 2.7 kicks a second, plus the off-beats
    // A ratio as well as a floor, so a busier background cannot creep up on the chase unnoticed.
    EXPECT_GT(chaseRate, 3.0f * backgroundRate);
}

TEST(ClipSynthTest, MusicLoopsJoinWithoutAJump) {
    const ClipSynth synth(1);
    for (const auto& clip : {synth.music(), synth.chaseMusic(), synth.menuMusic(), synth.loadingMusic()}) {
        const auto& s = clip->samples();
        // The step across the seam is no bigger than the largest step inside the loop (a loop may
        // begin with an attack, which is such a step).
        int largest = 0;
        // The 16-bit samples are widened to int before the subtraction, so even a swing from
        // -32768 to 32767 fits.
        for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largest) << clip->assetName();
        int nearSeam = 0;  // the same, within 50 samples either side of the seam
        // Walks 49 steps in from each end at once, the first term from the front and the second
        // from the back.
        for (std::size_t i = 1; i < 50; ++i)
            nearSeam = std::max({nearSeam, std::abs(s[i] - s[i - 1]), std::abs(s[s.size() - i] - s[s.size() - i - 1])});
        // The stricter check: a loud attack in mid-loop could make the largest step big enough to
        // hide a click at the seam, so the seam is also held to twice what its neighbourhood does.
        EXPECT_LE(std::abs(s.front() - s.back()), 2 * nearSeam) << clip->assetName();
    }
}

}  // namespace
}  // namespace hh::test
