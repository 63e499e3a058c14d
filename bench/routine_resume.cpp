// Resuming 10,000 sequences that all wait for the next frame, and 10,000 whose game-time wait
// runs out in the same frame.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Routine.h"

namespace hh {

class BenchWaiter : public Component {
    HH_COMPONENT(BenchWaiter)
public:
    long resumes = 0;
    Routine EveryFrame() {
        for (;;) {
            ++resumes;
            co_await NextFrame{};
        }
    }
    Routine EveryFrameTime(float seconds) {
        for (;;) {
            ++resumes;
            co_await Seconds(seconds);
        }
    }
};
HH_REGISTER_COMPONENT(BenchWaiter, [](auto&) {})

namespace {

constexpr int kSequences = 10000;

template <class Start>
void ResumeAll(benchmark::State& state, Start start) {
    Engine engine;
    BenchWaiter* waiter = nullptr;
    engine.setSceneBuilder("Bench", [&](Scene& s) { waiter = &s.createObject("waiter").addComponent<BenchWaiter>(); });
    engine.loadSceneNow("Bench");
    for (int i = 0; i < kSequences; ++i) waiter->startRoutine(start(*waiter));
    engine.runFrame();
    for (auto _ : state) engine.runFrame();
    state.counters["resumes/frame"] =
        static_cast<double>(waiter->resumes) / static_cast<double>(state.iterations() + 1);
}

void Resume10000NextFrameWaits(benchmark::State& state) {
    ResumeAll(state, [](BenchWaiter& w) { return w.EveryFrame(); });
}
BENCHMARK(Resume10000NextFrameWaits)->Unit(benchmark::kMicrosecond);

void Resume10000GameTimeWaits(benchmark::State& state) {
    // A wait of one frame time: every sequence is due every frame.
    ResumeAll(state, [](BenchWaiter& w) { return w.EveryFrameTime(1.0f / 60.0f); });
}
BENCHMARK(Resume10000GameTimeWaits)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hh

BENCHMARK_MAIN();
