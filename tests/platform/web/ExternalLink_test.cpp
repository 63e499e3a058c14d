/*
 * Checks which addresses OpenExternalLink hands to an outside program, how a refusal is logged and
 * what the program receives. The opener is a setting shared by the whole process, so a test sets
 * its own first and the fixture's destructor puts "xdg-open" back. Log capture is likewise
 * switched on before a call and off at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/web/ExternalLink.h"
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

}  // namespace

class ExternalLinkTest : public ::testing::Test {
protected:
    TempDir dir;
    ~ExternalLinkTest() override { SetExternalLinkOpener("xdg-open"); }
};

TEST_F(ExternalLinkTest, AnythingButAnHttpOrHttpsAddressIsRefusedWithALogLine) {
    // Nothing exists at this path, so false alone could also mean a failed start; "refusing" in
    // the log shows that the address was turned down.
    SetExternalLinkOpener(dir.path() / "must-not-run");
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/", "", "http://",
                                  "-h", "https://example.test/a b", "https://example.test/\n--help"}) {
        SetLogCapture(true);
        EXPECT_FALSE(OpenExternalLink(url)) << url;
        EXPECT_NE(TakeLogCapture().find("refusing"), std::string::npos) << url;
    }
    SetLogCapture(false);
}

TEST_F(ExternalLinkTest, ARefusalSaysWhatIsWrongWithTheLink) {
    SetExternalLinkOpener(dir.path() / "must-not-run");
    const std::pair<std::string, std::string> cases[] = {
        {"https://example.test/a b", "a blank at character 23"},
        {"https://example.test/\n--help", "a control character at character 22"},
        {"ftp://example.test/", "only http and https are opened"},
    };
    for (const auto& [url, says] : cases) {
        SetLogCapture(true);
        EXPECT_FALSE(OpenExternalLink(url));
        const std::string log = TakeLogCapture();
        EXPECT_NE(log.find(says), std::string::npos) << url << ": " << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one line, the address escaped: " << log;
    }
    SetLogCapture(false);
}

TEST_F(ExternalLinkTest, TheOpenerGetsTheAddressAsOneArgumentWithNoShellBetween) {
    const fs::path opener = dir.path() / "opener";
    const fs::path out = dir.path() / "opened";
    {
        // The block closes the script before it is run; still open for writing, it could be
        // incomplete or refused as busy.
        std::ofstream script(opener);
        // The script writes under a second name and then renames, so the awaited file is complete
        // as soon as it appears.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp' && mv '" << out.string()
               << ".tmp' '" << out.string() << "'\n";
    }
    ::chmod(opener.c_str(), 0700);
    SetExternalLinkOpener(opener);
    // A shell would split this at ; and | and run the touch, leaving a file behind. As one
    // argument it arrives unchanged.
    const std::string url =
        "HTTPS://example.test/?q=1;touch${IFS}" + (dir.path() / "pwned").string() + "&r=$(id)`id`|x";
    EXPECT_TRUE(OpenExternalLink(url));
    // The call doesn't wait for the opener to finish, so the test polls, for about 400 * 5 ms = 2
    // s at most.
    for (int i = 0; i < 400 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ReadFile(out), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
}

TEST_F(ExternalLinkTest, AMissingOpenerIsReportedNotHidden) {
    SetExternalLinkOpener("hushhouse-no-such-opener");
    SetLogCapture(true);
    EXPECT_FALSE(OpenExternalLink("https://example.test/"));
    EXPECT_NE(TakeLogCapture().find("hushhouse-no-such-opener"), std::string::npos);
    SetLogCapture(false);
}

}  // namespace hh::test
