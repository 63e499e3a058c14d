// One frame of a scene with 1,000 objects, each with a per-frame handler.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace hh {

// Measures a whole engine frame over 1,000 objects whose component does one small rotation in
// update, so the cost of dispatching handlers weighs heavily. The builder fills the scene during
// the load, before any frame runs.
class BenchSpinner : public Component {
    HH_COMPONENT(BenchSpinner)
public:
    float speed = 90.0f;  // degrees a second
    // The step is a constant 0.016 s, not the frame's time: 90 * 0.016 turns 1.44 degrees a call.
    void update() override { transform().setLocalRotation(transform().localRotation() * YawRotation(speed * 0.016f)); }
};
HH_REGISTER_COMPONENT(BenchSpinner, [](auto& t) { t.field("speed", &BenchSpinner::speed); })

namespace {

void FrameOf1000ObjectsWithAnUpdate(benchmark::State& state) {
    Engine engine;
    engine.setSceneBuilder("Bench", [](Scene& s) {
        for (int i = 0; i < 1000; ++i) s.createObject("spinner " + std::to_string(i)).addComponent<BenchSpinner>();
    });
    engine.loadSceneNow("Bench");
    // One untimed frame keeps first-frame work out of the measurement.
    engine.runFrame();
    for (auto _ : state) engine.runFrame();
}
BENCHMARK(FrameOf1000ObjectsWithAnUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hh

BENCHMARK_MAIN();
