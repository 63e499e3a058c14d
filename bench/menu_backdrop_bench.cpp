// What the main menu's backdrop costs to draw from its recipe, once, at the size the menu uses:
// it is drawn in the menu's first frame, which the web build must keep short.
#include <benchmark/benchmark.h>

#include "menu/MenuBackdrop.h"

namespace {

void DrawBackdrop(benchmark::State& state) {
    for (auto _ : state) {
        hh::PixelImage picture = hh::DrawMenuBackdrop(hh::kMenuBackdropWidth, hh::kMenuBackdropHeight, 13u);
        benchmark::DoNotOptimize(picture.rgba.data());
    }
}
BENCHMARK(DrawBackdrop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
