/*
 * Runs WebRequest against a small local server and checks body, status, error text and timing. A
 * request starts on its own thread when it is constructed; a test then waits for it, polls done()
 * or destroys it while it is still at work. A failure shows as an empty body with text in error().
 * The time limits tell a quick failure or an abandoned request from one that ran into its timeout.
 * Later tests repeat this in a forked child with a silent name server and in a component's
 * routine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/core/AppConfig.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Routine.h"
#include "platform/web/SilentResolver.h"
#include "platform/web/WebRequest.h"
#include "support/EngineFixture.h"
#include "support/LocalHttpServer.h"

namespace hh::test {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Short timeouts so that a server that never answers costs a test about a second.
WebRequestOptions Quick() {
    WebRequestOptions o;
    o.connectTimeout = 1.0;
    o.totalTimeout = 1.0;
    return o;
}

// A failed fetch comes back as an empty string, so callers that expect failure compare with "" or
// with length 0.
std::string Fetch(const std::string& url, WebRequestOptions options = Quick()) {
    WebRequest request(url, options);
    request.wait();
    EXPECT_TRUE(request.done());
    return request.body();
}

}  // namespace

class WebRequestTest : public ::testing::Test {
protected:
    LocalHttpServer server;
};

TEST_F(WebRequestTest, AFetchedPageGivesItsBodyExactly) {
    server.route("/switch.txt", HttpReply::Whole(200, "off"));
    WebRequest request(server.url("/switch.txt"), Quick());
    request.wait();
    EXPECT_TRUE(request.done());
    EXPECT_EQ(request.body(), "off");
    EXPECT_EQ(request.status(), 200);
    EXPECT_EQ(request.error(), "");
}

TEST_F(WebRequestTest, AnHttpErrorStatusGivesAnEmptyBody) {
    for (int status : {404, 500, 503}) {
        const std::string path = "/status-" + std::to_string(status);
        // The error page has text of its own, so an empty body shows that it was dropped, not that
        // nothing was sent.
        server.route(path, HttpReply::Whole(status, "<!DOCTYPE html><p>error page</p>"));
        WebRequest request(server.url(path), Quick());
        request.wait();
        EXPECT_EQ(request.body(), "") << status;
        EXPECT_EQ(request.status(), status);
        EXPECT_NE(request.error(), "") << status;
    }
}

TEST_F(WebRequestTest, AServerThatNeverAnswersGivesAnEmptyBodyWithinTheTimeout) {
    server.route("/silent", HttpReply::Silent());
    const auto start = Clock::now();
    WebRequest request(server.url("/silent"), Quick());
    EXPECT_FALSE(request.done()) << "the request runs on its own thread";
    request.wait();
    const double took = SecondsSince(start);
    EXPECT_EQ(request.body(), "");
    EXPECT_NE(request.error(), "");
    // At least 0.9 s shows that the 1 s timeout ended the request and not an early failure; 3 s
    // leaves room for a slow machine. One hit means no second try.
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 3.0);
    EXPECT_EQ(server.hits("/silent"), 1);
}

TEST_F(WebRequestTest, TheBodyLimitIsSixtyFourKibibytesWhetherTheLengthIsGivenOrNot) {
    const std::size_t limit = 64 * 1024;
    struct Case {
        const char* path;
        HttpReply reply;
        std::size_t expected;  // body length that comes back
    };
    // An answer over the limit is dropped as a whole, not cut: 65,537 bytes give a length of 0. A
    // chunked reply announces no total length, so there the limit can be noticed only as the data
    // comes in.
    const Case cases[] = {
        {"/exactly", HttpReply::Whole(200, std::string(limit, 'a')), limit},
        {"/one-over", HttpReply::Whole(200, std::string(limit + 1, 'b')), 0},
        {"/chunked-small", HttpReply::Chunked(10 * 1024), 10 * 1024},
        {"/chunked-exactly", HttpReply::Chunked(limit), limit},
        {"/chunked-over", HttpReply::Chunked(4 * 1024 * 1024), 0},
    };
    for (const auto& c : cases) {
        server.route(c.path, c.reply);
        EXPECT_EQ(Fetch(server.url(c.path)).size(), c.expected) << c.path;
    }
}

TEST_F(WebRequestTest, ARefusedConnectionGivesAnEmptyBodyAtOnce) {
    const auto start = Clock::now();
    WebRequest request("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/switch.txt", Quick());
    request.wait();
    EXPECT_EQ(request.body(), "");
    EXPECT_EQ(request.status(), 0);
    EXPECT_NE(request.error(), "");
    EXPECT_LT(SecondsSince(start), 0.9) << "refused, not timed out";
}

TEST_F(WebRequestTest, OnlyHttpAndHttpsAreFetched) {
    server.route("/page", HttpReply::Whole(200, "on"));
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    for (const std::string& url : std::vector<std::string>{
             "file:///etc/hostname", "ftp://" + hostPort + "/page", "gopher://" + hostPort + "/page",
             "dict://" + hostPort + "/page", "telnet://" + hostPort, "not an address"}) {
        WebRequest request(url, Quick());
        request.wait();
        EXPECT_EQ(request.body(), "") << url;
        EXPECT_NE(request.error(), "") << url;
    }
    // Several of the addresses above name this server's port, so a fetch let through could be
    // counted here. The plain http fetch that follows proves that the page was there to get.
    EXPECT_EQ(server.hits("/page"), 0);
    EXPECT_EQ(Fetch(server.url("/page")), "on");
}

TEST_F(WebRequestTest, AnAddressTheConfigAcceptsIsFetchedWhateverTheCaseOfItsScheme) {
    server.route("/page", HttpReply::Whole(200, "off"));
    const std::string url = "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/page";
    ASSERT_TRUE(IsWebAddress(url));
    EXPECT_EQ(Fetch(url), "off");
}

TEST_F(WebRequestTest, RedirectsAreFollowedThreeTimesAndOnlyToHttp) {
    // hop4 leads to hop3 and so on down to hop0, which gives the page. From hop3 that is three
    // redirects, from hop4 four.
    for (int hop = 1; hop <= 4; ++hop)
        server.route("/hop" + std::to_string(hop),
                     HttpReply::Whole(302, "", "Location: /hop" + std::to_string(hop - 1) + "\r\n"));
    server.route("/hop0", HttpReply::Whole(200, "arrived"));
    server.route("/to-file", HttpReply::Whole(302, "", "Location: file:///etc/hostname\r\n"));

    EXPECT_EQ(Fetch(server.url("/hop3")), "arrived");
    EXPECT_EQ(Fetch(server.url("/hop4")), "") << "a fourth redirect is one too many";
    EXPECT_EQ(Fetch(server.url("/to-file")), "");
}

TEST_F(WebRequestTest, ARequestStillRunningIsCancelledWithinASecondWhenDestroyed) {
    server.route("/silent", HttpReply::Silent());
    auto request = std::make_unique<WebRequest>(server.url("/silent"));  // the full 10 s timeout
    while (server.hits("/silent") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The server has seen the request by now, so the worker is past connecting and waiting for an
    // answer when the object is destroyed.
    EXPECT_FALSE(request->done());
    const auto start = Clock::now();
    request.reset();
    EXPECT_LT(SecondsSince(start), 1.0);
}

TEST_F(WebRequestTest, DestroyingARequestNeverWaitsForItsWorker) {
    // A server that hangs: the worker sits in a poll when the request goes.
    server.route("/silent", HttpReply::Silent());
    // Hits add up over the rounds: in round i the inner loop waits for hit i + 1, so it is this
    // request that has arrived, not an earlier one.
    for (int i = 0; i < 20; ++i) {
        auto request = std::make_unique<WebRequest>(server.url("/silent"));
        while (server.hits("/silent") <= i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto start = Clock::now();
        request.reset();
        EXPECT_LT(SecondsSince(start), 0.01) << "the destructor joined the worker";
    }
}

// Exit codes of the child below.
enum SilentResolverResult { kAbandonedAtOnce = 0, kLookupDidNotHang = 2, kDestructorWaited = 3 };

TEST(WebRequestResolverTest, ARequestStuckInTheNameLookupIsAbandonedAtOnce) {
    std::string why;
    // An assertion that failed in the forked child wouldn't reach the parent's test results, so
    // the lambda makes none and reports through its exit code.
    const int code = RunWithSilentResolver(
        [](int) {
            WebRequestOptions options;  // the game's own timeouts: 5 s to connect, 10 s in all
            auto request = std::make_unique<WebRequest>("http://switch.hushhouse.test/ads-switch.txt", options);
            // Gives the worker time to get into the lookup. If the request is done after this, the
            // lookup ended early and the timing below would prove nothing.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (request->done()) return int(kLookupDidNotHang);
            const auto start = Clock::now();
            request.reset();
            return SecondsSince(start) < 0.1 ? int(kAbandonedAtOnce) : int(kDestructorWaited);
        },
        why);
    // Comes before the other checks: without the namespaces the lambda hasn't run, and the code
    // says nothing about the request.
    if (code == kNoNamespaces) GTEST_SKIP() << "no user and network namespaces here: " << why;
    ASSERT_NE(code, kLookupDidNotHang) << "the name lookup in the namespace did not hang";
    EXPECT_EQ(code, kAbandonedAtOnce) << "destroying the request waited for the resolver";
}

TEST_F(WebRequestTest, CancelEndsTheRequestWithAnEmptyBody) {
    server.route("/silent", HttpReply::Silent());
    WebRequest request(server.url("/silent"));
    // However far the worker has got by now, the outcome must be the same: wait() returns and the
    // error is exactly "cancelled".
    request.cancel();
    request.wait();
    EXPECT_TRUE(request.done());
    EXPECT_EQ(request.body(), "");
    EXPECT_EQ(request.error(), "cancelled");
}

// A component that checks a page the way the game does: start, wait frame by frame, read.
class PageChecker : public Component {
    HH_COMPONENT(PageChecker)
public:
    std::string url;
    std::string body;
    int framesWaited = 0;
    bool finished = false;

    Routine Check() {
        // Owned by the coroutine's frame, so the request is destroyed together with the routine,
        // even one suspended at the wait below. The scene-ending test depends on this.
        auto request = std::make_unique<WebRequest>(url);
        while (!request->done()) {
            ++framesWaited;
            co_await NextFrame{};
        }
        body = request->body();
        finished = true;
    }
};
HH_REGISTER_COMPONENT(PageChecker, [](auto&) {})

class WebRequestFrameTest : public EngineFixture {
protected:
    LocalHttpServer server;
};

TEST_F(WebRequestFrameTest, ASequenceWaitsForTheRequestFrameByFrame) {
    server.route("/switch.txt", HttpReply::Whole(200, "on"));
    PageChecker* checker = nullptr;
    loadScene([&](Scene& s) { checker = &s.createObject("ads").addComponent<PageChecker>(); });
    checker->url = server.url("/switch.txt");
    checker->startRoutine(checker->Check());
    // Frames alone may go by faster than the server answers, so a 2 ms sleep follows each; 600 of
    // them allow at least 1.2 s before the loop gives up.
    for (int frame = 0; frame < 600 && !checker->finished; ++frame) {
        runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(checker->finished);
    EXPECT_EQ(checker->body, "on");
    EXPECT_GE(checker->framesWaited, 1) << "the start did not block until the answer";
}

TEST_F(WebRequestFrameTest, ASceneEndingDuringARequestCancelsItPromptly) {
    server.route("/silent", HttpReply::Silent());
    loadScene([&](Scene& s) {
        auto& checker = s.createObject("ads").addComponent<PageChecker>();
        checker.url = server.url("/silent");
        checker.startRoutine(checker.Check());
    });
    // Lets the routine get to its wait. The loop that follows makes sure the server has the
    // request before the scene is replaced.
    runFrames(3);
    while (server.hits("/silent") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = Clock::now();
    // Loading another scene ends the routine and with it the request, which could otherwise hold
    // on until its default timeout of 10 s.
    loadScene([](Scene&) {}, "Next");
    EXPECT_LT(SecondsSince(start), 1.0);
}

}  // namespace hh::test
