#include "platform/App.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "platform/Engine.h"
#include "platform/Log.h"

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
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

int RunHeadless(Engine& engine, const AppOptions& options) {
    const long frames = options.frames.value_or(600);
    for (long i = 0; i < frames && !engine.quitRequested(); ++i) engine.runFrame();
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
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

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
    if (Engine::buildIndexOf(first) < 0) {
        std::cerr << "hushhouse: no scene named \"" << first << "\"; the scenes are:";
        for (auto& n : Engine::buildList()) std::cerr << ' ' << n;
        std::cerr << '\n';
        return 2;
    }
    engine.loadSceneNow(first);

    int code = 0;
    if (options.headless) {
        code = RunHeadless(engine, options);
    } else {
        std::cerr << "hushhouse: the windowed game is not built yet; use --headless\n";
        code = 2;
    }
    engine.shutdown();
    return code;
}

}  // namespace hh
