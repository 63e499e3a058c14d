/*
 * Tests how settings come together from built-in defaults, a TOML file and the command line.
 * LoadAppConfig lays a file's values over an AppConfig and returns a list of problems, leaving a
 * key with a bad value as it was. AppConfigOptions then puts command-line values on top, and there
 * a bad value stops the parse with an exception. Other tests cover the written default file, the
 * limits on log output and file size, and the shared check for web addresses.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <fstream>

#include "platform/core/Log.h"

#include "platform/core/AppConfig.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace fs = std::filesystem;

// Gives each test its own temporary folder, with a helper that writes a config file into it.
class AppConfigTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path write(const std::string& text, const std::string& name = "hushhouse.toml") {
        const fs::path file = dir.path() / name;
        // A temporary stream, closed by the end of the statement, so the file is complete when the
        // path is returned. Writing the same name again replaces the old text, which the table
        // tests rely on.
        std::ofstream(file) << text;
        return file;
    }
};

// Compares field by field. A field added to AppConfig has to be added here too, or the checks
// against the defaults will not notice it.
bool operator==(const AppConfig& a, const AppConfig& b) {
    return a.gamePage == b.gamePage && a.developerPage == b.developerPage && a.adsGameId == b.adsGameId &&
           a.remoteSwitchPage == b.remoteSwitchPage && a.windowWidth == b.windowWidth &&
           a.windowHeight == b.windowHeight && a.fullscreen == b.fullscreen && a.vsync == b.vsync &&
           a.frameCap == b.frameCap;
}

TEST_F(AppConfigTest, TheBuiltInDefaultsAreTheGamesAddressesAndA720pWindow) {
    // Pins the defaults by value; the other tests compare with AppConfig{} and would follow a
    // changed default without complaint.
    const AppConfig c;
    EXPECT_EQ(c.gamePage, "https://play.google.com/store/apps/details?id=com.hushhouse.game");
    EXPECT_EQ(c.developerPage, "https://play.google.com/store/apps/dev?id=hushhouse");
    EXPECT_EQ(c.adsGameId, "3456789");
    EXPECT_EQ(c.remoteSwitchPage, "https://hushhouse.example/ads-switch.txt");
    EXPECT_EQ(c.windowWidth, 1280);
    EXPECT_EQ(c.windowHeight, 720);
    EXPECT_FALSE(c.fullscreen);
    EXPECT_TRUE(c.vsync);
    EXPECT_EQ(c.frameCap, 0);
}

TEST_F(AppConfigTest, TheWrittenDefaultFileDocumentsEveryKeyAndReadsBackAsTheDefaults) {
    const fs::path file = dir.path() / "hushhouse.toml";
    ASSERT_TRUE(WriteDefaultAppConfigIfMissing(file));
    const std::string text = DefaultAppConfigText();
    for (const auto& key : AppConfigKeys()) {
        // The part after the dot, "width" for "window.width". With no dot, find gives npos, adding
        // one wraps to 0 and the whole name is kept.
        const std::string leaf(key.name.substr(key.name.find('.') + 1));
        EXPECT_NE(text.find("# " + std::string(key.description)), std::string::npos) << key.name;
        // The leading newline ties the match to the start of a line, so a key that is commented
        // out or part of a longer name does not count.
        EXPECT_NE(text.find("\n" + leaf + " = "), std::string::npos) << key.name;
    }
    AppConfig loaded;
    loaded.windowWidth = 999;  // every key is in the file, so this is overwritten
    EXPECT_TRUE(LoadAppConfig(file, loaded).empty());
    EXPECT_TRUE(loaded == AppConfig{});
}

TEST_F(AppConfigTest, WritingTheDefaultsNeverReplacesThePlayersFile) {
    const fs::path file = write("[window]\nwidth = 800\n");
    // A file already in place counts as success; the 800 read back shows it was left alone.
    EXPECT_TRUE(WriteDefaultAppConfigIfMissing(file));
    AppConfig c;
    LoadAppConfig(file, c);
    EXPECT_EQ(c.windowWidth, 800);
}

TEST_F(AppConfigTest, EveryKeyIsReadFromTheFile) {
    // Each value differs from its default, so a key that was skipped would show up below.
    const fs::path file = write(R"(
[store]
game_page = "https://example.test/game"
developer_page = "http://example.test/dev"
[ads]
game_id = "42"
remote_switch_page = "http://127.0.0.1:8080/switch.txt"
[window]
width = 1920
height = 1080
fullscreen = true
vsync = false
frame_cap = 144
)");
    AppConfig c;
    EXPECT_TRUE(LoadAppConfig(file, c).empty());
    EXPECT_EQ(c.gamePage, "https://example.test/game");
    EXPECT_EQ(c.developerPage, "http://example.test/dev");
    EXPECT_EQ(c.adsGameId, "42");
    EXPECT_EQ(c.remoteSwitchPage, "http://127.0.0.1:8080/switch.txt");
    EXPECT_EQ(c.windowWidth, 1920);
    EXPECT_EQ(c.windowHeight, 1080);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_FALSE(c.vsync);
    EXPECT_EQ(c.frameCap, 144);
}

TEST_F(AppConfigTest, AWrongValueIsReportedWithFileAndLineAndItsKeyKeepsTheDefault) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"[window]\n\nwidth = \"wide\"\nheight = 600\n", 3, "window.width: expected a whole number"},
        {"[window]\nwidth = 10\nheight = 600\n", 2, "window.width: 10 is outside 320 to 16384"},
        {"[window]\nheight = 600\nfullscreen = 1\n", 3, "window.fullscreen: expected true or false"},
        {"[store]\ngame_page = \"javascript:alert(1)\"\n[window]\nheight = 600\n", 2,
         "store.game_page: expected an http"},
        {"[window]\nheight = 600\nwidht = 800\n", 3, "unknown key \"window.widht\""},
        {"[window]\nheight = 600\n[sound]\nvolume = 1\n", 3, "unknown section or key \"sound\""},
        {"[store]\ngame_page = \"https://example.test/a b\"\n[window]\nheight = 600\n", 2,
         "it has a blank at character 23"},
        {"[store]\ngame_page = \"gopher://example.test/\"\n[window]\nheight = 600\n", 2,
         "its scheme is \"gopher\"; only http and https are opened"},
        {"[ads]\ngame_id = \""
         "0123456789"
         "\"\n[window]\nheight = 600\n[ads.more]\n",
         5, "unknown key \"ads.more\""},
    };
    for (const auto& c : cases) {
        const fs::path file = write(c.text);
        AppConfig config;
        const auto issues = LoadAppConfig(file, config);
        // Stops on another count, as the first entry is read next.
        ASSERT_EQ(issues.size(), 1u) << c.text;
        EXPECT_NE(issues[0].find(file.string() + ":" + std::to_string(c.line) + ": "), std::string::npos) << issues[0];
        EXPECT_NE(issues[0].find(c.says), std::string::npos) << issues[0];
        EXPECT_EQ(config.windowHeight, 600) << "the good values are kept: " << c.text;
        // Where a case gives a width, it is a bad one or under a misspelt key, so the default must
        // stand.
        EXPECT_EQ(config.windowWidth, 1280);
        EXPECT_FALSE(config.fullscreen);
        EXPECT_EQ(config.gamePage, AppConfig{}.gamePage);
    }
}

TEST_F(AppConfigTest, LoggedValuesCanNeitherForgeALineNorFloodTheLog) {
    // The doubled backslashes reach the file as TOML escapes, and the parser turns them into a
    // real newline and a real escape character. Those are what must not reach the log raw.
    const fs::path file = write(
        "[store]\ngame_page = \"ftp://x\\n[12:00:00.000] [error] forged\\u001b[2J\"\n"
        "[ads]\ngame_id = \"" +
        std::string(100000, 'g') + "\"\n");
    SetLogCapture(true);
    AppConfig config;
    const auto issues = LoadAppConfig(file, config);
    const std::string log = TakeLogCapture();
    SetLogCapture(false);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(config.adsGameId, AppConfig{}.adsGameId) << "a 100 kB identifier is refused";
    EXPECT_NE(log.find("100000 bytes is longer than the 2048 allowed"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n[12:00:00.000]"), std::string::npos) << "a forged line:\n" << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << "a raw escape reached the log";
    // Far below the 100000 bytes of the identifier, so the log cannot be repeating the value in
    // full.
    EXPECT_LT(log.size(), 2000u);
}

TEST_F(AppConfigTest, ThousandsOfUnknownKeysGiveAFewLinesOfLog) {
    std::string text = "[window]\n";
    for (int i = 0; i < 5000; ++i) text += "k" + std::to_string(i) + " = 1\n";
    const fs::path file = write(text);
    SetLogCapture(true);
    AppConfig config;
    EXPECT_EQ(LoadAppConfig(file, config).size(), 5000u) << "every problem is still returned";
    const std::string log = TakeLogCapture();
    SetLogCapture(false);
    // One line for each problem up to the limit, plus a closing line with the rest: 5000 - 4980 =
    // 20 shown, so 21 lines in all.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(kConfigProblemLimit) + 1)
        << log.substr(0, 400);
    EXPECT_NE(log.find("4980 more problems not shown"), std::string::npos);
}

TEST_F(AppConfigTest, AFileTooLargeForAConfigIsNotRead) {
    // The padding sits in a TOML comment, so the text is valid and its size is the one thing
    // wrong. A width of 800 in the result would mean the file had been read.
    const fs::path file = write("[window]\nwidth = 800\n# " + std::string(kConfigFileLimit, '#') + "\n");
    AppConfig config;
    const auto issues = LoadAppConfig(file, config);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_NE(issues[0].find("using the built-in defaults"), std::string::npos);
    EXPECT_TRUE(config == AppConfig{});
}

TEST_F(AppConfigTest, ASectionGivenAsASingleValueIsAWrongType) {
    // Both names are known sections, so the complaint is about their type and not an unknown key.
    // Each is reported at its own line.
    const fs::path file = write("store = 5\nwindow = \"big\"\n");
    AppConfig config;
    const auto issues = LoadAppConfig(file, config);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_NE(issues[0].find(":1: \"store\" is a section: expected a table ([store])"), std::string::npos) << issues[0];
    EXPECT_NE(issues[1].find(":2: \"window\" is a section"), std::string::npos) << issues[1];
    EXPECT_TRUE(config == AppConfig{});
}

TEST(WebAddressTest, OneCheckSaysWhatIsWrongWithAnAddress) {
    struct Case {
        std::string url;
        const char* problem;  // "" when good
    };
    const Case cases[] = {
        {"https://example.test/page", ""},
        {"HTTP://example.test/", ""},
        {"Https://example.test/?q=a%20b", ""},
        {"https://example.test/a b", "it has a blank at character 23"},
        {"https://example.test/\t", "it has a control character at character 22"},
        {"ftp://example.test/", "its scheme is \"ftp\"; only http and https are opened"},
        {"javascript:alert(1)", "it is not an address"},
        {"", "it is not an address"},
        {"http://", "no host follows \"http://\""},
        {"https://example.test/" + std::string(3000, 'a'), "longer than 2048 bytes"},
    };
    for (const Case& c : cases) {
        const std::string problem = WebAddressProblem(c.url);
        // A good address must give exactly no text; for a bad one, part of the message is enough.
        if (*c.problem == '\0') EXPECT_EQ(problem, "") << c.url;
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << c.url << ": " << problem;
        // The yes-or-no check must agree with the one that explains, or an address could be
        // refused without a reason.
        EXPECT_EQ(IsWebAddress(c.url), *c.problem == '\0') << c.url;
    }
}

TEST_F(AppConfigTest, AFileThatDoesNotParseIsReportedAndEveryDefaultIsUsed) {
    const fs::path file = write("[window]\nwidth = 800\nheight = = 600\n");
    AppConfig config;
    const auto issues = LoadAppConfig(file, config);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_NE(issues[0].find(file.string() + ":3: "), std::string::npos) << issues[0];
    EXPECT_TRUE(config == AppConfig{});
}

TEST_F(AppConfigTest, ACommandLineValueWinsOverTheFile) {
    AppConfig config;
    // The order matters: the file first, then addTo before the parse so the options are known, and
    // applyTo last so that given values land on top of the file's.
    LoadAppConfig(write("[window]\nwidth = 800\nheight = 600\n"), config);
    CLI::App cli;
    AppConfigOptions options;
    options.addTo(cli);
    // Option names are the config keys with dots and underscores turned into hyphens:
    // ads.remote_switch_page becomes --ads-remote-switch-page. Booleans take their value as a
    // separate word.
    const char* argv[] = {"hushhouse",           "--window-width", "1024",
                          "--window-fullscreen", "true",           "--ads-remote-switch-page",
                          "http://127.0.0.1:1/s"};
    cli.parse(static_cast<int>(std::size(argv)), const_cast<char**>(argv));
    options.applyTo(config);
    EXPECT_EQ(config.windowWidth, 1024);
    EXPECT_EQ(config.windowHeight, 600) << "not given on the command line: the file's value";
    EXPECT_TRUE(config.fullscreen);
    EXPECT_EQ(config.remoteSwitchPage, "http://127.0.0.1:1/s");
    EXPECT_EQ(config.adsGameId, "3456789");
}

TEST_F(AppConfigTest, ABadCommandLineValueIsRefused) {
    // One case each for range, address and boolean.
    for (std::vector<const char*> argv : {std::vector<const char*>{"hushhouse", "--window-width", "5"},
                                          {"hushhouse", "--store-game-page", "file:///etc/passwd"},
                                          {"hushhouse", "--window-vsync", "maybe"}}) {
        // A fresh parser for each case, so nothing carries over from the one before.
        CLI::App cli;
        AppConfigOptions options;
        options.addTo(cli);
        // The refusal comes from the parse itself, before applyTo could touch a config.
        EXPECT_THROW(cli.parse(static_cast<int>(argv.size()), const_cast<char**>(argv.data())), CLI::ParseError)
            << argv[1] << " " << argv[2];
    }
}

}  // namespace hh::test
