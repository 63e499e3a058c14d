/*
 * Plays a level with a bot through the engine's own frame loop and reports what the parts of a
 * frame cost. RunFrameBench builds the level, then in each turn steps the bot, presses restart
 * when a day is over and runs one frame, whose FrameTimings go into FrameCosts. Histograms take
 * the figures, so samples are not kept one by one, at the price of times rounded to a bin. A turn
 * in which the level was rebuilt stays out of them, and a new bot takes over.
 */
#include "bench/FrameBench.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "game/Levels.h"
#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiRenderer.h"

namespace hh {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The nearest rank (0-based) of percentile p among n figures.
std::uint64_t Rank(std::uint64_t n, double p) {
    // n must be at least 1, since n - 1 wraps on zero; both percentile methods return early when
    // empty. For 200 figures p = 0.99 gives 198, and p = 1 is held at 199, the largest.
    return static_cast<std::uint64_t>(std::min<double>(static_cast<double>(n - 1), p * static_cast<double>(n)));
}

FrameCost CostOf(const CostHistogram& h) { return {h.percentile(0.5), h.percentile(0.99)}; }

// The level's interface button at `path`, pressed as a finger would (shown and interactable).
bool PressButton(Scene& scene, const char* path) {
    GameObject* o = scene.find(path);
    Button* b = o ? o->getComponent<Button>() : nullptr;
    // A missing object, a missing Button or one not usable yet gives false, so the caller can try
    // again in a later frame.
    return b && b->usable() && b->click();
}

}  // namespace

void CostHistogram::add(double ms) {
    ++count_;
    // Written as a negation so that NaN, which fails every comparison, lands in bin 0 with the
    // tiny costs and does not reach the logarithm.
    if (!(ms >= kLowest)) {
        ++bins_[0];
        return;
    }
    const double bin = std::floor(std::log(ms / kLowest) / std::log(kRatio));
    // Bins widen by a factor of kRatio: costs from kLowest up to kLowest * kRatio go to index 1,
    // the next factor to index 2, and those past the end gather in index kBins + 1. bins_
    // therefore needs kBins + 2 places.
    ++bins_[static_cast<std::size_t>(std::min<double>(bin, kBins)) + 1];
}

double CostHistogram::percentile(double p) const {
    if (count_ == 0) return 0.0;
    const std::uint64_t rank = Rank(count_, p);
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < bins_.size(); ++b) {
        seen += bins_[b];
        // Answers with the geometric middle of the bin, so index 1 gives kLowest * sqrt(kRatio).
        // Within the regular bins the answer is off by at most that square root as a factor.
        if (seen > rank) return b == 0 ? 0.0 : kLowest * std::pow(kRatio, static_cast<double>(b - 1) + 0.5);
    }
    return kLowest * std::pow(kRatio, kBins);
}

int CountHistogram::percentile(double p) const {
    if (count_ == 0) return 0;
    const std::uint64_t rank = Rank(count_, p);
    std::uint64_t seen = 0;
    for (const auto& [n, times] : counts_) {
        seen += times;
        // Counts are exact, not binned. With 100 seen three times and 120 once, p = 0.5 has rank 2
        // and gives 100; p = 1 has rank 3 and gives 120, the largest.
        if (seen > rank) return n;
    }
    return counts_.rbegin()->first;
}

double PeakMemoryMb() {
    // The peak covers the whole process since it started, not the benchmark alone; 0 means the
    // system gave no figure.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

namespace {

// Each measured frame's costs, kept in fixed memory until the run ends.
struct FrameCosts {
    CostHistogram logic, physics, navigation, other, total, bot, renderCpu, endFrame;
    CountHistogram drawCalls, uiDrawCalls;

    void add(const FrameTimings& t, double botMs, bool windowed, Engine& engine, Renderer* renderer) {
        const double physicsMs = t.systemMs<PhysicsWorld>();
        const double navigationMs = t.systemMs<NavMesh>();
        double systemsMs = 0.0;
        for (const auto& s : t.systems) systemsMs += s.physicsStepMs + s.afterRoutinesMs;
        // Systems other than physics and navigation count as logic. If all systems take 3.0 ms,
        // with 2.0 in physics and 0.5 in navigation, 0.5 ms is added here.
        logic.add(t.fixedUpdateMs + t.updateMs + t.routinesMs + t.lateUpdateMs +
                  (systemsMs - physicsMs - navigationMs));
        physics.add(physicsMs);
        navigation.add(navigationMs);
        // In a window the end of the frame has its own histogram, so it is left out here and not
        // reported twice.
        other.add(t.beginFrameMs + t.sceneChangesMs + (windowed ? 0.0 : t.endFrameMs));
        total.add(t.totalMs);
        // Measured outside runFrame, so the bot's time is not part of the total.
        bot.add(botMs);
        if (!renderer) return;
        renderCpu.add(renderer->stats().cpuMilliseconds);
        endFrame.add(t.endFrameMs);
        drawCalls.add(static_cast<int>(renderer->stats().drawCalls));
        if (auto* ui = engine.findService<UiRenderer>()) uiDrawCalls.add(ui->drawCallsLastFrame());
    }

    void fill(FrameBenchResult& r, const Renderer* renderer) const {
        r.logic = CostOf(logic);
        r.physics = CostOf(physics);
        r.navigation = CostOf(navigation);
        r.other = CostOf(other);
        r.total = CostOf(total);
        r.bot = CostOf(bot);
        if (!renderer) return;
        r.renderCpu = CostOf(renderCpu);
        r.endFrame = CostOf(endFrame);
        r.drawCallsMedian = drawCalls.percentile(0.5);
        r.drawCallsMax = drawCalls.percentile(1.0);
        r.uiDrawCallsMedian = uiDrawCalls.percentile(0.5);
        r.uiDrawCallsMax = uiDrawCalls.percentile(1.0);
        // These three are the renderer's figures as they stand after the last frame, not
        // percentiles over the run.
        r.cameras = renderer->stats().cameras;
        r.staticBatches = renderer->stats().staticBatches;
        r.dynamicDraws = renderer->stats().dynamicDraws;
    }
};

std::string CheckOptions(const FrameBenchOptions& options) {
    // An empty string means the options can be used; RunFrameBench asks before it builds anything.
    if (Engine::buildIndexOf(std::to_string(options.level)) < 0 || options.level < kFirstLevel)
        return fmt::format("there is no level {}", options.level);
    if (options.frames < 1) return "the benchmark needs at least one frame";
    if (!options.player) return "the benchmark needs a player for the level";
    return {};
}

// The level's first build, timed, with a first run's settings as the menu would have made them.
bool BuildLevel(Engine& engine, int level, FrameBenchResult& r, std::string& error) {
    InitialiseFirstRunSettings(engine.service<SettingsStore>());
    // The settings and the chosen level must be in place before loadSceneNow builds the scene.
    RunState::selectedLevel = level;
    const auto buildStart = Clock::now();
    engine.loadSceneNow(std::to_string(level));
    r.buildMs = MsSince(buildStart);
    if (engine.activeScene().find("Canvas")) return true;
    error = fmt::format("level {} was built without its interface (no level data?)", level);
    return false;
}

// A day that is over is played again through its window's restart button. False when the day
// can neither go on nor be restarted.
bool RestartWhenOver(Engine& engine, BenchPlayer::Outcome outcome, bool& restartPressed, FrameBenchResult& r,
                     std::string& error) {
    // Once restart is pressed, later turns must not press again or count the same day twice before
    // the level reloads.
    if (outcome == BenchPlayer::Outcome::Playing || restartPressed) return true;
    const bool won = outcome == BenchPlayer::Outcome::Won;
    if (PressButton(engine.activeScene(),
                    won ? "Canvas/WinWindow/Card/RestartButton" : "Canvas/GameOverWindow/Card/RestartButton")) {
        restartPressed = true;
        // A timed-out day that could be restarted is counted under catches.
        ++(won ? r.wins : r.catches);
        return true;
    }
    // A finished day whose button cannot be pressed yet is tried again next turn; just a timeout
    // without a button ends the run.
    if (outcome != BenchPlayer::Outcome::TimedOut) return true;
    error = "the bot timed out in a level it cannot leave";
    return false;
}

}  // namespace

std::optional<FrameBenchResult> RunFrameBench(Engine& engine, const FrameBenchOptions& options, std::string& error) {
    error = CheckOptions(options);
    if (!error.empty()) return std::nullopt;
    FrameBenchResult r;
    r.level = options.level;
    r.windowed = !engine.headless();
    if (!BuildLevel(engine, options.level, r, error)) return std::nullopt;

    std::unique_ptr<BenchPlayer> player = options.player(engine, options.level);
    FrameTimings timings;
    // The engine writes into a local through this pointer, so both ways out below take it back
    // first.
    engine.setFrameTimings(&timings);
    Renderer* renderer = r.windowed ? engine.findService<Renderer>() : nullptr;
    FrameCosts costs;
    bool restartPressed = false;
    Ref<GameObject> canvas(engine.activeScene().find("Canvas"));
    int frames = 0;
    // A guard against a level that never stops reloading.
    for (int guard = 0; frames < options.frames && guard < options.frames * 4 && !engine.quitRequested(); ++guard) {
        const auto botStart = Clock::now();
        const BenchPlayer::Outcome outcome = player->step();
        const double botMs = MsSince(botStart);
        if (!RestartWhenOver(engine, outcome, restartPressed, r, error)) {
            engine.setFrameTimings(nullptr);
            return std::nullopt;
        }
        engine.runFrame();
        // A new scene may take the old one's address: the old scene's canvas going tells.
        if (!canvas) {
            canvas = Ref<GameObject>(engine.activeScene().find("Canvas"));
            // Rebuilt: a new attempt with a fresh player; the build frame is not a played frame.
            ++r.rebuilds;
            // Keeps the slowest rebuild, read from the timings of the frame that has just made it.
            r.rebuildMs = std::max(r.rebuildMs, timings.sceneChangesMs);
            restartPressed = false;
            player = options.player(engine, options.level);
            continue;
        }
        ++frames;
        costs.add(timings, botMs, r.windowed, engine, renderer);
    }
    engine.setFrameTimings(nullptr);
    // Can be fewer than asked for when the guard or a quit request ended the loop.
    r.frames = frames;
    costs.fill(r, renderer);
    r.peakMemoryMb = PeakMemoryMb();
    return r;
}

void PrintFrameBench(const FrameBenchResult& r, std::ostream& out) {
    auto cost = [&](const char* name, const FrameCost& c) {
        out << fmt::format("{}_ms median={:.4f} p99={:.4f}\n", name, c.median, c.p99);
    };
    out << fmt::format("bench level={} frames={} window={} restarts={} wins={} catches={}\n", r.level, r.frames,
                       r.windowed ? "yes" : "no", r.rebuilds, r.wins, r.catches);
    cost("logic", r.logic);
    cost("physics", r.physics);
    cost("navigation", r.navigation);
    cost("other", r.other);
    cost("frame", r.total);
    cost("bot", r.bot);
    out << fmt::format("build_ms={:.1f} rebuild_ms={:.1f}\n", r.buildMs, r.rebuildMs);
    out << fmt::format("peak_memory_mb={:.1f}\n", r.peakMemoryMb);
    // A headless run leaves the render histograms empty, so their lines are not printed.
    if (r.windowed) {
        cost("render_cpu", r.renderCpu);
        cost("end_frame", r.endFrame);
        out << fmt::format(
            "draw_calls median={} max={} ui_median={} ui_max={} cameras={} static_batches={} "
            "dynamic_draws={}\n",
            r.drawCallsMedian, r.drawCallsMax, r.uiDrawCallsMedian, r.uiDrawCallsMax, r.cameras, r.staticBatches,
            r.dynamicDraws);
    }
}

}  // namespace hh
