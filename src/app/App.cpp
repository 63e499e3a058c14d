#include "app/App.h"

#include <CLI/CLI.hpp>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

#include "bot/Autoplay.h"
#include "bench/FrameBench.h"
#include "flow/FocusPause.h"
#include "platform/core/AppConfig.h"
#include "bench/BenchScene.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "scenario/ScenarioRunner.h"
#include "platform/store/SettingsStore.h"
#include "scenario/TestRoom.h"
#include "platform/render/Window.h"
#include "scenes/GameScenes.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

extern char** environ;

namespace hh {

std::filesystem::path ResolveDataDir(const std::filesystem::path& requested) {
    namespace fs = std::filesystem;
    fs::path dir = requested;
    if (dir.empty()) {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dir = fs::path(xdg) / "hushhouse";
        else if (const char* home = std::getenv("HOME"); home && *home)
            dir = fs::path(home) / ".local" / "share" / "hushhouse";
        else dir = fs::current_path() / "hushhouse-data";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) LogWarning("APP: cannot create the data directory {}: {}", dir.string(), ec.message());
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return dir;
}

namespace {

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    // The page has its canvas; Node (the scenario runs of the browser build) has none.
    return EM_ASM_INT({ return typeof window !== 'undefined' ? 1 : 0; }) != 0;
#else
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
#endif
}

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
            if (engine.quitRequested()) EM_ASM({ if (Module.hhOnQuit) Module.hhOnQuit(); });
#endif
        });
    return 0;
}

// `--bench`: a fresh engine whose settings stay in memory (unless --data-dir names a place), so
// that the bot's wins do not open levels in the player's own store.
int RunFrameBenchCommand(const AppOptions& options, int level) {
    EngineOptions engineOptions;
    engineOptions.headless = options.headless || !HasDisplay();
    engineOptions.seed = options.seed;
    if (!options.dataDir.empty()) engineOptions.dataDir = ResolveDataDir(options.dataDir);
    Engine engine(engineOptions);
    engine.service<SettingsStore>();
    if (!engineOptions.headless && !OpenWindow(engine)) return 2;
    FrameBenchOptions benchOptions;
    benchOptions.level = level;
    benchOptions.frames = static_cast<int>(options.frames.value_or(6000));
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

}  // namespace

int RunApp(int argc, char** argv) {
    AppOptions options;
    CLI::App cli{"Hush House: a first-person horror game. Each level is one day in a house that an enemy patrols.",
                 "hushhouse"};
    cli.set_version_flag("--version", std::string("hushhouse ") + HH_VERSION);
    cli.add_flag("--headless", options.headless, "Run without a window or sound, at a fixed frame time");
    cli.add_option("--frames", options.frames, "Stop after N frames")->check(CLI::PositiveNumber);
    cli.add_option("--seed", options.seed, "Seed of the run's random numbers (same seed, same run)");
    cli.add_option("--scene", options.scene, "Start at this scene instead of the splash (MainMenu, Loading, 1..15, ...)");
    cli.add_option("--data-dir", options.dataDir, "Keep the settings store and the log in DIR");
    cli.add_option("--script", options.script, "Run a scenario script headless; exit 0 when every expectation held")
        ->check(CLI::ExistingFile);
    cli.add_option("--screenshot", options.screenshot, "Write the last frame to FILE (PNG); see --frames");
    // For posed pictures (the hiding view, the map): a scenario run in a window, then a shot.
    cli.add_option("--screenshot-script", options.screenshotScript, "")->check(CLI::ExistingFile)->group("");
    cli.add_flag("--fixed-frames", options.fixedFrames,
                 "In a window too, each frame advances the fixed frame time: the same pictures on every machine");
    cli.add_option("--config", options.config, "Read the app config from FILE instead of hushhouse.toml in the data directory");
    std::string autoplay;
    cli.add_option("--autoplay", autoplay, "Let the bot play these levels from the splash screen (\"1-15\", \"3,7\") and print a table");
    bool autoplayStand = false;
    cli.add_flag("--autoplay-stand", autoplayStand, "With --autoplay: walk into the enemy's way instead of playing");
    bool checkData = false;
    cli.add_flag("--check", checkData, "Check every level file and house plan, build each level headless and prove it winnable");
    std::string benchScene;
    bool benchEmpty = false;
    cli.add_option("--bench-scene", benchScene, "Run the benchmark scene FILE (JSON) headless and print its cost a frame")
        ->check(CLI::ExistingFile);
    cli.add_flag("--empty", benchEmpty, "With --bench-scene: the same frames on an empty scene");
    bool bench = false;
    int benchLevel = 1;
    cli.add_flag("--bench", bench,
                 "Let the bot play a level for --frames frames (6000) and print the cost of a frame; in a window "
                 "unless --headless or there is no display");
    cli.add_option("--level", benchLevel, "With --bench: the level to play (1..15)")->check(CLI::Range(1, 15));
    AppConfigOptions configOptions;
    configOptions.addTo(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    if (!benchScene.empty())
        return RunBenchSceneCommand({benchScene, static_cast<int>(options.frames.value_or(0)), benchEmpty}, std::cout,
                                    std::cerr);
    PrepareGameSounds();  // while the engine, the window and the first scenes start
    RegisterGameScenes();
    if (checkData) {
        const auto dir = FindDataDir();
        if (!dir) {
            std::cerr << "hushhouse: no data directory with levels/ was found\n";
            return 1;
        }
        return CheckGameData(*dir, std::cout, std::cerr);
    }
    if (bench) return RunFrameBenchCommand(options, benchLevel);
    if (!options.script.empty() || !autoplay.empty()) options.headless = true;
    if (!options.headless && !HasDisplay()) {
        std::cerr << "hushhouse: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                     "  Play on a desktop session, or run it under a virtual display:\n"
                     "    xvfb-run -a -s '-screen 0 1280x720x24' hushhouse\n"
                     "  or without any window:\n"
                     "    hushhouse --headless --frames 600\n";
        return 2;
    }

    const auto dataDir = ResolveDataDir(options.dataDir);
    OpenLogFile(dataDir);

    AppConfig config;
    if (!options.config.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(options.config, ec)) {
            std::cerr << "hushhouse: no config file " << options.config.string() << '\n';
            return 2;
        }
        LoadAppConfig(options.config, config);
    } else {
        const auto file = dataDir / "hushhouse.toml";
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) LoadAppConfig(file, config);
        else WriteDefaultAppConfigIfMissing(file);
    }
    configOptions.applyTo(config);

    EngineOptions engineOptions;
    engineOptions.headless = options.headless;
    engineOptions.seed = options.seed;
    engineOptions.dataDir = dataDir;
    engineOptions.config = config;
    Engine engine(engineOptions);
    // Opened before the first scene, so the store saves before every load and at exit.
    engine.service<SettingsStore>();

    if (!options.screenshotScript.empty() && !options.headless) {
        if (!OpenWindow(engine)) return 2;
        int code = RunScenarioFile(engine, options.screenshotScript.string(), std::cout);
        if (!options.screenshot.empty()) {
            engine.service<Renderer>().captureNextFrame(options.screenshot);
            engine.runFrame();
            engine.runFrame();
        }
        engine.shutdown();
        return code;
    }
    if (!options.script.empty()) {
        const int code = RunScenarioFile(engine, options.script.string(), std::cout);
        engine.shutdown();
        return code;
    }

    if (!autoplay.empty()) {
        const int code = RunAutoplayCommand(engine, autoplay, autoplayStand, std::cout, std::cerr);
        engine.shutdown();
        return code;
    }

    const std::string first = options.scene.empty() ? Engine::buildList().front() : options.scene;
    if (first == kTestRoomScene) engine.setSceneBuilder(first, BuildTestRoom);
    else if (Engine::buildIndexOf(first) < 0) {
        std::cerr << "hushhouse: no scene named \"" << first << "\"; the scenes are:";
        for (auto& n : Engine::buildList()) std::cerr << ' ' << n;
        std::cerr << '\n';
        return 2;
    }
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

}  // namespace hh
