/*
 * Runs the remote advertisement switch, the controller that starts its check and the promo card of
 * the advertising service, stepping engine frames and reading back what changed. For the switch, a
 * local HTTP server supplies the page, a small component starts the check as a routine, and the
 * tests then read the switch and the captured log. The switch is static and outlives engines and
 * scenes, so a test whose result depends on its earlier value sets it first. The card tests use
 * the service directly and measure its delays by running game frames for given lengths of time.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/FieldTable.h"
#include "support/FlowScene.h"

namespace hh {

// Runs one page check as its own sequence, as the level interface does.
class PageCheckHost : public Component {
    HH_COMPONENT(PageCheckHost)
public:
    // Starting the check as a scheduler routine is what lets the tests wait for its end by
    // watching the count of running routines.
    void start() override { startRoutine(ADSControl::CheckRemotePage(engine())); }
};
HH_REGISTER_COMPONENT(PageCheckHost, [](auto&) {})

}  // namespace hh

namespace hh::test {

class RemoteSwitchTest : public FlowScene {
protected:
    // Shared by every check() call in one test, so its hit counts add up across calls and have to
    // be compared as differences.
    LocalHttpServer server;

    // One check of `reply`, starting from `before`; the switch once the check has ended.
    bool check(HttpReply reply, bool before, std::string* log = nullptr) {
        server.route("/switch.txt", std::move(reply));
        restart(server.url("/switch.txt"));
        SetLogCapture(true);
        // Discards what was logged up to here, so that the text taken at the end belongs to this
        // check alone.
        TakeLogCapture();
        // Set after the restart and before the scene loads, so the check begins from exactly this
        // value, whatever an earlier call left in the static.
        ADSControl::adsSwitchedOff = before;
        loadScene([](Scene& s) { s.createObject("Check").addComponent<PageCheckHost>(); });
        const int hitsBefore = server.hits("/switch.txt");
        runFrames(1);  // the check starts with the scene
        // The host is the scene's one component, so no running routines means that the check has
        // ended. The limit of 4 seconds turns a check that hangs into a failure.
        EXPECT_TRUE(runUntil([&] { return engine->scheduler().runningCount() == 0; }, 4.0));
        // Exactly one request per check: a retry or a skipped request would fail here even if the
        // switch came out right.
        EXPECT_EQ(server.hits("/switch.txt"), hitsBefore + 1);
        if (log) *log = TakeLogCapture();
        return ADSControl::adsSwitchedOff;
    }
};

TEST_F(RemoteSwitchTest, TheBodyDecidesExactlyAndCaseSensitively) {
    struct Case {
        const char* body;
        bool off;
    };
    // Only the three bytes "off" switch advertising off; a capital, a newline or a leading space
    // makes a different body and allows it. Each body runs from both starting values, so a result
    // merely left over from before cannot pass: "on" has to clear a true, and "off" has to set a
    // false.
    for (Case c : {Case{"off", true}, Case{"on", false}, Case{"OFF", false}, Case{"off\n", false}, Case{" off", false},
                   Case{"anything else", false}}) {
        for (bool before : {false, true}) {
            std::string log;
            EXPECT_EQ(check(HttpReply::Whole(200, c.body), before, &log), c.off) << '"' << c.body << '"';
            EXPECT_NE(log.find("Started"), std::string::npos);
            EXPECT_EQ(log.find("Break"), std::string::npos) << c.body;
        }
    }
}

TEST_F(RemoteSwitchTest, AnEmptyHtmlOrFailedCheckLeavesTheSwitchAsItWasAndLogsBreak) {
    // Two of these bodies contain "off" without counting as it: one inside an HTML page, one sent
    // with status 500. Starting from false shows that neither sets the switch; starting from true
    // shows that none of the replies is taken as an ordinary body, which would clear it.
    const std::vector<std::pair<const char*, HttpReply>> cases{
        {"html document", HttpReply::Whole(200, "<!DOCTYPE html><html><body>off</body></html>")},
        {"lower-case html", HttpReply::Whole(200, "<!doctype html><p>hi</p>")},
        {"empty body", HttpReply::Whole(200, "")},
        {"server error", HttpReply::Whole(500, "off")},
    };
    for (const auto& [what, reply] : cases)
        for (bool before : {false, true}) {
            std::string log;
            EXPECT_EQ(check(reply, before, &log), before) << what;
            EXPECT_NE(log.find("Started"), std::string::npos) << what;
            EXPECT_NE(log.find("Break"), std::string::npos) << what;
        }
}

TEST_F(RemoteSwitchTest, MixedCaseDoctypeCountsAsABodyAndAllowsAdvertisements) {
    // Starts from true because that tells the outcomes apart: a reply recognised as HTML would
    // leave the switch at true, while an ordinary body other than "off" clears it.
    EXPECT_FALSE(check(HttpReply::Whole(200, "<!DocType html>"), true));
}

TEST_F(RemoteSwitchTest, AServerThatNeverAnswersEndsAsAFailedCheckWithoutBlockingTheFrames) {
    std::string log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(check(HttpReply::Silent(), true, &log));
    // Measured on the wall clock around the whole check, restart included. The frame count below
    // shows that the frames went on during the wait.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
    EXPECT_NE(log.find("Break"), std::string::npos);
    EXPECT_GT(engine->time().frameCount(), 10) << "frames ran while the request waited";
}

TEST_F(RemoteSwitchTest, AnAddressThatIsNotWebIsRefusedAsAFailedCheck) {
    // Done without check(), which would point the engine at the local server and expect a hit
    // there. No reply is waited for, so three frames are enough for the refusal and the failed
    // check to be logged.
    restart("file:///etc/passwd");
    SetLogCapture(true);
    TakeLogCapture();
    ADSControl::adsSwitchedOff = true;
    loadScene([](Scene& s) { s.createObject("Check").addComponent<PageCheckHost>(); });
    runFrames(3);
    const std::string log = TakeLogCapture();
    EXPECT_TRUE(ADSControl::adsSwitchedOff);
    EXPECT_NE(log.find("refusing"), std::string::npos);
    EXPECT_NE(log.find("Break"), std::string::npos);
}

TEST_F(RemoteSwitchTest, TheLoggedBodyIsEscapedAndCutTo200Bytes) {
    EXPECT_EQ(ADSControl::LoggableBody("off\n"), "off\\n");
    // The length of 10 is given explicitly and counts each control character as one byte. Escape
    // and delete come out in hex form, carriage return and tab in their short forms.
    EXPECT_EQ(ADSControl::LoggableBody(std::string("a\x1b[31mb\x7f\r\t", 10)), "a\\x1b[31mb\\x7f\\r\\t");
    EXPECT_EQ(ADSControl::LoggableBody(std::string(500, 'x')), std::string(200, 'x') + "... (500 bytes)");
    // Bytes, not characters: a two-byte letter is kept whole, and counts as two.
    std::string cyrillic;
    // 300 letters of two bytes make 600 bytes, and the cut at 200 falls after exactly 100 letters.
    for (int i = 0; i < 300; ++i) cyrillic += "ж";
    const std::string cut = ADSControl::LoggableBody(cyrillic);
    EXPECT_EQ(cut, cyrillic.substr(0, 200) + "... (600 bytes)");
    std::string log;
    check(HttpReply::Whole(200, "on\x01" + std::string(300, 'y')), true, &log);
    // The limit applies to the escaped text: "on" takes 2 characters, the escaped control byte 4,
    // and 194 letters fill the rest of the 200.
    EXPECT_NE(log.find("on\\x01" + std::string(194, 'y') + "..."), std::string::npos) << log;
    EXPECT_EQ(log.find(std::string(195, 'y')), std::string::npos);
}

class AdvertisingControllerTest : public FlowScene {};

TEST_F(AdvertisingControllerTest, TheControllerPersistsSwitchesAdvertisingOffAndInitialisesTheService) {
    LocalHttpServer server;
    // The page never answers, so the switch read after the first frame is the controller's own
    // doing and not the page's.
    server.route("/switch.txt", HttpReply::Silent());
    restart(server.url("/switch.txt"));
    loadScene([](Scene& s) { s.createObject("Ads").addComponent<ADSControl>(); }, "Splash");
    runFrames(1);
    EXPECT_TRUE(ADSControl::adsSwitchedOff);
    EXPECT_TRUE(ads().initialized());
    EXPECT_EQ(ads().gameId(), engine->options().config.adsGameId);
    // Changing scenes would destroy an ordinary object; the controller must still be found in the
    // persistent scene afterwards.
    engine->loadScene("MainMenu");
    runFrames(2);
    EXPECT_NE(engine->persistentScene().findComponent<ADSControl>(), nullptr);
}

TEST_F(AdvertisingControllerTest, APageSayingOnTurnsSimpleAdvertisementsOnAfterTheStart) {
    LocalHttpServer server;
    server.route("/switch.txt", HttpReply::Whole(200, "on"));
    restart(server.url("/switch.txt"));
    loadScene([](Scene& s) { s.createObject("Ads").addComponent<ADSControl>(); }, "Splash");
    runFrames(1);
    EXPECT_TRUE(ADSControl::adsSwitchedOff) << "off until the page has arrived";
    EXPECT_TRUE(runUntil([] { return !ADSControl::adsSwitchedOff; }, 3.0));
}

TEST_F(AdvertisingControllerTest, EnteringTheControllersSceneAgainRepeatsItsStartWithOneControllerLeft) {
    auto build = [](Scene& s) { s.createObject("Ads").addComponent<ADSControl>(); };
    loadScene(build, "MainMenu");
    runFrames(1);
    // Cleared by hand so that the true read below can come only from the second start.
    ADSControl::adsSwitchedOff = false;
    loadScene(build, "MainMenu");
    runFrames(2);
    EXPECT_TRUE(ADSControl::adsSwitchedOff);
    // Both starts initialise the service, although the two loads together leave a single
    // controller.
    EXPECT_EQ(ads().initializeCount(), 2);
    EXPECT_EQ(engine->persistentScene().findComponents<ADSControl>(true).size(), 1u);
}

TEST_F(AdvertisingControllerTest, AdsRemovedStopsSimpleAdvertisementsButNotTheVideo) {
    loadScene([](Scene&) {});
    adsReady();
    store().setInt("AdsRemoved", 1);
    ADSControl::ShowSimpleAd(*engine);
    // The empty name counts the simple placement. Both placements are ready here, so the stored
    // key is what holds this one back.
    EXPECT_EQ(ads().shownCount(""), 0);
    ADSControl::ShowRewardedVideo(*engine);
    EXPECT_EQ(ads().shownCount("rewardedVideo"), 1);
    EXPECT_TRUE(ADSControl::adResultCallback) << "made on the first rewarded request";
}

TEST_F(AdvertisingControllerTest, WithoutAVideoTheRewardedRequestFallsBackToASimpleAdvertisement) {
    loadScene([](Scene&) {});
    // The first argument readies the simple placement, the second the rewarded video.
    adsReady(true, false);
    ADSControl::ShowRewardedVideo(*engine);
    EXPECT_EQ(ads().shownCount("rewardedVideo"), 0);
    EXPECT_EQ(ads().shownCount(""), 1);
    // The card has to go first: while one is up no placement is ready, and the next request would
    // show nothing for that reason alone.
    ads().closeCard();
    adsReady(false, false);
    ADSControl::ShowRewardedVideo(*engine);
    // The total still holds the one simple advertisement from the first request.
    EXPECT_EQ(ads().shown().size(), 1u) << "nothing ready: nothing shown";
}

class PromoCardTest : public FlowScene {};

TEST_F(PromoCardTest, PlacementsAreReadyAFewSecondsAfterInitialisation) {
    loadScene([](Scene&) {});
    EXPECT_FALSE(ads().isReady());
    ads().initialize("id");
    // Looks at the placements 0.1 s before the delay ends and, after the next step, 0.1 s past it.
    runSeconds(ads().readyDelay() - 0.1);
    EXPECT_FALSE(ads().isReady());
    EXPECT_FALSE(ads().isReady(Advertising::kRewardedVideo));
    runSeconds(0.2);
    EXPECT_TRUE(ads().isReady());
    EXPECT_TRUE(ads().isReady(Advertising::kRewardedVideo));
}

TEST_F(PromoCardTest, TheRewardedCardFinishesAfterFiveSecondsAndShowsItsCloseButtonAtTwo) {
    loadScene([](Scene&) {});
    adsReady();
    std::optional<AdResult> result;
    ads().show(Advertising::kRewardedVideo, [&](AdResult r) { result = r; });
    ASSERT_TRUE(ads().showing());
    EXPECT_FALSE(ads().isReady()) << "nothing more while a card is up";
    // The steps add up to 1.9, 2.1, 4.9 and 5.1 seconds, one reading on each side of the button's
    // 2 seconds and of the card's 5.
    runSeconds(1.9);
    EXPECT_FALSE(ads().card()->closeButton->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(ads().card()->closeButton->activeSelf());
    runSeconds(2.8);
    EXPECT_FALSE(result);
    runSeconds(0.2);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, AdResult::Finished);
    EXPECT_FALSE(ads().showing());
}

TEST_F(PromoCardTest, ClosingTheRewardedCardEarlyReportsSkippedAndTheCardRunsThroughAPause) {
    loadScene([](Scene&) {});
    adsReady();
    std::optional<AdResult> result;
    ads().show(Advertising::kRewardedVideo, [&](AdResult r) { result = r; });
    engine->time().setTimeScale(0.0f);
    runSeconds(2.1);
    ASSERT_TRUE(ads().card()->closeButton->activeSelf()) << "real seconds, whatever the time scale";
    EXPECT_TRUE(ads().card()->closeButton->getComponent<Button>()->click());
    // The result arrives within the click itself, before another frame runs; the card's object is
    // looked for only after the next frame.
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, AdResult::Skipped);
    runFrames(1);
    EXPECT_EQ(engine->persistentScene().find("PromoCard"), nullptr);
}

TEST_F(PromoCardTest, AShowOnAPlacementThatIsNotReadyFailsAtOnce) {
    loadScene([](Scene&) {});
    adsReady(true, false);
    std::optional<AdResult> result;
    ads().show(Advertising::kRewardedVideo, [&](AdResult r) { result = r; });
    // No frame has run since show(), so the callback must have been called from inside it.
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, AdResult::Failed);
    EXPECT_FALSE(ads().showing());
}

}  // namespace hh::test
