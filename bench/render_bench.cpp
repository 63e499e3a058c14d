// One drawn frame of a house-sized scene at 1280x720: the CPU time of the whole frame (scene
// step, draw submission, the driver finishing the picture) and the draw calls it takes.
// Needs a display; under `xvfb-run` Mesa draws in software, so the time is an upper bound.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scenario/TestRoom.h"

namespace {

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

void RunHouseFrames(benchmark::State& state, bool merged) {
    if (!HaveDisplay()) {
        state.SkipWithError("no display; run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
        return;
    }
    hh::EngineOptions options;
    options.headless = false;
    options.dataDir = std::filesystem::temp_directory_path();
    hh::Engine engine(options);
    hh::WindowOptions windowOptions;
    windowOptions.vsync = false;
    auto& window = engine.installService(std::make_unique<hh::Window>(engine, windowOptions));
    if (!window.isOpen()) {
        state.SkipWithError("no OpenGL 3.3 window");
        return;
    }
    auto& renderer = engine.service<hh::Renderer>();
    const int boxes = static_cast<int>(state.range(0));
    engine.setSceneBuilder("House", [&](hh::Scene& s) {
        hh::BuildBoxHouse(s, boxes);
        if (!merged)
            for (auto* r : s.findComponents<hh::MeshRenderer>()) r->isStatic = false;
    });
    engine.loadSceneNow("House");
    engine.runFrame(1.0f / 60.0f);  // merge and upload outside the timing
    double submit = 0;
    for (auto _ : state) {
        engine.runFrame(1.0f / 60.0f);
        renderer.finish();
        submit += renderer.stats().cpuMilliseconds;
    }
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["submitMs"] = submit / static_cast<double>(state.iterations());
    state.SetLabel(std::to_string(window.drawableSize().x) + "x" + std::to_string(window.drawableSize().y));
    engine.shutdown();
}

void BM_HouseFrameMerged(benchmark::State& state) { RunHouseFrames(state, true); }
void BM_HouseFrameUnmerged(benchmark::State& state) { RunHouseFrames(state, false); }

}  // namespace

BENCHMARK(BM_HouseFrameMerged)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HouseFrameUnmerged)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
