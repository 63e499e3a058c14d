#pragma once
// The app config: store links, the advertising identifiers and the window, from the text file
// hushhouse.toml in the data directory (or --config FILE) over built-in defaults, and every value
// also a command-line option (file < command line).
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace CLI {
class App;
}

namespace hh {

struct AppConfig {
    // Links opened from the menu and the in-game interface (http or https).
    std::string gamePage = "https://play.google.com/store/apps/details?id=com.hushhouse.game";
    std::string developerPage = "https://play.google.com/store/apps/dev?id=hushhouse";
    // The advertising service's identifier of the game.
    std::string adsGameId = "3456789";
    // The remote switch: a plain-text page whose body "off" turns simple advertisements off.
    std::string remoteSwitchPage = "https://hushhouse.example/ads-switch.txt";
    int windowWidth = 1280;   // pixels
    int windowHeight = 720;   // pixels
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 0;         // frames a second; 0: no cap
};

// One key of the file: its dotted name, what it means, and where it goes.
struct AppConfigKey {
    std::string_view name;  // "store.game_page"
    std::string_view description;
    std::variant<std::string AppConfig::*, int AppConfig::*, bool AppConfig::*> member;
    int min = 0, max = 0;   // integers only
    bool link = false;      // strings that must be http or https addresses
};
const std::vector<AppConfigKey>& AppConfigKeys();

// The command-line option of a key: "store.game_page" -> "--store-game-page".
std::string AppConfigOptionName(std::string_view key);

// Reads `file` over `config`. A syntax error keeps every value of `config`; a wrong value keeps
// that key's. Each problem is logged as "file:line: what is wrong" and returned.
std::vector<std::string> LoadAppConfig(const std::filesystem::path& file, AppConfig& config);

// The documented file with the built-in defaults, as written on the first run.
std::string DefaultAppConfigText();
// Writes DefaultAppConfigText() to `file` unless it exists. False on a write error (logged).
bool WriteDefaultAppConfigIfMissing(const std::filesystem::path& file);

// The keys as command-line options: addTo() before parsing, applyTo() after, which copies the
// values given on the command line over `config`.
class AppConfigOptions {
public:
    void addTo(CLI::App& cli);
    void applyTo(AppConfig& config) const;

private:
    AppConfig given_;
    std::vector<std::function<void(AppConfig&)>> appliers_;
};

}  // namespace hh
