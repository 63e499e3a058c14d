#pragma once
// The application: command line, data directory, headless or windowed loop, the scene road.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace hh {

struct AppOptions {
    bool headless = false;
    std::optional<long> frames;  // stop after this many frames
    std::uint64_t seed = 1;
    std::string scene;                       // first scene; the splash when empty
    std::filesystem::path dataDir;           // settings store and log; the user's data directory when empty
    std::filesystem::path script;            // a scenario script to run headless
    std::filesystem::path config;            // app config file; hushhouse.toml in the data directory when empty
    std::filesystem::path screenshot;        // PNG of the last frame of a windowed run
    std::filesystem::path screenshotScript;  // a script run in a window, --screenshot taken at its end
    bool fixedFrames = false;                // a window's frames advance the fixed frame time, as headless ones do
};

// Where the player's files live: --data-dir, else $XDG_DATA_HOME/hushhouse, else
// ~/.local/share/hushhouse. Made if missing (0700); one that exists keeps its mode (a warning
// when others may read it). Empty, with `error` set, when the path is not a directory.
std::filesystem::path ResolveDataDir(const std::filesystem::path& requested, std::string& error);

// The executable's whole life; returns the process exit code.
int RunApp(int argc, char** argv);

}  // namespace hh
