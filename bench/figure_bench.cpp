// The enemy's figure as the first load makes it: every bone's mesh from its recipe, and the
// skin's pictures; the meshes' count the triangles they come to.
#include <benchmark/benchmark.h>

#include <future>

#include "house/EnemyFigure.h"
#include "platform/core/Worker.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace {

void BM_FigureMeshes(benchmark::State& state) {
    size_t triangles = 0;
    for (auto _ : state) {
        const hh::FigureMeshes meshes = hh::MakeFigureMeshes();
        triangles = (meshes.upperTeeth->indices.size() + meshes.lowerTeeth->indices.size()) / 3;
        for (const auto& m : meshes.bones) triangles += m->indices.size() / 3;
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_FigureMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FigureSkin(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(hh::MakeFigureSkin());
}
BENCHMARK(BM_FigureSkin)->Unit(benchmark::kMillisecond);

// Both, as the first load makes them: the skin on a worker while the meshes are made.
void BM_FigureFirstLoad(benchmark::State& state) {
    for (auto _ : state) {
        auto skin = std::async(hh::kWorkerLaunch, [] { return hh::MakeFigureSkin(); });
        benchmark::DoNotOptimize(hh::MakeFigureMeshes());
        benchmark::DoNotOptimize(skin.get());
    }
}
BENCHMARK(BM_FigureFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
