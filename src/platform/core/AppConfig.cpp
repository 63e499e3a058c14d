/*
 * Turns one table of keys into a config file reader, a default file writer and a set of
 * command-line options. Each row carries a pointer to the AppConfig member it fills, and
 * std::visit on that pointer picks the text, whole-number or true/false handling. File values go
 * through Check, which shares WebAddressProblem with the command-line validators. For the command
 * line to win, applyTo() has to run after LoadAppConfig on the same config.
 */
#include "platform/core/AppConfig.h"

#include <fmt/format.h>
#include <toml++/toml.h>
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/core/Log.h"

namespace hh {

const std::vector<AppConfigKey>& AppConfigKeys() {
    // Built once and then constant, so views and references into it stay valid while the program
    // runs. Keys of one section must stand together: DefaultAppConfigText starts a new [section]
    // whenever the section changes, and TOML refuses a table defined twice. A whole-number key
    // needs its own bounds, as the default 0 to 0 would admit only 0.
    static const std::vector<AppConfigKey> keys{
        {"store.game_page", "The game's own page in the app store (the rate button).", &AppConfig::gamePage, 0, 0,
         true},
        {"store.developer_page", "The maker's developer page in the app store (more games).", &AppConfig::developerPage,
         0, 0, true},
        {"ads.game_id", "The advertising service's identifier of the game.", &AppConfig::adsGameId},
        {"ads.remote_switch_page",
         "Plain-text page fetched at start and at each level: the body \"off\" turns simple advertisements off; \"\" "
         "checks none.",
         &AppConfig::remoteSwitchPage, 0, 0, true, true},
        {"window.width", "Window width in pixels.", &AppConfig::windowWidth, 320, 16384},
        {"window.height", "Window height in pixels.", &AppConfig::windowHeight, 240, 16384},
        {"window.fullscreen", "Full screen instead of a window.", &AppConfig::fullscreen},
        {"window.vsync", "Wait for the display's refresh between frames.", &AppConfig::vsync},
        {"window.frame_cap", "Most frames a second; 0 for no cap.", &AppConfig::frameCap, 0, 1000},
    };
    return keys;
}

std::string AppConfigOptionName(std::string_view key) {
    std::string name = "--";
    // Both '.' and '_' become '-', so ads.remote_switch_page gives --ads-remote-switch-page; two
    // keys that differ only in those characters would claim the same option.
    for (char c : key) name.push_back(c == '.' || c == '_' ? '-' : c);
    return name;
}

std::string WebAddressProblem(std::string_view url) {
    const auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::size_t colon = url.find("://");
    const std::string scheme = colon == std::string_view::npos ? "" : lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") {
        if (colon == std::string_view::npos) return "it is not an address (no http:// or https:// at its start)";
        return "its scheme is \"" + EscapeForLog(url.substr(0, colon), 40) + "\"; only http and https are opened";
    }
    if (url.size() == colon + 3) return "no host follows \"" + scheme + "://\"";
    if (url.size() > kConfigValueLimit) return fmt::format("it is longer than {} bytes", kConfigValueLimit);
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c == ' ') return fmt::format("it has a blank at character {} (write %20 in an address)", i + 1);
        if (c < 0x20 || c == 0x7f) return fmt::format("it has a control character at character {}", i + 1);
    }
    return {};
}

namespace {

// Writes a TOML basic string. Just the quote and the backslash are escaped, so a built-in default
// must hold no line breaks or other control characters.
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// Checks one value against its key; "" when it is good.
std::string Check(const AppConfigKey& key, const toml::node& node, AppConfig& out) {
    // The lambda is compiled once for each member type, and T selects the branch. `out` is written
    // only after the tests of that branch have passed.
    return std::visit(
        [&](auto member) -> std::string {
            using T = std::remove_reference_t<decltype(out.*member)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // value_exact does not convert, so game_id = 3456789 without quotes is refused
                // rather than turned into text.
                auto v = node.value_exact<std::string>();
                if (!v) return "expected a quoted text";
                if (v->size() > kConfigValueLimit)
                    return fmt::format("a text of {} bytes is longer than the {} allowed", v->size(),
                                       kConfigValueLimit);
                if (key.link && !(key.emptyAllowed && v->empty()))
                    if (auto problem = WebAddressProblem(*v); !problem.empty())
                        return "expected an http:// or https:// address, got \"" + EscapeForLog(*v, 120) +
                               "\": " + problem;
                out.*member = *v;
            } else if constexpr (std::is_same_v<T, bool>) {
                auto v = node.value_exact<bool>();
                if (!v) return "expected true or false";
                out.*member = *v;
            } else {
                auto v = node.value_exact<std::int64_t>();
                if (!v) return "expected a whole number";
                // Compared as 64-bit before the cast below: 4294968576 is reported as out of
                // range, whereas narrowing first would make it 1280, a valid window width.
                if (*v < key.min || *v > key.max) return fmt::format("{} is outside {} to {}", *v, key.min, key.max);
                out.*member = static_cast<int>(*v);
            }
            return {};
        },
        key.member);
}

}  // namespace

namespace {

// Problems of one file: all returned, the first kConfigProblemLimit logged.
class ConfigReport {
public:
    explicit ConfigReport(const std::filesystem::path& file) : file_(file) {}

    void operator()(std::size_t line, const std::string& what) {
        issues_.push_back(fmt::format("{}:{}: {}", file_.string(), line, what));
        // The new problem is already in the list here, so number 20 is still logged and number 21
        // is only kept.
        if (issues_.size() <= kConfigProblemLimit) LogWarning("CONFIG: {}", EscapeForLog(issues_.back(), 600));
    }
    // Ends the report: the count of the problems not logged, then all of them.
    std::vector<std::string> take() {
        if (issues_.size() > kConfigProblemLimit)
            LogWarning("CONFIG: {}: {} more problems not shown", EscapeForLog(file_.string()),
                       issues_.size() - kConfigProblemLimit);
        // Moves the list out, so take() must be the last call on a report.
        return std::move(issues_);
    }

private:
    std::filesystem::path file_;
    std::vector<std::string> issues_;
};

// Every key of the file the game does not know, and every section given as a value.
void ReportUnknown(const toml::table& root, const std::set<std::string, std::less<>>& known, ConfigReport& report) {
    for (const auto& [section, value] : root) {
        const std::string name(section.str());
        // `known` holds section names as well as full dotted names, so one set serves both levels.
        // The keys inside an unknown section are not reported one by one.
        if (!known.count(name)) {
            report(section.source().begin.line, "unknown section or key \"" + EscapeForLog(name, 80) + "\"");
            continue;
        }
        const auto* table = value.as_table();
        // For "store = 5" the lookup of store.game_page in LoadAppConfig finds nothing and passes
        // in silence; this is where the mistake is told.
        if (!table) {
            report(section.source().begin.line,
                   fmt::format("\"{0}\" is a section: expected a table ([{0}]), not a single value", name));
            continue;
        }
        for (const auto& [key, unused] : *table)
            if (!known.count(name + "." + std::string(key.str())))
                report(key.source().begin.line,
                       "unknown key \"" + name + "." + EscapeForLog(std::string(key.str()), 80) + "\"");
    }
}

}  // namespace

std::vector<std::string> LoadAppConfig(const std::filesystem::path& file, AppConfig& config) {
    ConfigReport report(file);
    std::error_code ec;
    // A failed size query, as for a missing file, does not end the load here; parse_file then
    // meets the same file and its error is reported below.
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > kConfigFileLimit) {
        report(0, fmt::format("the file is {} bytes, more than a config needs ({}); using the built-in defaults", size,
                              kConfigFileLimit));
        return report.take();
    }
    toml::table root;
    try {
        root = toml::parse_file(file.string());
    } catch (const toml::parse_error& e) {
        report(e.source().begin.line, std::string(e.description()) + "; using the built-in defaults");
        return report.take();
    }

    std::set<std::string, std::less<>> known;
    for (const auto& key : AppConfigKeys()) {
        known.emplace(key.name);
        known.emplace(key.name.substr(0, key.name.find('.')));
        const toml::node* node = root.at_path(key.name).node();
        if (!node) continue;
        // Check works on a copy, so a refused value cannot touch config. Later keys are still
        // read: window.width = 100 is reported as outside 320 to 16384 while window.height loads.
        AppConfig candidate = config;
        if (auto what = Check(key, *node, candidate); !what.empty())
            report(node->source().begin.line, fmt::format("{}: {}; using {}", key.name, what, "the default"));
        else config = candidate;
    }
    // Has to follow the loop, which fills `known`; with half the set, valid keys would be called
    // unknown.
    ReportUnknown(root, known, report);
    return report.take();
}

std::string DefaultAppConfigText() {
    const AppConfig defaults;
    std::string text =
        "# Hush House app config. Every value is also a command-line option\n"
        "# (store.game_page is --store-game-page, and so on), which wins over this file.\n"
        "# Delete this file to get the built-in defaults back.\n";
    std::string section;
    for (const auto& key : AppConfigKeys()) {
        const std::string_view keySection = key.name.substr(0, key.name.find('.'));
        if (keySection != section) {
            section = keySection;
            text += "\n[" + section + "]\n";
        }
        text += "# " + std::string(key.description) + "\n";
        text += std::string(key.name.substr(key.name.find('.') + 1)) + " = ";
        std::visit(
            [&](auto member) {
                const auto& v = defaults.*member;
                using T = std::decay_t<decltype(v)>;
                // bool needs its own branch: std::to_string would print 1 or 0, which Check
                // refuses when the file is read back.
                if constexpr (std::is_same_v<T, std::string>) text += Quoted(v);
                else if constexpr (std::is_same_v<T, bool>) text += v ? "true" : "false";
                else text += std::to_string(v);
            },
            key.member);
        text += "\n";
    }
    return text;
}

bool WriteDefaultAppConfigIfMissing(const std::filesystem::path& file) {
    // O_EXCL makes the test for the file and its creation one step, so a file the player has
    // edited is not overwritten. Mode 0600 lets only the owner read and write it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return true;
        LogWarning("CONFIG: cannot write {}: {}", file.string(), std::strerror(errno));
        return false;
    }
    const std::string text = DefaultAppConfigText();
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok) LogWarning("CONFIG: cannot write {}", file.string());
    return ok;
}

void AppConfigOptions::addTo(CLI::App& cli) {
    for (const auto& key : AppConfigKeys()) {
        std::visit(
            [&](auto member) {
                // CLI11 writes the parsed value through this reference, and the appliers below
                // keep `this`; the object must therefore stay at one address from addTo() until
                // applyTo() has run.
                auto& value = given_.*member;
                using T = std::decay_t<decltype(value)>;
                CLI::Option* option =
                    cli.add_option(AppConfigOptionName(key.name), value,
                                   std::string(key.description) + " (config " + std::string(key.name) + ")");
                if constexpr (std::is_same_v<T, int>) option->check(CLI::Range(key.min, key.max));
                if constexpr (std::is_same_v<T, std::string>)
                    if (key.link)
                        option->check(CLI::Validator(
                            [allowEmpty = key.emptyAllowed](std::string& s) {
                                // CLI11 takes an empty string from a validator as "no problem",
                                // the same convention as WebAddressProblem.
                                if (allowEmpty && s.empty()) return std::string{};
                                const std::string problem = WebAddressProblem(s);
                                return problem.empty() ? problem
                                                       : "expected an http:// or https:// address: " + problem;
                            },
                            "URL"));
                if constexpr (std::is_same_v<T, bool>) option->type_name("true|false");
                options_.emplace_back(key.name, option);
                appliers_.push_back([option, member, this](AppConfig& config) {
                    // given_ starts with the built-in defaults, so only options really given are
                    // copied. If the file sets width 1920 and the command line says nothing,
                    // copying regardless would put 1280 back.
                    if (option->count() > 0) config.*member = given_.*member;
                });
            },
            key.member);
    }
}

void AppConfigOptions::applyTo(AppConfig& config) const {
    for (const auto& apply : appliers_) apply(config);
}

bool AppConfigOptions::given(std::string_view key) const {
    for (const auto& [name, option] : options_)
        if (name == key) return option->count() > 0;
    return false;
}

}  // namespace hh
