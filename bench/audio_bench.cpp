// Making every game sound at start.
#include <benchmark/benchmark.h>

#include "platform/audio/ClipSynth.h"

// Each iteration constructs a new ClipSynth with the same argument and makes its sounds from
// scratch, first the whole set, then the chase music alone, with DoNotOptimize keeping the result.
static void BM_SynthesiseAllSounds(benchmark::State& state) {
    for (auto _ : state) {
        auto sounds = hh::ClipSynth(1).makeAll();
        benchmark::DoNotOptimize(sounds.music);
    }
}
BENCHMARK(BM_SynthesiseAllSounds)->Unit(benchmark::kMillisecond);

static void BM_SynthesiseChaseMusic(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(hh::ClipSynth(1).chaseMusic());
}
BENCHMARK(BM_SynthesiseChaseMusic)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
