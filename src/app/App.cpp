#include "app/App.h"

#include <CLI/CLI.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "bench/BenchScene.h"
#include "bench/FrameBench.h"
#include "bot/Autoplay.h"
#include "bot/LevelPlayer.h"
#include "flow/FocusPause.h"
#include "menu/MainMenuScript.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/store/SettingsStore.h"
#include "scenario/ScenarioRunner.h"
#include "scenario/TestRoom.h"
#include "scenes/GameScenes.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

extern char** environ;

namespace hh {
namespace {

#ifdef __EMSCRIPTEN__
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif

}  // namespace

std::filesystem::path ResolveDataDir(const std::filesystem::path& requested, std::string& error) {
    namespace fs = std::filesystem;
    fs::path dir = requested;
    if (dir.empty()) {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dir = fs::path(xdg) / "hushhouse";
        else if (const char* home = std::getenv("HOME"); home && *home)
            dir = fs::path(home) / ".local" / "share" / "hushhouse";
        else dir = fs::current_path() / "hushhouse-data";
    }
    // A directory that exists is the player's: its mode is theirs to choose (a shared one, a
    // link's target, a read-only one), so it is only warned about.
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            error = "the data directory " + dir.string() + " is not a directory";
            return {};
        }
        // The page's file system has no other users: its folders' modes mean nothing there.
        if (!kBrowser && (st.st_mode & (S_IRGRP | S_IROTH)) != 0)
            LogWarning(
                "APP: the data directory {} is readable by other users (mode {:o}); the settings store and "
                "the log inside it are not",
                dir.string(), st.st_mode & 07777);
        return dir;
    }
    std::error_code ec;
    if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        LogWarning("APP: cannot create the data directory {}: {}", dir.string(), std::strerror(errno));
        return dir;  // the store and the log fall back to memory and standard error
    }
    return dir;
}

namespace {

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    // The page has its canvas; Node (the scenario runs of the browser build) has none.
    // The braces hold JavaScript, which the formatter would break.
    // clang-format off
    return EM_ASM_INT({ return typeof window !== 'undefined' ? 1 : 0; }) != 0;
    // clang-format on
#else
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
#endif
}

// SIGTERM and SIGINT end the run as closing the window does: the frame loop stops, the engine
// shuts down and the store saves. A second signal while that happens ends the process at once.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
    gStopSignal.store(signal);
    ::signal(signal, SIG_DFL);
}

void HandleStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT}) ::sigaction(signal, &action, nullptr);
}

// Turns a stop signal into the engine's quit, at the start of the next frame.
class StopSignalWatch : public Service {
public:
    explicit StopSignalWatch(Engine& engine) : engine_(engine) {}
    int order() const override { return -100; }
    void beginFrame() override {
        const int signal = gStopSignal.load();
        if (signal == 0 || engine_.quitRequested()) return;
        LogInfo("APP: {}; saving and closing", signal == SIGTERM ? "SIGTERM" : "SIGINT");
        engine_.quit();
    }

private:
    Engine& engine_;
};

// The page's own work between its frames, one piece after each frame is drawn, from the splash
// on, so that the page's one thread never stops for long: the sound device opened and the menu's
// music put on it (together the best part of a tenth of a second, which would otherwise hold
// back the menu's first frame), then the run's sounds a clip at a time. And a performance mark
// at each scene's first drawn frame ("hh:MainMenu"), for the page's figures.
class PageFrames : public Service {
public:
    explicit PageFrames(Engine& engine) : engine_(engine) {}
    int order() const override { return 200; }  // after the drawing
    void sceneLoaded(Scene& scene) override { loaded_ = scene.name(); }
    void endFrame() override {
        if (!loaded_.empty()) MarkFirstFrame(std::exchange(loaded_, {}));
        if (!deviceOpen_) {
            deviceOpen_ = true;
            engine_.service<AudioSystem>();
        } else if (!musicReady_) {
            musicReady_ = true;
            if (AudioClipPtr music = GameSound("menuMusic")) engine_.service<AudioSystem>().preload(*music);
        } else if (!soundsDone_) {
            soundsDone_ = !MakeGameSoundsStep();
        }
    }

private:
    static void MarkFirstFrame(const std::string& scene) {
#ifdef __EMSCRIPTEN__
        // The braces hold JavaScript, which the formatter would break.
        // clang-format off
        EM_ASM({
            if (typeof performance !== 'undefined' && performance.mark) performance.mark('hh:' + UTF8ToString($0));
        }, scene.c_str());
        // clang-format on
#else
        (void)scene;
#endif
    }
    Engine& engine_;
    std::string loaded_;
    bool deviceOpen_ = false;
    bool musicReady_ = false;
    bool soundsDone_ = false;
};

int RunHeadless(Engine& engine, const AppOptions& options) {
    const long frames = options.frames.value_or(600);
    for (long i = 0; i < frames && !engine.quitRequested(); ++i) engine.runFrame();
    return 0;
}

// The renderer's own check scene, reachable as `--scene TestRoom` but not in the build list.
constexpr const char* kTestRoomScene = "TestRoom";

Window* OpenWindow(Engine& engine) {
    WindowOptions windowOptions;
    const AppConfig& config = engine.options().config;
    windowOptions.width = config.windowWidth;
    windowOptions.height = config.windowHeight;
    windowOptions.fullscreen = config.fullscreen;
    windowOptions.vsync = config.vsync;
    windowOptions.frameRateCap = config.frameCap;
    Window& window = engine.installService(std::make_unique<Window>(engine, windowOptions));
    if (!window.isOpen()) {
        std::cerr << "hushhouse: " << window.error() << '\n';
        return nullptr;
    }
    engine.service<Input>().listenTo(window);
    if (!engine.service<Renderer>().ready()) {
        std::cerr << "hushhouse: the renderer could not start (see the log)\n";
        return nullptr;
    }
    return &window;
}

int RunWindowed(Engine& engine, const AppOptions& options) {
    Window* open = OpenWindow(engine);
    if (!open) return 2;
    Window& window = *open;
    Renderer& renderer = engine.service<Renderer>();
    engine.service<FocusPause>();  // a level pauses when the window loses the focus
    // A screenshot without a frame count is taken after one second's worth of frames; with
    // neither, the game runs until it is closed (-1).
    const long frames = options.frames.value_or(options.screenshot.empty() ? -1 : 60);
    long i = 0;
    // In the browser this call never returns: the page's animation frames run the loop, and
    // the locals here stay for it.
    Engine::runMainLoop(
        [&] {
            if (engine.quitRequested() || (frames >= 0 && i >= frames)) return false;
            // Without a GL context (a phone took its GPU back) nothing can be shown: the game
            // waits on the frame it was at until the browser gives one again.
            if (window.contextLost()) return true;
            if (i == frames - 1 && !options.screenshot.empty()) renderer.captureNextFrame(options.screenshot);
            const float real = window.takeRealDelta();
            if (options.fixedFrames) engine.runFrame();
            else engine.runFrame(real);
            ++i;
            return true;
        },
        [&] {
            engine.shutdown();
#ifdef __EMSCRIPTEN__
            // The player quit (not a --frames run's end): the page says so and leaves.
            if (engine.quitRequested())
                EM_ASM({
                    if (Module.hhOnQuit) Module.hhOnQuit();
                });
#endif
        });
    return 0;
}

// Everything the command line asks for beyond AppOptions.
struct Command {
    AppOptions options;
    AppConfigOptions configOptions;
    std::string autoplay;
    bool autoplayStand = false;
    bool checkData = false;
    std::string benchScene;
    bool benchEmpty = false;
    bool bench = false;
    int benchLevel = 1;
};

void AddPlayOptions(CLI::App& cli, Command& c) {
    AppOptions& o = c.options;
    cli.set_version_flag("--version", std::string("hushhouse ") + HH_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window or sound, at a fixed frame time");
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::PositiveNumber);
    cli.add_option("--seed", o.seed, "Seed of the run's random numbers (same seed, same run)");
    cli.add_option("--scene", o.scene, "Start at this scene instead of the splash (MainMenu, Loading, 1..15, ...)");
    cli.add_option("--data-dir", o.dataDir, "Keep the settings store and the log in DIR");
    cli.add_option("--script", o.script, "Run a scenario script headless; exit 0 when every expectation held")
        ->check(CLI::ExistingFile);
    cli.add_option("--screenshot", o.screenshot, "Write the last frame to FILE (PNG); see --frames");
    // For posed pictures (the hiding view, the map): a scenario run in a window, then a shot.
    cli.add_option("--screenshot-script", o.screenshotScript, "")->check(CLI::ExistingFile)->group("");
    cli.add_flag("--fixed-frames", o.fixedFrames,
                 "In a window too, each frame advances the fixed frame time: the same pictures on every machine");
    cli.add_option("--config", o.config,
                   "Read the app config from FILE instead of hushhouse.toml in the data directory");
}

void AddToolOptions(CLI::App& cli, Command& c) {
    cli.add_option("--autoplay", c.autoplay,
                   "Let the bot play these levels from the splash screen (\"1-15\", \"3,7\") and print a table");
    cli.add_flag("--autoplay-stand", c.autoplayStand, "With --autoplay: walk into the enemy's way instead of playing");
    cli.add_flag("--check", c.checkData,
                 "Check every level file and house plan, build each level headless and prove it winnable");
    cli.add_option("--bench-scene", c.benchScene,
                   "Run the benchmark scene FILE (JSON) headless and print its cost a frame")
        ->check(CLI::ExistingFile);
    cli.add_flag("--empty", c.benchEmpty, "With --bench-scene: the same frames on an empty scene");
    cli.add_flag("--bench", c.bench,
                 "Let the bot play a level for --frames frames (6000) and print the cost of a frame; in a window "
                 "unless --headless or there is no display");
    cli.add_option("--level", c.benchLevel, "With --bench: the level to play (1..15)")->check(CLI::Range(1, 15));
}

// The page fetched at start: a run without a player (headless, a script, the bot) checks no page
// unless the command line names one, so that tests and tools never reach past the machine.
void ChooseRemoteSwitchPage(const AppOptions& options, const AppConfig& fromCommandLine, bool pageGiven,
                            AppConfig& config) {
    if (!options.headless) return;
    config.remoteSwitchPage = pageGiven ? fromCommandLine.remoteSwitchPage : "";
}

// The config of the run: the file (--config, or the data directory's, written with the defaults
// on the first run), then the command line. Empty when a named file is missing.
std::optional<AppConfig> LoadRunConfig(const Command& c, const std::filesystem::path& dataDir) {
    AppConfig config;
    std::error_code ec;
    if (!c.options.config.empty()) {
        if (!std::filesystem::is_regular_file(c.options.config, ec)) {
            std::cerr << "hushhouse: no config file " << c.options.config.string() << '\n';
            return std::nullopt;
        }
        LoadAppConfig(c.options.config, config);
    } else if (!dataDir.empty()) {
        const auto file = dataDir / "hushhouse.toml";
        if (std::filesystem::exists(file, ec)) LoadAppConfig(file, config);
        else WriteDefaultAppConfigIfMissing(file);
    }
    AppConfig given;
    c.configOptions.applyTo(given);
    c.configOptions.applyTo(config);
    ChooseRemoteSwitchPage(c.options, given, c.configOptions.given("ads.remote_switch_page"), config);
    return config;
}

// The bot as the frame benchmark's player: it plays on with no time limit (the benchmark decides
// when to stop).
class BotBenchPlayer : public BenchPlayer {
public:
    BotBenchPlayer(Engine& engine, int level) : row_{level} {
        options_.levels = {level};
        options_.levelTimeLimit = 1e9;
        bot_ = std::make_unique<LevelPlayer>(engine, level, options_, row_);
    }
    Outcome step() override {
        switch (bot_->step()) {
            case LevelPlayer::Outcome::Playing: return Outcome::Playing;
            case LevelPlayer::Outcome::Won: return Outcome::Won;
            case LevelPlayer::Outcome::Caught: return Outcome::Caught;
            case LevelPlayer::Outcome::TimedOut: return Outcome::TimedOut;
        }
        return Outcome::TimedOut;
    }

private:
    AutoplayOptions options_;
    AutoplayRow row_;
    std::unique_ptr<LevelPlayer> bot_;
};

// `--bench`: a fresh engine whose settings stay in memory (unless --data-dir names a place), so
// that the bot's wins do not open levels in the player's own store.
int RunFrameBenchCommand(const Command& c) {
    const AppOptions& options = c.options;
    EngineOptions engineOptions;
    engineOptions.headless = options.headless || !HasDisplay();
    engineOptions.seed = options.seed;
    engineOptions.config.remoteSwitchPage = "";
    if (!options.dataDir.empty()) {
        std::string error;
        engineOptions.dataDir = ResolveDataDir(options.dataDir, error);
        if (engineOptions.dataDir.empty()) {
            std::cerr << "hushhouse: " << error << '\n';
            return 2;
        }
    }
    Engine engine(engineOptions);
    engine.service<SettingsStore>();
    engine.service<StopSignalWatch>();
    if (!engineOptions.headless && !OpenWindow(engine)) return 2;
    FrameBenchOptions benchOptions;
    benchOptions.level = c.benchLevel;
    benchOptions.frames = static_cast<int>(options.frames.value_or(6000));
    benchOptions.player = [](Engine& e, int level) { return std::make_unique<BotBenchPlayer>(e, level); };
    std::string error;
    const auto result = RunFrameBench(engine, benchOptions, error);
    engine.shutdown();
    if (!result) {
        std::cerr << "hushhouse: --bench: " << error << '\n';
        return 1;
    }
    PrintFrameBench(*result, std::cout);
    return 0;
}

// The commands that run no game of their own: a benchmark scene and the data check.
std::optional<int> RunToolCommand(const Command& c) {
    if (!c.benchScene.empty())
        return RunBenchSceneCommand({c.benchScene, static_cast<int>(c.options.frames.value_or(0)), c.benchEmpty},
                                    std::cout, std::cerr);
    PrepareGameSounds();  // while the engine, the window and the first scenes start
    RegisterGameScenes();
    if (c.checkData) {
        const auto dir = FindDataDir();
        if (!dir) {
            std::cerr << "hushhouse: no data directory with levels/ was found\n";
            return 1;
        }
        return CheckGameData(*dir, std::cout, std::cerr);
    }
    if (c.bench) return RunFrameBenchCommand(c);
    return std::nullopt;
}

bool RefuseWithoutDisplay(const AppOptions& options) {
    if (options.headless || HasDisplay()) return false;
    std::cerr << "hushhouse: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                 "  Play on a desktop session, or run it under a virtual display:\n"
                 "    xvfb-run -a -s '-screen 0 1280x720x24' hushhouse\n"
                 "  or without any window:\n"
                 "    hushhouse --headless --frames 600\n";
    return true;
}

// A script or the bot, each ending the run.
std::optional<int> RunScriptedMode(Engine& engine, const Command& c) {
    const AppOptions& options = c.options;
    int code = 0;
    if (!options.screenshotScript.empty() && !options.headless) {
        if (!OpenWindow(engine)) return 2;
        code = RunScenarioFile(engine, options.screenshotScript.string(), std::cout);
        if (!options.screenshot.empty()) {
            engine.service<Renderer>().captureNextFrame(options.screenshot);
            engine.runFrame();
            engine.runFrame();
        }
    } else if (!options.script.empty()) {
        code = RunScenarioFile(engine, options.script.string(), std::cout);
    } else if (!c.autoplay.empty()) {
        code = RunAutoplayCommand(engine, c.autoplay, c.autoplayStand, std::cout, std::cerr);
    } else {
        return std::nullopt;
    }
    engine.shutdown();
    return code;
}

// Play: the first scene, then frames until the player (or a signal) closes the game.
int RunPlay(Engine& engine, const AppOptions& options) {
    const std::string first = options.scene.empty() ? Engine::buildList().front() : options.scene;
    if (first == kTestRoomScene) engine.setSceneBuilder(first, BuildTestRoom);
    else if (Engine::buildIndexOf(first) < 0) {
        std::cerr << "hushhouse: no scene named \"" << first << "\"; the scenes are:";
        for (auto& n : Engine::buildList()) std::cerr << ' ' << n;
        std::cerr << '\n';
        return 2;
    }
    if (!options.scene.empty()) PrepareStartAt(first, engine.service<SettingsStore>());
    engine.loadSceneNow(first);
    int code = 0;
    if (options.headless) {
        if (!options.screenshot.empty()) LogWarning("APP: --screenshot needs a window; none is taken with --headless");
        code = RunHeadless(engine, options);
    } else {
        code = RunWindowed(engine, options);
    }
    engine.shutdown();
    return code;
}

}  // namespace

int RunApp(int argc, char** argv) {
    Command c;
    CLI::App cli{"Hush House: a first-person horror game. Each level is one day in a house that an enemy patrols.",
                 "hushhouse"};
    AddPlayOptions(cli, c);
    AddToolOptions(cli, c);
    c.configOptions.addTo(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    HandleStopSignals();
    if (auto code = RunToolCommand(c)) return *code;
    if (!c.options.script.empty() || !c.autoplay.empty()) c.options.headless = true;
    if (RefuseWithoutDisplay(c.options)) return 2;

    std::string error;
    const auto dataDir = ResolveDataDir(c.options.dataDir, error);
    if (dataDir.empty()) {
        std::cerr << "hushhouse: " << error << '\n';
        return 2;
    }
    OpenLogFile(dataDir);
    const auto config = LoadRunConfig(c, dataDir);
    if (!config) return 2;

    EngineOptions engineOptions;
    engineOptions.headless = c.options.headless;
    engineOptions.seed = c.options.seed;
    engineOptions.dataDir = dataDir;
    engineOptions.config = *config;
    Engine engine(engineOptions);
    // Opened before the first scene, so the store saves before every load and at exit.
    engine.service<SettingsStore>();
    engine.service<StopSignalWatch>();
    if (kBrowser) engine.service<PageFrames>();
    if (auto code = RunScriptedMode(engine, c)) return *code;
    return RunPlay(engine, c.options);
}

}  // namespace hh
