/*
 * Gives each test a headless engine over its own data directory, loads scenes from callbacks and
 * steps them by frames or seconds.
 */
#include "support/EngineFixture.h"

#include <unistd.h>
#include <atomic>
#include <cmath>
#include <random>

namespace hh::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("hushhouse-test-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(counter++) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

EngineFixture::EngineFixture() {
    EngineOptions options;
    options.headless = true;
    options.dataDir = dataDir.path();
    options.config.remoteSwitchPage = "";  // a test never asks the machine's resolver about the real page
    engine = std::make_unique<Engine>(options);
}

EngineFixture::~EngineFixture() { engine.reset(); }

Scene& EngineFixture::loadScene(std::function<void(Scene&)> build, const std::string& name) {
    // The builder has to be known under `name` before the load asks for it.
    engine->setSceneBuilder(name, std::move(build));
    engine->loadSceneNow(name);
    return engine->activeScene();
}

void EngineFixture::runFrames(int count) {
    for (int i = 0; i < count; ++i) engine->runFrame();
}

void EngineFixture::runSeconds(double seconds) {
    // Part frames round up, but 1e-9 absorbs division error: 3.0000000001 gives 3 frames, not 4.
    runFrames(static_cast<int>(std::ceil(seconds / engine->options().fixedFrameTime - 1e-9)));
}

}  // namespace hh::test
