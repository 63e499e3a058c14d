// The frame benchmark on the real game executable (every figure of its report is there; how
// fast is for the benchmark's own report, never a test), and the engine's frame timings.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#include "bench/FrameBench.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "support/Display.h"
#include "support/EngineFixture.h"
#include "support/GameProcess.h"
#include "support/PhysicsScene.h"

namespace hh::test {
namespace {

const char* const kNumber = "([0-9]+(?:\\.[0-9]+)?)";

std::string CostLine(const char* name) {
    return std::string("\n") + name + "_ms median=" + kNumber + " p99=" + kNumber;
}

// The headless report: the frames asked for, each part's median and 99th percentile, the build
// and the peak memory.
void ExpectHeadlessFigures(const std::string& out, int frames) {
    EXPECT_TRUE(std::regex_search(out, std::regex("^bench level=1 frames=" + std::to_string(frames) +
                                                  " window=(no|yes) restarts=[0-9]+ wins=[0-9]+ catches=[0-9]+")))
        << out;
    for (const char* part : {"logic", "physics", "navigation", "other", "frame", "bot"})
        EXPECT_TRUE(std::regex_search(out, std::regex(CostLine(part)))) << part << "\n" << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(std::string("\nbuild_ms=") + kNumber))) << out;
    EXPECT_GT(std::stod(m[1].str()), 0.0);
    ASSERT_TRUE(std::regex_search(out, m, std::regex(std::string("\npeak_memory_mb=") + kNumber))) << out;
    EXPECT_GT(std::stod(m[1].str()), 1.0) << "a process with a level in it holds more than a megabyte";
}

TEST(FrameBench, TheHeadlessBenchPlaysTheLevelAndReportsEveryFigure) {
    const auto [status, out] = RunGame("--bench --headless --frames 300");
    ASSERT_EQ(status, 0) << out;
    ExpectHeadlessFigures(out, 300);
    EXPECT_EQ(out.find("draw_calls"), std::string::npos) << "no drawing without a window";
}

TEST(FrameBench, InAWindowItAlsoReportsTheDrawingAndItsDrawCalls) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    // The GL driver's own allocations would fail a sanitizer build's exit: the figures are what
    // this checks.
    const auto [status, out] = RunGame("--bench --frames 60", "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0");
    ASSERT_EQ(status, 0) << out;
    ExpectHeadlessFigures(out, 60);
    EXPECT_TRUE(std::regex_search(out, std::regex("window=yes"))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(CostLine("render_cpu")))) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("\ndraw_calls median=([0-9]+) max=([0-9]+) ui_median=([0-9]+)")))
        << out;
    EXPECT_GT(std::stoi(m[1].str()), 0) << "the house is drawn";
    EXPECT_GE(std::stoi(m[2].str()), std::stoi(m[1].str()));
}

TEST(FrameBench, ALevelThatDoesNotExistIsRefused) {
    const auto [status, out] = RunGame("--bench --headless --level 16 --frames 10");
    EXPECT_NE(status, 0) << out;
}

// One frame at 60 Hz is one physics step; the physics world's share is recorded under its own
// class, and the parts of the frame fit in the whole.
class FrameTimingsTest : public EngineFixture {};

TEST_F(FrameTimingsTest, AFrameAskedForItsTimingsSaysWhereTheTimeWent) {
    loadScene([](Scene& s) {
        AddBox(s, "Floor", {0, -0.5f, 0}, {10, 1, 10});
        AddSphereBody(s, "Ball", {0, 2, 0}, 0.2f);
    });
    FrameTimings timings;
    engine->setFrameTimings(&timings);
    runFrames(3);
    EXPECT_EQ(timings.physicsSteps, 1) << "the last frame's own steps, not a running sum";
    bool physicsSeen = false;
    double parts = timings.beginFrameMs + timings.fixedUpdateMs + timings.updateMs + timings.routinesMs +
                   timings.lateUpdateMs + timings.sceneChangesMs + timings.endFrameMs;
    for (const auto& s : timings.systems) {
        physicsSeen = physicsSeen || s.type == typeid(PhysicsWorld);
        parts += s.physicsStepMs + s.afterRoutinesMs;
    }
    EXPECT_TRUE(physicsSeen);
    EXPECT_GE(timings.systemMs<PhysicsWorld>(), 0.0);
    EXPECT_LE(parts, timings.totalMs + 1e-9);
    const Vector3 before = scene().find("Ball")->transform().position();
    engine->setFrameTimings(nullptr);
    runFrames(1);
    EXPECT_EQ(timings.physicsSteps, 1) << "left alone once let go";
    EXPECT_LT(scene().find("Ball")->transform().position().y, before.y) << "the frames ran as ever";
}

}  // namespace
}  // namespace hh::test
