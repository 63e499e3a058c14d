#pragma once
// A headless engine with a scene built in code, stepped at the fixed frame time.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/Engine.h"

namespace hh::test {

// A fresh, empty directory under the system's temp dir, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture();
    ~EngineFixture() override;

    // Loads a scene named `name` whose content `build` makes (as a builder would).
    Scene& loadScene(std::function<void(Scene&)> build, const std::string& name = "Test");
    // Runs frames at the fixed frame time.
    void runFrames(int count);
    // Runs frames for `seconds` of real time.
    void runSeconds(double seconds);
    Scene& scene() { return engine->activeScene(); }

    TempDir dataDir;
    std::unique_ptr<Engine> engine;
};

}  // namespace hh::test
