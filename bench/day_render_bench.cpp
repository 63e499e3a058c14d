// A day's house drawn at each quality, in a window at 1280x720: the frame's CPU time (the
// scene step, the draw submission and the driver finishing the picture), the submission alone,
// the GPU's own time (timer queries), the draw calls and the texture memory. The qualities take
// turns, round after round, so that a machine whose speed drifts slows them all alike; the
// medians are printed with their ratio to low, which draws what the game drew before qualities.
// Then the house's materials: made from their recipes into an empty cache, and read back.
//
// Needs a display; under `xvfb-run -a -s "-screen 0 1280x720x24"` Mesa draws in software.
//   day_render_bench [LEVEL] [ROUNDS] [low|medium|high]
// With a quality, only that one is drawn: for timing one quality's whole process against
// another build's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scenes/LevelLibrary.h"
#include "scenes/LevelScene.h"
#include "scenes/MaterialLibrary.h"

namespace {

constexpr int kFramesPerTurn = 12;
constexpr int kWarmFrames = 3;  // after a change of quality: merges and first uploads

struct Samples {
    std::vector<double> frame, submit, gpu;
    // Where the rest of the frame goes: the scene's own step (everything before drawing), the
    // overlays' submission and GPU time, the swap and the wait for the driver to finish.
    std::vector<double> step, overlay, overlayGpu, present, finish;
    // The process's processor time a frame, every thread's: with a software renderer, the work
    // of its drawing threads, which a busy machine stretches far less than the wall clock.
    std::vector<double> work;
    // The submitting thread's own share of it: on Mesa's software renderer the vertex shading
    // and binning, which the drawing threads wait for until the scene is flushed.
    std::vector<double> mainThread;
    int drawCalls = 0, shadowDraws = 0;
    std::int64_t triangles = 0;
    int lampDraws = 0;
    std::size_t textureBytes = 0;
};

double Median(std::vector<double> v) {
    if (v.empty()) return -1.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double ProcessMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double ThreadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void TimeTurn(hh::Engine& engine, hh::Renderer& renderer, Samples& s) {
    for (int i = 0; i < kWarmFrames; ++i) {
        engine.runFrame(1.0f / 60.0f);
        renderer.finish();
    }
    hh::FrameTimings timings;
    engine.setFrameTimings(&timings);
    for (int i = 0; i < kFramesPerTurn; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double worked = ProcessMilliseconds(), ownWork = ThreadMilliseconds();
        engine.runFrame(1.0f / 60.0f);
        const auto ran = std::chrono::steady_clock::now();
        renderer.finish();
        s.finish.push_back(Since(ran));
        s.frame.push_back(Since(start));
        s.work.push_back(ProcessMilliseconds() - worked);
        s.mainThread.push_back(ThreadMilliseconds() - ownWork);
        const hh::RenderStats& r = renderer.stats();
        s.submit.push_back(r.cpuMilliseconds);
        if (r.gpuMilliseconds >= 0) s.gpu.push_back(r.gpuMilliseconds);
        s.step.push_back(timings.totalMs - timings.endFrameMs);
        s.overlay.push_back(r.overlayMilliseconds);
        if (r.overlayGpuMilliseconds >= 0) s.overlayGpu.push_back(r.overlayGpuMilliseconds);
        s.present.push_back(r.presentMilliseconds);
    }
    engine.setFrameTimings(nullptr);
    s.drawCalls = renderer.stats().drawCalls;
    s.shadowDraws = renderer.stats().shadowDraws;
    s.triangles = renderer.stats().triangles;
    s.lampDraws = renderer.stats().lampDraws;
    s.textureBytes = renderer.stats().textureBytes;
}

void MeasureMaterials() {
    const auto cache = std::filesystem::temp_directory_path() / ("hh-material-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(cache);
    hh::ResetHouseMaterials();
    const auto first = hh::PrepareHouseMaterials(cache);
    hh::ResetHouseMaterials();
    const auto cached = hh::PrepareHouseMaterials(cache);
    std::printf("materials: first start %.0f ms (%d made), cached %.0f ms (%d read back)\n", first.milliseconds,
                first.made, cached.milliseconds, cached.cached);
    std::filesystem::remove_all(cache);
}

}  // namespace

int main(int argc, char** argv) {
    const int level = argc > 1 ? std::atoi(argv[1]) : 1;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 8;
    const char* names[] = {"low", "medium", "high"};
    int only = -1;
    if (argc > 3) {
        for (int q = 0; q < hh::kRenderQualityCount; ++q)
            if (std::string(argv[3]) == names[q]) only = q;
        if (only < 0) {
            std::printf("no quality %s (low, medium or high)\n", argv[3]);
            return 2;
        }
    }
    MeasureMaterials();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("no display; run under xvfb-run -a -s \"-screen 0 1280x720x24\"\n");
        return 0;
    }
    hh::EngineOptions options;
    options.headless = false;
    options.dataDir = std::filesystem::temp_directory_path();
    hh::Engine engine(options);
    hh::WindowOptions windowOptions;
    windowOptions.vsync = false;
    auto& window = engine.installService(std::make_unique<hh::Window>(engine, windowOptions));
    if (!window.isOpen()) {
        std::printf("no OpenGL 3.3 window\n");
        return 1;
    }
    auto& renderer = engine.service<hh::Renderer>();
    renderer.setGpuTiming(true);
    hh::LevelError error;
    const auto dir = hh::FindDataDir();
    auto library = dir ? hh::LoadAllLevels(*dir, error) : std::nullopt;
    const hh::LevelDescription* day = library ? library->level(level) : nullptr;
    if (!day) {
        std::printf("no level %d\n", level);
        return 1;
    }
    engine.setSceneBuilder("Day", [&](hh::Scene& s) { hh::BuildLevelScene(s, *day); });
    engine.loadSceneNow("Day");
    Samples samples[hh::kRenderQualityCount];
    for (int round = 0; round < rounds; ++round)
        for (int q = 0; q < hh::kRenderQualityCount; ++q) {
            if (only >= 0 && q != only) continue;
            renderer.setQuality(static_cast<hh::RenderQuality>(q));
            TimeTurn(engine, renderer, samples[q]);
        }
    std::printf("day %d at %dx%d, %d rounds of %d frames a quality (medians; ratio to low)\n", level,
                window.drawableSize().x, window.drawableSize().y, rounds, kFramesPerTurn);
    std::printf("%-7s %10s %7s %10s %10s %6s %7s %11s %8s %7s\n", "quality", "frame ms", "ratio", "submit ms", "gpu ms",
                "draws", "shadow", "texture MB", "work ms", "ratio");
    const double low = Median(samples[0].frame), lowWork = Median(samples[0].work);
    for (int q = 0; q < hh::kRenderQualityCount; ++q) {
        const Samples& s = samples[q];
        if (s.frame.empty()) continue;
        std::printf("%-7s %10.2f %7.2f %10.2f %10.2f %6d %7d %11.1f %8.1f %7.2f\n", names[q], Median(s.frame),
                    low > 0 ? Median(s.frame) / low : 1.0, Median(s.submit), Median(s.gpu), s.drawCalls, s.shadowDraws,
                    static_cast<double>(s.textureBytes) / (1024.0 * 1024.0), Median(s.work),
                    lowWork > 0 ? Median(s.work) / lowWork : 1.0);
    }
    std::printf(
        "\nthe rest of the frame (medians, ms; the triangles the cameras sent; lamps\n"
        "summed over the lit draws; the main thread's processor time)\n%-7s %8s %10s %12s %9s %8s %10s %6s %8s\n",
        "quality", "step", "overlay", "overlay gpu", "present", "finish", "triangles", "lamps", "main ms");
    for (int q = 0; q < hh::kRenderQualityCount; ++q) {
        const Samples& s = samples[q];
        if (s.frame.empty()) continue;
        std::printf("%-7s %8.2f %10.2f %12.2f %9.2f %8.2f %10lld %6d %8.2f\n", names[q], Median(s.step),
                    Median(s.overlay), Median(s.overlayGpu), Median(s.present), Median(s.finish),
                    static_cast<long long>(s.triangles), s.lampDraws, Median(s.mainThread));
    }
    engine.shutdown();
    return 0;
}
