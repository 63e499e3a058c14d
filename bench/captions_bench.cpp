// What a captioned sound costs when it plays: the audio layer telling the day's Captions, which
// places the sound against the listener and writes its line, against the same play of a clip
// without a caption. The enemy replays its step about twice a second.
#include <benchmark/benchmark.h>

#include "menu/CaptionsOption.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "scenes/SceneKit.h"

namespace {

using namespace hh;

AudioSource* g_enemy = nullptr;

void buildDay(Scene& s) {
    GameObject& ear = s.createObject("MainCamera");
    ear.setTag("MainCamera");
    ear.transform().setPosition({0.0f, 1.6f, 0.0f});
    GameObject& canvas = s.createObject("Canvas");
    canvas.addComponent<Canvas>();
    CaptionsBandLayout band;
    band.anchor = {0.5f, 1.0f};
    band.position = {-110.0f, -235.0f};
    MakeCaptionsBand(s, canvas, band);
    GameObject& enemy = s.createObject("Enemy");
    enemy.transform().setPosition({-5.0f, 0.0f, 2.0f});
    g_enemy = &enemy.addComponent<AudioSource>();
    g_enemy->spatial = true;
}

void playSteps(benchmark::State& state, const AudioClipPtr& clip) {
    Engine engine;
    engine.service<SettingsStore>().setInt(SettingsKeys::Captions, 1);
    engine.setSceneBuilder("Bench", buildDay);
    engine.loadSceneNow("Bench");
    g_enemy->setClip(clip);
    for (auto _ : state) g_enemy->play();
}

void BM_CaptionedStepPlayed(benchmark::State& state) { playSteps(state, GameSounds().enemyStep); }
BENCHMARK(BM_CaptionedStepPlayed)->Unit(benchmark::kMicrosecond);

void BM_UncaptionedStepPlayed(benchmark::State& state) { playSteps(state, GameSounds().footsteps[0]); }
BENCHMARK(BM_UncaptionedStepPlayed)->Unit(benchmark::kMicrosecond);

// One frame of a day's captions with three lines up: the option read, timing and the lines set.
void BM_CaptionsFrameWithThreeLines(benchmark::State& state) {
    Engine engine;
    engine.service<SettingsStore>().setInt(SettingsKeys::Captions, 1);
    engine.setSceneBuilder("Bench", buildDay);
    engine.loadSceneNow("Bench");
    for (const AudioClipPtr& c : {GameSounds().doorOpen, GameSounds().glassBreak, GameSounds().enemyStep}) {
        g_enemy->setClip(c);
        g_enemy->play();
    }
    for (auto _ : state) {
        g_enemy->play();  // refreshes the step's line, as a walking enemy does
        engine.runFrame();
    }
}
BENCHMARK(BM_CaptionsFrameWithThreeLines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
