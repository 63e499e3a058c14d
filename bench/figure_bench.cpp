// The enemy's figure as the first load makes it: every bone's mesh from its recipe, and the
// skin's pictures. Prints the triangles it comes to.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "house/EnemyFigure.h"
#include "platform/render/Mesh.h"

namespace {

void BM_FigureMeshes(benchmark::State& state) {
    size_t triangles = 0;
    for (auto _ : state) {
        const auto meshes = hh::MakeFigureMeshes();
        triangles = 0;
        for (const auto& m : meshes) triangles += m->indices.size() / 3;
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_FigureMeshes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
