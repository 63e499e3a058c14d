/*
 * Turns a command line into a run of the game and an exit code. Options are parsed and the display
 * is checked first, then the data directory and log are prepared, and only then is the engine
 * built and its first scene loaded. One of two loops drives the frames: headless at the engine's
 * fixed frame time, windowed with the time the window measured. The code is 0 after a normal run,
 * 2 when the display, scene, window or renderer is not available, and the parser's own code when
 * parsing stops the run.
 */
#include "platform/App.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/TestRoom.h"
#include "platform/Window.h"

namespace hh {

// Takes the requested path, else XDG_DATA_HOME, else HOME, else the working directory. A variable
// set to an empty string counts as unset. With XDG_DATA_HOME=/d the result is /d/hushhouse; a
// requested path is used as given, with no subdirectory added.
std::filesystem::path ResolveDataDir(const std::filesystem::path& requested) {
    namespace fs = std::filesystem;
    fs::path dir = requested;
    if (dir.empty()) {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dir = fs::path(xdg) / "hushhouse";
        else if (const char* home = std::getenv("HOME"); home && *home)
            dir = fs::path(home) / ".local" / "share" / "hushhouse";
        else dir = fs::current_path() / "hushhouse-data";
    }
    // The error_code overloads report failure without throwing, so the path is returned even when
    // the directory could not be made.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) LogWarning("APP: cannot create the data directory {}: {}", dir.string(), ec.message());
    // Replaces the mode rather than adding to it, which removes group and other access, also on a
    // directory that already existed.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return dir;
}

namespace {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// Passes no delta to runFrame(), so the engine advances by its fixed frame time and the pace of
// the machine does not matter. A quit request ends the run before the count is reached.
int RunHeadless(Engine& engine, const AppOptions& options) {
    const long frames = options.frames.value_or(600);
    for (long i = 0; i < frames && !engine.quitRequested(); ++i) engine.runFrame();
    return 0;
}

// The renderer's own check scene, reachable as `--scene TestRoom` but not in the build list.
constexpr const char* kTestRoomScene = "TestRoom";

int RunWindowed(Engine& engine, const AppOptions& options) {
    WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.vsync = options.vsync;
    windowOptions.frameRateCap = options.frameRateCap;
    // Ownership moves to the engine; the reference stays usable here because the engine outlives
    // this function.
    Window& window = engine.installService(std::make_unique<Window>(engine, windowOptions));
    if (!window.isOpen()) {
        std::cerr << "hushhouse: " << window.error() << '\n';
        return 2;
    }
    // Looked up only after the window is installed and known to be open.
    Renderer& renderer = engine.service<Renderer>();
    if (!renderer.ready()) {
        std::cerr << "hushhouse: the renderer could not start (see the log)\n";
        return 2;
    }
    // A screenshot without a frame count is taken after one second's worth of frames; with
    // neither, the game runs until it is closed (-1).
    const long frames = options.frames.value_or(options.screenshot.empty() ? -1 : 60);
    for (long i = 0; !engine.quitRequested() && (frames < 0 || i < frames); ++i) {
        // The capture must be requested before the frame it records: with 60 frames that is at i =
        // 59. A quit before then leaves no screenshot.
        if (i == frames - 1 && !options.screenshot.empty()) renderer.captureNextFrame(options.screenshot);
        engine.runFrame(window.takeRealDelta());
    }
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
    cli.add_flag("--fullscreen", options.fullscreen, "Start in fullscreen (F11 switches)");
    cli.add_option("--width", options.width, "Window width")->check(CLI::Range(64, 16384));
    cli.add_option("--height", options.height, "Window height")->check(CLI::Range(64, 16384));
    // The leading "!" makes this a negated flag in CLI11: giving --no-vsync stores false in vsync.
    cli.add_flag("!--no-vsync", options.vsync, "Do not wait for the display's refresh");
    cli.add_option("--fps-cap", options.frameRateCap, "Draw at most N frames a second (0: no cap)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot", options.screenshot, "Write the last frame to FILE (PNG); see --frames");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also raises --help and --version as ParseError; exit() prints their text and
        // returns 0 for them, and an error code for real mistakes.
        return cli.exit(e);
    }

    // Checked before the data directory is resolved, so a start without a display creates nothing
    // on disk.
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

    EngineOptions engineOptions;
    engineOptions.headless = options.headless;
    engineOptions.seed = options.seed;
    engineOptions.dataDir = dataDir;
    Engine engine(engineOptions);

    const std::string first = options.scene.empty() ? Engine::buildList().front() : options.scene;
    // The test room is outside the build list, so it gets a builder on this engine alone and skips
    // the index check that other names must pass.
    if (first == kTestRoomScene) engine.setSceneBuilder(first, BuildTestRoom);
    else if (Engine::buildIndexOf(first) < 0) {
        std::cerr << "hushhouse: no scene named \"" << first << "\"; the scenes are:";
        for (auto& n : Engine::buildList()) std::cerr << ' ' << n;
        std::cerr << '\n';
        return 2;
    }
    // Builds the scene at once instead of at the end of a frame, so the first frame already runs
    // it.
    engine.loadSceneNow(first);

    int code = 0;
    if (options.headless) {
        if (!options.screenshot.empty()) LogWarning("APP: --screenshot needs a window; none is taken with --headless");
        code = RunHeadless(engine, options);
    } else {
        code = RunWindowed(engine, options);
    }
    // Also reached when RunWindowed() returned 2. The engine's destructor calls shutdown() again,
    // which then does nothing.
    engine.shutdown();
    return code;
}

}  // namespace hh
