#pragma once
// The frame benchmark: one level built through its scene builder and played by the bot for a
// number of frames at the fixed frame time, with the cost of each frame split into game logic,
// physics, navigation and the rest; the level's build time (navigation mesh included) and the
// process's peak memory; with a window, the renderer's CPU time and draw calls a frame.
//
// A day the bot wins or loses is started again with the window's restart button, so every
// frame is a frame of the level being played. Frames in which the level was rebuilt are left
// out of the per-frame figures and counted as rebuilds.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace hh {

class Engine;

// Who plays the level while it is measured (the app gives the bot). A fresh one for each
// attempt; step() is called once before every frame.
class BenchPlayer {
public:
    enum class Outcome { Playing, Won, Caught, TimedOut };
    virtual ~BenchPlayer() = default;
    virtual Outcome step() = 0;
};

using BenchPlayerFactory = std::function<std::unique_ptr<BenchPlayer>(Engine& engine, int level)>;

struct FrameBenchOptions {
    int level = 1;
    int frames = 6000;
    BenchPlayerFactory player;  // required
};

// Median and 99th percentile of one cost over the measured frames (milliseconds).
struct FrameCost {
    double median = 0.0;
    double p99 = 0.0;
};

// Every frame's figure of one cost in fixed memory, however long the run: bins 1 % wide from
// 0.1 microsecond to 10 seconds. Keeping each frame's figure instead grew the benchmark by about
// 10 MB a game hour.
class CostHistogram {
public:
    void add(double ms);
    // Nearest-rank percentile (p in 0..1), to within half a bin (0.5 %); 0 when empty.
    double percentile(double p) const;
    std::uint64_t count() const { return count_; }

private:
    static constexpr double kLowest = 1e-4;        // milliseconds
    static constexpr double kRatio = 1.01;         // from one bin to the next
    static constexpr int kBins = 1853;             // up to 1e4 ms
    std::array<std::uint64_t, kBins + 2> bins_{};  // [0] below kLowest, [kBins + 1] above the top
    std::uint64_t count_ = 0;
};

// Whole numbers (draw calls) in memory that grows with their distinct values, not the frames.
class CountHistogram {
public:
    void add(int n) { ++counts_[n], ++count_; }
    int percentile(double p) const;

private:
    std::map<int, std::uint64_t> counts_;
    std::uint64_t count_ = 0;
};

struct FrameBenchResult {
    int level = 0;
    int frames = 0;  // frames measured
    bool windowed = false;
    FrameCost logic;         // components' handlers, routines, interface and animation systems
    FrameCost physics;       // the physics world's steps
    FrameCost navigation;    // the navigation mesh's agents
    FrameCost other;         // services (input, sound), destructions
    FrameCost total;         // the whole frame, drawing included when windowed
    FrameCost bot;           // the bot's own looking and deciding (not part of the frame)
    double buildMs = 0.0;    // the level's first build, navigation mesh included
    int rebuilds = 0;        // restarts after a win or a catch
    double rebuildMs = 0.0;  // the slowest of them (0 without one)
    int wins = 0, catches = 0;
    double peakMemoryMb = 0.0;
    // With a window.
    FrameCost renderCpu;                            // submitting the frame's draws, without the swap
    FrameCost endFrame;                             // the services' end of frame: drawing and showing it
    int drawCallsMedian = 0, drawCallsMax = 0;      // scene geometry
    int uiDrawCallsMedian = 0, uiDrawCallsMax = 0;  // the interface overlay
    // Of the last frame: cameras drawn (the view and the map), merged static buffers and
    // renderers drawn one by one, over all cameras.
    int cameras = 0, staticBatches = 0, dynamicDraws = 0;
};

// Plays `options.level` on `engine` (a fresh engine with game scenes registered; a window open
// when it is not headless). Nothing and `error` when the level cannot be built or played.
std::optional<FrameBenchResult> RunFrameBench(Engine& engine, const FrameBenchOptions& options, std::string& error);

// The report: one figure (or median and p99 pair) a line, key=value.
void PrintFrameBench(const FrameBenchResult& result, std::ostream& out);

// Peak resident memory of this process so far (megabytes).
double PeakMemoryMb();

}  // namespace hh
