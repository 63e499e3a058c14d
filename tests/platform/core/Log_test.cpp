/*
 * Writes a real log file into a temporary directory and reads it back to check what survives
 * reopening, its permissions, a symbolic link in its place and its rotation. The log is opened and
 * closed by free functions and shared by the whole process, so most tests hold it open within a
 * scope and read the file once that scope has closed it. The last tests check the escaping of
 * outside text without a file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as written; a file that can't be opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log file in `dir` for the life of the object.
struct OpenLog {
    explicit OpenLog(const fs::path& dir) { OpenLogFile(dir); }
    ~OpenLog() { CloseLogFile(); }
};

}  // namespace

class LogFileTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path log() const { return dir.path() / "hushhouse.log"; }
};

TEST_F(LogFileTest, TheLogIsPrivateAndAppendedToSoThatAnEarlierRunsLinesSurvive) {
    {
        OpenLog open(dir.path());
        LogWarning("first run: the store was moved aside");
    }
    {
        OpenLog open(dir.path());
        LogInfo("second run");
    }
    const std::string text = ReadAll(log());
    EXPECT_NE(text.find("first run: the store was moved aside"), std::string::npos) << text;
    EXPECT_NE(text.find("second run"), std::string::npos) << text;
    struct stat st {};
    ASSERT_EQ(::stat(log().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, TwoProcessesOnOneDataDirectoryKeepEachOthersLines) {
    OpenLog first(dir.path());
    LogInfo("from the first copy");
    {
        // A second sink on the same file, as a second process has.
        OpenLogFile(dir.path());
        LogInfo("from both");
    }
    CloseLogFile();
    // Closed again by first's destructor, which calls CloseLogFile whichever call opened the log.
    OpenLogFile(dir.path());
    LogInfo("after");
    const std::string text = ReadAll(log());
    EXPECT_NE(text.find("from the first copy"), std::string::npos) << text;
    EXPECT_NE(text.find("after"), std::string::npos) << text;
}

TEST_F(LogFileTest, APlantedLinkIsNeverFollowed) {
    const fs::path victim = dir.path() / "victim";
    { std::ofstream(victim) << "precious"; }
    ::chmod(victim.c_str(), 0644);
    fs::create_symlink(victim, log());
    {
        OpenLog open(dir.path());
        LogWarning("a line that must not land in the victim");
    }
    EXPECT_EQ(ReadAll(victim), "precious");
    struct stat st {};
    ::stat(victim.c_str(), &st);
    // The mode is checked as well, because a permission change made through the link would leave
    // the text untouched.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(LogFileTest, ALongLogIsRotatedKeepingThePreviousOne) {
    {
        OpenLog open(dir.path());
        LogInfo("the oldest line");
        const std::string filler(1000, 'f');
        // Over 1 MiB but under 2: enough for one rotation, not for a second that would push out
        // the file with the oldest line.
        for (int i = 0; i < 1500; ++i) LogInfo("{}", filler);  // about 1.5 MB
        LogInfo("the newest line");
    }
    fs::path previous = log();
    previous += ".1";
    ASSERT_TRUE(fs::exists(previous));
    EXPECT_LE(fs::file_size(log()), 1024u * 1024u);
    EXPECT_LE(fs::file_size(previous), 1024u * 1024u);
    EXPECT_NE(ReadAll(log()).find("the newest line"), std::string::npos);
    EXPECT_NE(ReadAll(previous).find("the oldest line"), std::string::npos) << "one previous log is kept";
}

TEST(EscapeForLogTest, OutsideTextCanNeitherForgeALineNorReachTheTerminalRaw) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The bytes c2 9b are valid UTF-8 but encode a control character, so they are escaped as one
    // code point, while invalid bytes are escaped one by one. That literal is split because the \x
    // escape would otherwise take in the digits 31.
    const Case cases[] = {
        {"off", "off"},
        {"two\nlines\r\ttab", "two\\nlines\\r\\ttab"},
        {"bell\x07 esc\x1b[31m del\x7f", "bell\\x07 esc\\x1b[31m del\\x7f"},
        {"C1 \xc2\x9b"
         "31m",
         "C1 \\u{009b}31m"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"bad \xff \xc3 cut", "bad \\xff \\xc3 cut"},
        {"overlong \xc0\xaf surrogate \xed\xa0\x80", "overlong \\xc0\\xaf surrogate \\xed\\xa0\\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeForLog(c.in), c.out) << c.in;
}

TEST(EscapeForLogTest, TheCapCountsBytesWhateverTheText) {
    const std::string twoByte = [] {
        std::string s;
        for (int i = 0; i < 30000; ++i) s += "\xc3\xa9";
        return s;
    }();
    // Each input is 60000 bytes, but a cap of 200 on characters would let 400 bytes of twoByte
    // through, and one on input bytes would let 800 through for \x01, which grows to four when
    // escaped.
    for (const std::string& in : {std::string(60000, 'a'), twoByte, std::string(60000, '\x01')}) {
        const std::string out = EscapeForLog(in, 200);
        EXPECT_LE(out.size(), 200u + 32u) << "the cap and its note";
        EXPECT_NE(out.find("(60000 bytes)"), std::string::npos) << out;
    }
}

}  // namespace hh::test
