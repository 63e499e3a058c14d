#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <fstream>

#include "platform/core/AppConfig.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace fs = std::filesystem;

class AppConfigTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path write(const std::string& text, const std::string& name = "hushhouse.toml") {
        const fs::path file = dir.path() / name;
        std::ofstream(file) << text;
        return file;
    }
};

bool operator==(const AppConfig& a, const AppConfig& b) {
    return a.gamePage == b.gamePage && a.developerPage == b.developerPage && a.adsGameId == b.adsGameId &&
           a.remoteSwitchPage == b.remoteSwitchPage && a.windowWidth == b.windowWidth &&
           a.windowHeight == b.windowHeight && a.fullscreen == b.fullscreen && a.vsync == b.vsync &&
           a.frameCap == b.frameCap;
}

TEST_F(AppConfigTest, TheBuiltInDefaultsAreTheGamesAddressesAndA720pWindow) {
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
        const std::string leaf(key.name.substr(key.name.find('.') + 1));
        EXPECT_NE(text.find("# " + std::string(key.description)), std::string::npos) << key.name;
        EXPECT_NE(text.find("\n" + leaf + " = "), std::string::npos) << key.name;
    }
    AppConfig loaded;
    loaded.windowWidth = 999;  // every key is in the file, so this is overwritten
    EXPECT_TRUE(LoadAppConfig(file, loaded).empty());
    EXPECT_TRUE(loaded == AppConfig{});
}

TEST_F(AppConfigTest, WritingTheDefaultsNeverReplacesThePlayersFile) {
    const fs::path file = write("[window]\nwidth = 800\n");
    EXPECT_TRUE(WriteDefaultAppConfigIfMissing(file));
    AppConfig c;
    LoadAppConfig(file, c);
    EXPECT_EQ(c.windowWidth, 800);
}

TEST_F(AppConfigTest, EveryKeyIsReadFromTheFile) {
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
        {"[store]\ngame_page = \"javascript:alert(1)\"\n[window]\nheight = 600\n", 2, "store.game_page: expected an http"},
        {"[window]\nheight = 600\nwidht = 800\n", 3, "unknown key \"window.widht\""},
        {"[window]\nheight = 600\n[sound]\nvolume = 1\n", 3, "unknown section or key \"sound\""},
    };
    for (const auto& c : cases) {
        const fs::path file = write(c.text);
        AppConfig config;
        const auto issues = LoadAppConfig(file, config);
        ASSERT_EQ(issues.size(), 1u) << c.text;
        EXPECT_NE(issues[0].find(file.string() + ":" + std::to_string(c.line) + ": "), std::string::npos) << issues[0];
        EXPECT_NE(issues[0].find(c.says), std::string::npos) << issues[0];
        EXPECT_EQ(config.windowHeight, 600) << "the good values are kept: " << c.text;
        EXPECT_EQ(config.windowWidth, 1280);
        EXPECT_FALSE(config.fullscreen);
        EXPECT_EQ(config.gamePage, AppConfig{}.gamePage);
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
    LoadAppConfig(write("[window]\nwidth = 800\nheight = 600\n"), config);
    CLI::App cli;
    AppConfigOptions options;
    options.addTo(cli);
    const char* argv[] = {"hushhouse", "--window-width", "1024", "--window-fullscreen", "true",
                          "--ads-remote-switch-page", "http://127.0.0.1:1/s"};
    cli.parse(static_cast<int>(std::size(argv)), const_cast<char**>(argv));
    options.applyTo(config);
    EXPECT_EQ(config.windowWidth, 1024);
    EXPECT_EQ(config.windowHeight, 600) << "not given on the command line: the file's value";
    EXPECT_TRUE(config.fullscreen);
    EXPECT_EQ(config.remoteSwitchPage, "http://127.0.0.1:1/s");
    EXPECT_EQ(config.adsGameId, "3456789");
}

TEST_F(AppConfigTest, ABadCommandLineValueIsRefused) {
    for (std::vector<const char*> argv : {std::vector<const char*>{"hushhouse", "--window-width", "5"},
                                          {"hushhouse", "--store-game-page", "file:///etc/passwd"},
                                          {"hushhouse", "--window-vsync", "maybe"}}) {
        CLI::App cli;
        AppConfigOptions options;
        options.addTo(cli);
        EXPECT_THROW(cli.parse(static_cast<int>(argv.size()), const_cast<char**>(argv.data())), CLI::ParseError)
            << argv[1] << " " << argv[2];
    }
}

}  // namespace hh::test
