// The play-through bot on the real game executable: level groups won from a store that opens
// them, the record of each win, a new process's menu, the same table for the same seed, and a
// caught run. Each group is its own test so that CTest spreads them over the cores.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bot/Autoplay.h"
#include "support/EngineFixture.h"
#include "support/GameProcess.h"

namespace hh::test {
namespace fs = std::filesystem;

namespace {

// Runs a scenario script against the store in `dir`; its exit status.
int RunScript(const fs::path& dir, const std::string& name, const std::string& text) {
    const fs::path file = dir / (name + ".hhs");
    std::ofstream(file) << text;
    return RunGame("--headless --script '" + file.string() + "' --seed 1 --data-dir '" + dir.string() + "'").first;
}

struct Row {
    int level = 0;
    std::string result;
    double seconds = 0.0;
};

std::vector<Row> ParseTable(const std::string& out) {
    std::vector<Row> rows;
    static const std::regex line(R"(^\s*(\d+)\s+(won|caught|timed out|not played)\s+([0-9.]+)\s)");
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line)) rows.push_back({std::stoi(m[1]), m[2], std::stod(m[3])});
    }
    return rows;
}

std::string MenuOpensUpTo(int open) {
    std::string s = "scene MainMenu\nframes 2\n";
    for (int i = 0; i < 15; ++i)
        s += "expect interactable type:MainMenuScript:MainMenuScript.levelButtons[" + std::to_string(i) +
             "] == " + (i < open ? "true" : "false") + "\n";
    return s;
}

// Game seconds a won level may take, retries included.
constexpr double kLevelTimeBound = 180.0;
// The same over a whole fresh run, where a day may take a few careful attempts.
constexpr double kFreshRunBound = 600.0;

struct Group {
    const char* levels;
    int completedBefore;
    int completedAfter;
};

}  // namespace

TEST(AutoplayLevelList, ListsAndRangesReadInOrderAndFaultsAreNamed) {
    struct Case {
        const char* text;
        std::vector<int> levels;
    };
    for (const Case& c : {Case{"1-15", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}, Case{"3,7", {3, 7}},
                          Case{"1-3,9", {1, 2, 3, 9}}, Case{"15", {15}}}) {
        std::string why;
        auto got = ParseLevelList(c.text, why);
        ASSERT_TRUE(got) << c.text << ": " << why;
        EXPECT_EQ(*got, c.levels) << c.text;
    }
    for (const char* bad : {"", "0", "16", "3-1", "a", "1,", "1-", "-2", "1-16"}) {
        std::string why;
        EXPECT_FALSE(ParseLevelList(bad, why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

class AutoplayGroup : public ::testing::TestWithParam<Group> {};

TEST_P(AutoplayGroup, TheBotWinsEachLevelFromTheMenuAndEveryWinIsRecorded) {
    const Group g = GetParam();
    TempDir dir;
    ASSERT_EQ(
        RunScript(dir.path(), "open",
                  "scene MainMenu\nset CompletedLevels int " + std::to_string(g.completedBefore) + "\nframes 2\n"),
        0);
    const auto [code, out] = RunGame(std::string("--headless --autoplay ") + g.levels + " --seed 1 --data-dir '" +
                                     dir.path().string() + "'");
    const auto rows = ParseTable(out);
    ASSERT_FALSE(rows.empty()) << out;
    for (const Row& r : rows) {
        EXPECT_EQ(r.result, "won") << "level " << r.level << "\n" << out;
        EXPECT_GT(r.seconds, 5.0) << "level " << r.level;
        EXPECT_LT(r.seconds, kLevelTimeBound) << "level " << r.level;
    }
    EXPECT_EQ(code, 0) << out;
    // A new process: the store holds the last win and the menu opens the day after it.
    EXPECT_EQ(RunScript(dir.path(), "record",
                        "scene MainMenu\nexpect setting CompletedLevels == " + std::to_string(g.completedAfter) + "\n"),
              0);
    EXPECT_EQ(RunScript(dir.path(), "menu", MenuOpensUpTo(std::min(15, g.completedAfter + 1))), 0);
}

// A group from a store that already opens the days before it: the record is raised from there.
INSTANTIATE_TEST_SUITE_P(Levels, AutoplayGroup, ::testing::Values(Group{"10", 9, 10}), [](const auto& info) {
    std::string n = info.param.levels;
    for (char& ch : n)
        if (ch == '-') ch = '_';
    return "Levels_" + n;
});

// A fresh install, as a player meets it: the splash, the menu with only day 1 open, and every day
// won in turn, each one opening the next (so each win raised the record), retries included
// within the bound; a new process then opens its menu with every day open.
TEST(Autoplay, AFreshInstallIsWonThroughAllFifteenDaysInOneRun) {
    TempDir dir;
    const auto [code, out] = RunGame("--headless --autoplay 1-15 --seed 5 --data-dir '" + dir.path().string() + "'");
    const auto rows = ParseTable(out);
    ASSERT_EQ(rows.size(), 15u) << out;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].level, static_cast<int>(i) + 1) << out;
        EXPECT_EQ(rows[i].result, "won") << "level " << rows[i].level << "\n" << out;
        EXPECT_LT(rows[i].seconds, kFreshRunBound) << "level " << rows[i].level << "\n" << out;
    }
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(RunScript(dir.path(), "record", "scene MainMenu\nexpect setting CompletedLevels == 15\n"), 0);
    EXPECT_EQ(RunScript(dir.path(), "menu", MenuOpensUpTo(15)), 0);
}

TEST(Autoplay, TheSameSeedGivesTheSameTable) {
    TempDir a, b;
    const auto first = RunGame("--headless --autoplay 1 --seed 1 --data-dir '" + a.path().string() + "'");
    const auto second = RunGame("--headless --autoplay 1 --seed 1 --data-dir '" + b.path().string() + "'");
    // Won or not, the two tables match row for row.
    const auto a1 = ParseTable(first.second), b1 = ParseTable(second.second);
    ASSERT_EQ(a1.size(), 1u) << first.second;
    ASSERT_EQ(b1.size(), 1u) << second.second;
    EXPECT_EQ(a1[0].result, b1[0].result);
    EXPECT_EQ(a1[0].seconds, b1[0].seconds);
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

TEST(Autoplay, StandingInTheEnemysWayEndsTheDayCaught) {
    TempDir dir;
    const auto [code, out] =
        RunGame("--headless --autoplay 1 --autoplay-stand --seed 1 --data-dir '" + dir.path().string() + "'");
    const auto rows = ParseTable(out);
    ASSERT_EQ(rows.size(), 1u) << out;
    EXPECT_EQ(rows[0].result, "caught");
    EXPECT_EQ(code, 0) << out;
    // A lost day records nothing.
    EXPECT_EQ(RunScript(dir.path(), "record", "scene MainMenu\nexpect setting CompletedLevels == 0\n"), 0);
}

TEST(Autoplay, ANonsenseLevelListIsRefusedWithAnError) {
    TempDir dir;
    const auto [code, out] = RunGame("--headless --autoplay 0-99 --data-dir '" + dir.path().string() + "'");
    EXPECT_EQ(code, 2);
}

}  // namespace hh::test
