// A settings write: what the main menu does every frame with the music slider.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "platform/store/SettingsStore.h"

namespace {

std::filesystem::path BenchFile(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("hushhouse-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// The slider moves every frame: a changed float each time.
void SettingsWriteChangedFloat(benchmark::State& state) {
    hh::SettingsStore store(BenchFile("write.db"));
    float v = 0.0f;
    for (auto _ : state) {
        v += 0.001f;
        store.setFloat("MusicVolume", v);
    }
    std::filesystem::remove_all(store.file().parent_path());
}
BENCHMARK(SettingsWriteChangedFloat);

// The slider is held still: the same value every frame.
void SettingsWriteSameFloat(benchmark::State& state) {
    hh::SettingsStore store(BenchFile("same.db"));
    for (auto _ : state) store.setFloat("MusicVolume", 0.5f);
    std::filesystem::remove_all(store.file().parent_path());
}
BENCHMARK(SettingsWriteSameFloat);

// What the schedule costs when it is due: one transaction of a few changed keys, fully synced.
void SettingsPersistThreeChangedKeys(benchmark::State& state) {
    hh::SettingsStore store(BenchFile("persist.db"));
    int n = 0;
    for (auto _ : state) {
        ++n;
        store.setFloat("MusicVolume", static_cast<float>(n));
        store.setFloat("Volume", static_cast<float>(n));
        store.setInt("CompletedLevels", n);
        store.persist();
    }
    std::filesystem::remove_all(store.file().parent_path());
}
BENCHMARK(SettingsPersistThreeChangedKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
