#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/App.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game executable through the shell (the test's, not the game's) and returns its exit
// status and everything it printed.
std::pair<int, std::string> RunGame(const std::string& args) {
    const std::string command = std::string(HH_HUSHHOUSE_EXE) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace

class AppRunTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(AppRunTest, AHeadlessRunKeepsItsStoreAndADocumentedConfigInTheDataDirectory) {
    auto [code, out] = RunGame("--headless --frames 3 --data-dir " + dir.path().string());
    EXPECT_EQ(code, 0) << out;
    struct stat st{};
    ASSERT_EQ(::stat((dir.path() / "settings.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(ReadFile(dir.path() / "hushhouse.toml").find("remote_switch_page = "), std::string::npos);
}

TEST_F(AppRunTest, ABadConfigFileIsReportedAndTheGameRunsOnTheDefaults) {
    std::ofstream(dir.path() / "mine.toml") << "[window]\nwidth = -1\n";
    auto [code, out] = RunGame("--headless --frames 2 --data-dir " + dir.path().string() + " --config " +
                               (dir.path() / "mine.toml").string());
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("mine.toml:2: window.width"), std::string::npos) << out;
}

TEST_F(AppRunTest, AMissingConfigFileNamedOnTheCommandLineStopsTheGame) {
    auto [code, out] = RunGame("--headless --frames 2 --data-dir " + dir.path().string() + " --config " +
                               (dir.path() / "absent.toml").string());
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("absent.toml"), std::string::npos) << out;
}

}  // namespace hh::test
