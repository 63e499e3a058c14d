// The frame benchmark on the real game executable (every figure of its report is there; how
// fast is for the benchmark's own report, never a test), and the engine's frame timings.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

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
    const auto [status, out] =
        RunGame("--bench --frames 60", "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0");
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

namespace hh::test {

TEST(FrameBenchFigures, PercentilesOfAnyRunLengthComeWithinHalfAPercentInFixedMemory) {
    // Figures of a two-game-hour run (432,000 frames) as a bot's frames vary: mostly near 0.4 ms,
    // now and then a spike to 8 ms, a few under the smallest bin.
    CostHistogram kept;
    std::vector<double> every;
    for (int i = 0; i < 432000; ++i) {
        const double ms = i % 997 == 0 ? 8.0 + (i % 13) * 0.1 : i % 5003 == 0 ? 0.0 : 0.3 + (i % 200) * 0.001;
        kept.add(ms);
        every.push_back(ms);
    }
    std::sort(every.begin(), every.end());
    for (double p : {0.0, 0.5, 0.9, 0.99, 0.999, 1.0}) {
        const double exact = every[std::min(every.size() - 1, static_cast<std::size_t>(p * every.size()))];
        EXPECT_NEAR(kept.percentile(p), exact, exact * 0.005 + 1e-9) << "p" << p;
    }
    EXPECT_EQ(kept.count(), every.size());
    EXPECT_EQ(CostHistogram{}.percentile(0.5), 0.0);

    CountHistogram draws;
    for (int i = 0; i < 1000; ++i) draws.add(i < 700 ? 40 : 55);
    EXPECT_EQ(draws.percentile(0.5), 40);
    EXPECT_EQ(draws.percentile(1.0), 55);
}

}  // namespace hh::test
