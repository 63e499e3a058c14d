#pragma once
// The app config: store links, the advertising identifiers and the window, from the text file
// hushhouse.toml in the data directory (or --config FILE) over built-in defaults, and every value
// also a command-line option (file < command line).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace hh {

struct AppConfig {
    // Links opened from the menu and the in-game interface (http or https).
    std::string gamePage = "https://play.google.com/store/apps/details?id=com.hushhouse.game";
    std::string developerPage = "https://play.google.com/store/apps/dev?id=hushhouse";
    // The advertising service's identifier of the game.
    std::string adsGameId = "3456789";
    // The remote switch: a plain-text page whose body "off" turns simple advertisements off;
    // empty: no page is checked.
    std::string remoteSwitchPage = "https://hushhouse.example/ads-switch.txt";
    int windowWidth = 1280;  // pixels
    int windowHeight = 720;  // pixels
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 0;  // frames a second; 0: no cap
};

// One key of the file: its dotted name, what it means, and where it goes.
struct AppConfigKey {
    std::string_view name;  // "store.game_page"
    std::string_view description;
    std::variant<std::string AppConfig::*, int AppConfig::*, bool AppConfig::*> member;
    int min = 0, max = 0;       // integers only
    bool link = false;          // strings that must be http or https addresses
    bool emptyAllowed = false;  // links: "" means none
};
const std::vector<AppConfigKey>& AppConfigKeys();

// What is wrong with `url` as a web address the game opens or fetches ("" when nothing): the
// scheme must be http or https (in any case), a host must follow, and no blank or control
// character may appear. The one check of the config, the command line, the fetcher and the
// link opener.
std::string WebAddressProblem(std::string_view url);
inline bool IsWebAddress(std::string_view url) { return WebAddressProblem(url).empty(); }

// Longest text value of the config (bytes), and most problems logged for one file.
constexpr std::size_t kConfigValueLimit = 2048;
constexpr std::size_t kConfigProblemLimit = 20;
// A larger config file is not read at all (bytes).
constexpr std::uintmax_t kConfigFileLimit = 1024 * 1024;

// The command-line option of a key: "store.game_page" -> "--store-game-page".
std::string AppConfigOptionName(std::string_view key);

// Reads `file` over `config`. A syntax error keeps every value of `config`; a wrong value keeps
// that key's. Each problem is returned as "file:line: what is wrong", values shown escaped and
// cut short; the first kConfigProblemLimit are logged, then one line counts the rest.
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
    // Whether the command line gave the key ("ads.remote_switch_page"), after parsing.
    bool given(std::string_view key) const;

private:
    AppConfig given_;
    std::vector<std::function<void(AppConfig&)>> appliers_;
    std::vector<std::pair<std::string_view, const CLI::Option*>> options_;
};

}  // namespace hh
