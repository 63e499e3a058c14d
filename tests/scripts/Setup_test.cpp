// scripts/setup.sh against stand-ins for apt-get, dpkg-query and sudo on PATH: nothing here
// touches the machine's real packages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace hh::test {
namespace {

namespace fs = std::filesystem;

// `..` stays in the path for the system to resolve, so the data directory itself must exist, not
// just scripts/.
const fs::path kSetup = fs::path(HH_SOURCE_DATA_DIR) / ".." / "scripts" / "setup.sh";

// The stream is a temporary, so it is flushed and closed at the end of its statement; a file still
// open for writing could not be executed. owner_all then adds the execute right that a PATH lookup
// needs.
void WriteTool(const fs::path& file, const std::string& body) {
    std::ofstream(file) << "#!/usr/bin/env bash\n" << body;
    fs::permissions(file, fs::perms::owner_all);
}

class SetupScriptTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side apart. Tests within one process
    // share the name, so leftovers are cleared first.
    SetupScriptTest() : dir_(fs::temp_directory_path() / ("hh-setup-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Every package reads as missing, so the script goes on to install.
        WriteTool(dir_ / "dpkg-query", "echo 'unknown ok not-installed'\n");
        WriteTool(dir_ / "sudo", "exec \"$@\"\n");
    }
    ~SetupScriptTest() override { fs::remove_all(dir_); }

    // An apt-get that fails its first `lockedCalls` calls with apt's lock message (or with
    // `otherError`) and then succeeds; each call is one line of calls.log.
    void fakeAptGet(int lockedCalls, const std::string& otherError = {}) {
        // Either text ends up inside single quotes in the shell script, so `otherError` must hold
        // none itself.
        const std::string failure =
            otherError.empty()
                ? "echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)' >&2"
                : "echo '" + otherError + "' >&2";
        // The call is logged before it is counted, so n includes it: with lockedCalls 1 the first
        // call reads 1 and exits 100, the second reads 2 and exits 0.
        WriteTool(dir_ / "apt-get", "echo \"$*\" >> '" + (dir_ / "calls.log").string() + "'\n" + "n=$(wc -l < '" +
                                        (dir_ / "calls.log").string() + "')\n" +
                                        "if (( n <= " + std::to_string(lockedCalls) + " )); then " + failure +
                                        "; exit 100; fi\nexit 0\n");
    }

    // Runs the script; its exit status, with stdout and stderr in `output`.
    int run() {
        const std::string command =
            "PATH='" + dir_.string() + "':\"$PATH\" HH_SETUP_LOCK_WAIT=3 bash '" + kSetup.string() + "' 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        output.clear();
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int aptCalls() const {
        // A log that was never made reads as having no lines, so the count is then 0.
        std::ifstream in(dir_ / "calls.log");
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    std::string calls() const {
        std::ifstream in(dir_ / "calls.log");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
    std::string output;
};

TEST_F(SetupScriptTest, ALockHeldPastTheWaitIsReportedWithItsHolder) {
    fakeAptGet(1000);
    EXPECT_EQ(run(), 1) << output;
    EXPECT_GT(aptCalls(), 1) << "the script waits and tries again";
    EXPECT_NE(output.find("package lock is still taken after 3 s"), std::string::npos) << output;
    EXPECT_NE(output.find("held by process 4242 (apt-get)"), std::string::npos) << output;
    EXPECT_EQ(calls().find("install"), std::string::npos) << "nothing is installed without the update";
}

TEST_F(SetupScriptTest, ALockLetGoWithinTheWaitLetsTheInstallGoOn) {
    fakeAptGet(1);
    EXPECT_EQ(run(), 0) << output;
    EXPECT_NE(calls().find("install -y"), std::string::npos) << calls();
    EXPECT_NE(calls().find("libbullet-dev"), std::string::npos) << calls();
    EXPECT_NE(calls().find("DPkg::Lock::Timeout="), std::string::npos) << "apt waits on the dpkg lock itself";
}

TEST_F(SetupScriptTest, AnotherFailureIsShownAtOnceWithAptsOwnWords) {
    fakeAptGet(1000, "E: Unable to locate package libbullet-dev");
    EXPECT_EQ(run(), 1) << output;
    EXPECT_EQ(aptCalls(), 1);
    EXPECT_NE(output.find("Unable to locate package libbullet-dev"), std::string::npos) << output;
    EXPECT_EQ(output.find("lock"), std::string::npos) << output;
}

}  // namespace
}  // namespace hh::test
