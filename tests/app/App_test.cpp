/*
 * Runs the game executable as a separate process with headless arguments and judges it from
 * outside: by its exit code, its printed output, and the log, config and settings store it leaves
 * in a data directory. Short runs go through RunGame, which blocks until the game has ended. The
 * signal test instead starts the game in the background, waits for a line in its log, sends the
 * signal and then collects the exit code. Tests use temporary directories, so no run sees another
 * test's store.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "app/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/web/SilentResolver.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace fs = std::filesystem;

namespace {

// A file that does not exist or cannot be opened reads as an empty string, so callers can search a
// log before the game has created it.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game executable through the shell (the test's, not the game's) and returns its exit
// status and everything it printed.
std::pair<int, std::string> RunGame(const std::string& args) {
    // The arguments pass through a shell, so a path that may hold spaces has to be quoted by the
    // caller. Standard error is merged into the same pipe, which lets tests find messages on
    // either stream.
    const std::string command = std::string(HH_HUSHHOUSE_EXE) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    // pclose waits for the process to end, so the files it wrote can be read as soon as RunGame
    // returns. A shell ended by a signal gives -1, which matches no exit code.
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
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "settings.db").c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(ReadFile(dir.path() / "hushhouse.toml").find("remote_switch_page = "), std::string::npos);
}

TEST_F(AppRunTest, ADayStartedFromTheCommandLineOnAFreshStorePlaysWithTheFirstRunValues) {
    auto [code, out] = RunGame("--headless --scene 3 --frames 5 --data-dir " + dir.path().string());
    ASSERT_EQ(code, 0) << out;
    // Opening an engine on the same directory reads back what the finished run stored there.
    EngineOptions options;
    options.dataDir = dir.path();
    Engine engine(options);
    const SettingsStore& store = engine.service<SettingsStore>();
    EXPECT_FLOAT_EQ(store.getFloat("Sensitivity"), 4.9f);
    EXPECT_FLOAT_EQ(store.getFloat("Volume"), 1.0f);
    EXPECT_FLOAT_EQ(store.getFloat("MusicVolume"), 1.0f);
}

// At 60 frames a second 20.3 s is 1218 frames, so 1300 leaves at least 82 for the day that
// follows.
TEST_F(AppRunTest, TheLoadingScreenStartedFromTheCommandLineLoadsDayOne) {
    // The loading screen takes at most 20.3 s: 1218 frames.
    auto [code, out] = RunGame("--headless --scene Loading --frames 1300 --data-dir " + dir.path().string());
    ASSERT_EQ(code, 0) << out;
    const std::string log = ReadFile(dir.path() / "hushhouse.log");
    EXPECT_EQ(log.find("no scene named"), std::string::npos) << log;
    // A day looks at the remote switch when it starts (headless runs have no page to check);
    // the loading screen does not.
    EXPECT_NE(log.find("ADS: no remote switch page is configured"), std::string::npos) << log;
}

TEST_F(AppRunTest, ABadConfigFileIsReportedAndTheGameRunsOnTheDefaults) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game starts. The bad width is on its second line, hence the "mine.toml:2" expected below.
    std::ofstream(dir.path() / "mine.toml") << "[window]\nwidth = -1\n";
    auto [code, out] = RunGame("--headless --frames 2 --data-dir " + dir.path().string() + " --config " +
                               (dir.path() / "mine.toml").string());
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("mine.toml:2: window.width"), std::string::npos) << out;
}

TEST_F(AppRunTest, AMissingConfigFileNamedOnTheCommandLineStopsTheGame) {
    auto [code, out] = RunGame("--headless --frames 2 --data-dir " + dir.path().string() + " --config " +
                               (dir.path() / "absent.toml").string());
    // A named file that is absent ends the run with code 2, unlike a file with a bad value, which
    // is reported while the run still exits with 0.
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("absent.toml"), std::string::npos) << out;
}

namespace {

using Clock = std::chrono::steady_clock;

// The game started in the background, for what must happen while it runs.
pid_t StartGame(const std::vector<std::string>& args) {
    std::vector<std::string> all{HH_HUSHHOUSE_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::fflush(nullptr);
    // A failed fork returns -1 to the caller, which has to check for it. On success the caller
    // owns the child and must reap it through WaitForGame.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        std::vector<char*> argv;
        // The pointers lead into the strings of `all`, which must stay alive and unchanged until
        // execv. The list ends with a null pointer, as execv requires.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits up to `seconds` for `pid`; its exit code, 128 + signal, or -1 when it still runs (then
// killed).
int WaitForGame(pid_t pid, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended,
    // with `status` filled in.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A game killed by SIGTERM (15) gives 143, so dying of the signal cannot pass for a clean exit
    // with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool WaitForText(const fs::path& file, const std::string& text, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (ReadFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

// The game closes in well under a second; the bound only has to tell that from carrying on with
// its frames, on a machine busy with other builds and under the sanitizers' slower builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kCloseWithin = 15.0;
#else
constexpr double kCloseWithin = 5.0;
#endif

TEST_F(AppRunTest, SigtermAndSigintSaveAndCloseAtOnce) {
    for (const int signal : {SIGTERM, SIGINT}) {
        TempDir data;
        // Finishing this many frames within 5 s would take 20 million a second, so an exit in time
        // comes from the signal and not from the frames running out.
        const pid_t pid = StartGame({"--headless", "--frames", "100000000", "--data-dir", data.path().string()});
        ASSERT_GT(pid, 0);
        // The first scene is up once the advertising controller has started.
        ASSERT_TRUE(WaitForText(data.path() / "hushhouse.log", "ADS:", 20.0));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, signal);
        EXPECT_EQ(WaitForGame(pid, kCloseWithin), 0)
            << "signal " << signal << ": a clean exit, not the frames going on";
        const std::string log = ReadFile(data.path() / "hushhouse.log");
        EXPECT_NE(log.find(signal == SIGTERM ? "SIGTERM; saving and closing" : "SIGINT; saving and closing"),
                  std::string::npos)
            << log;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data.path() / "settings.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        // If the table is missing, the prepare fails and leaves `stmt` null; the step then does
        // not return a row and the assertion stops the test.
        sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_GT(sqlite3_column_int(stmt, 0), 0) << "the first-run settings were saved";
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has one open.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
}

TEST_F(AppRunTest, TheDataDirectoryKeepsTheModeThePlayerGaveIt) {
    struct Case {
        const char* name;
        mode_t mode;  // of an existing directory
        bool link;    // given as a link to it
    };
    const Case cases[] = {
        {"shared", 01777, false}, {"own", 0750, false}, {"through a link", 0755, true}, {"read-only", 0500, false}};
    for (const Case& c : cases) {
        // Each case needs its own directory, since all of them use the names "real" and "link".
        TempDir here;
        const fs::path real = here.path() / "real";
        fs::create_directory(real);
        ::chmod(real.c_str(), c.mode);
        const fs::path given = c.link ? here.path() / "link" : real;
        if (c.link) fs::create_directory_symlink(real, given);
        // The exit code is ignored because only the directory's mode matters here, and a 0500
        // directory may not accept the game's files.
        RunGame("--headless --frames 2 --data-dir '" + given.string() + "'");
        struct stat st {};
        ::stat(real.c_str(), &st);
        // The wider mask keeps the sticky bit of 01777, which 0777 would drop. Owner write access
        // is restored afterwards, as an ordinary user cannot delete entries from a 0500 directory.
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
        ::chmod(real.c_str(), 0700);
    }
}

TEST_F(AppRunTest, AMissingDataDirectoryIsMadePrivateAndAFileIsRefused) {
    // Neither "new" nor "hushhouse" exists yet, so the game has to create the parent as well.
    const fs::path made = dir.path() / "new" / "hushhouse";
    auto [code, out] = RunGame("--headless --frames 2 --data-dir '" + made.string() + "'");
    EXPECT_EQ(code, 0);
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const fs::path file = dir.path() / "a-file";
    std::ofstream(file) << "mine";
    ::chmod(file.c_str(), 0644);
    auto [refused, said] = RunGame("--headless --frames 2 --data-dir '" + file.string() + "' 2>&1");
    EXPECT_EQ(refused, 2);
    EXPECT_NE(said.find("is not a directory"), std::string::npos) << said;
    // Refusal must also leave the file as it was, in both content and mode.
    EXPECT_EQ(ReadFile(file), "mine");
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Exit codes of the child below.
enum ResolverRunResult { kQuietAndQuick = 0, kAsked = 2, kPageNotAsked = 3, kExitWaited = 4, kRunFailed = 5 };

TEST_F(AppRunTest, AHeadlessRunAsksNoNameServerAndExitNeverWaitsForOne) {
    std::string why;
    const std::string data = dir.path().string();
    const int code = RunWithSilentResolver(
        [&](int questions) {
            // The first run sets a baseline for this machine. The second plays the same 600
            // frames, so a large difference points to waiting on the lookup: with a baseline of
            // 1.5 s, it must end in under 2.5 s.
            const auto start = Clock::now();
            if (RunGame("--headless --frames 600 --data-dir " + data).first != 0) return int(kRunFailed);
            const double quiet = std::chrono::duration<double>(Clock::now() - start).count();
            if (NameServerWasAsked(questions)) return int(kAsked);
            // The same run told to check a page whose name never resolves.
            const auto again = Clock::now();
            if (RunGame("--headless --frames 600 --data-dir " + data +
                        " --ads-remote-switch-page https://switch.hushhouse.test/ads.txt")
                    .first != 0)
                return int(kRunFailed);
            const double waiting = std::chrono::duration<double>(Clock::now() - again).count();
            if (!NameServerWasAsked(questions)) return int(kPageNotAsked);
            return waiting < quiet + 1.0 ? int(kQuietAndQuick) : int(kExitWaited);
        },
        why);
    if (code == kNoNamespaces) GTEST_SKIP() << "no user and network namespaces here: " << why;
    // Each outcome has its own message; the last comparison also catches kRunFailed and any
    // unexpected code.
    EXPECT_NE(code, kAsked) << "a headless run asked the name server about the default page";
    EXPECT_NE(code, kPageNotAsked) << "the page named on the command line was not fetched";
    EXPECT_NE(code, kExitWaited) << "exit waited for the name lookup";
    EXPECT_EQ(code, kQuietAndQuick);
}

}  // namespace hh::test
