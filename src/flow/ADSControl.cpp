/*
 * Runs the advertising side of the game: it starts the service, shows advertisements on request
 * and reads a remote page that can switch simple ones off. The state is static, so the show calls
 * and the page check work without an instance and share one switch and one page address. start()
 * sets the switch to off before launching the check, which then replaces that value if the page
 * gives a clear verdict.
 */
#include "flow/ADSControl.h"

#include "flow/RemotePage.h"

#include <memory>

#include "game/SettingsKeys.h"
#include "platform/core/AppConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(ADSControl, [](auto&) {})

bool ADSControl::adsSwitchedOff = false;
std::string ADSControl::pageUrl;
WebRequestOptions ADSControl::pageRequestOptions;
std::function<void(AdResult)> ADSControl::adResultCallback;

void ADSControl::Reset() {
    adsSwitchedOff = false;
    pageUrl.clear();
    pageRequestOptions = {};
    adResultCallback = nullptr;
}

void ADSControl::start() {
    // One controller serves the run: a copy from a scene entered again takes over and repeats
    // the start, and the older one goes, so copies do not pile up with every visit.
    for (ADSControl* other : engine().persistentScene().findComponents<ADSControl>(true))
        if (other != this) Destroy(other->gameObject());
    engine().dontDestroyOnLoad(gameObject());
    // Simple advertisements count as switched off until the page check says otherwise, so a slow
    // or unusable answer leaves them off.
    adsSwitchedOff = true;
    engine().service<Advertising>().initialize(engine().options().config.adsGameId);
    startRoutine(CheckRemotePage(engine()));
}

// Needs a ready advertisement and an AdsRemoved setting of 0. adsSwitchedOff is not consulted
// here; that is left to the caller.
void ADSControl::ShowSimpleAd(Engine& engine) {
    Advertising& ads = engine.service<Advertising>();
    if (!ads.isReady()) return;
    if (engine.service<SettingsStore>().getInt(SettingsKeys::AdsRemoved) != 0) return;
    ads.show();
}

void ADSControl::ShowRewardedVideo(Engine& engine) {
    Advertising& ads = engine.service<Advertising>();
    if (ads.isReady(Advertising::kRewardedVideo)) {
        // Made once and reused for later videos until Reset() clears it; a callback set beforehand
        // is kept.
        if (!adResultCallback) adResultCallback = &ADSControl::OnAdResult;
        ads.show(Advertising::kRewardedVideo, adResultCallback);
        return;
    }
    if (ads.isReady()) ads.show();
}

void ADSControl::OnAdResult(AdResult) {}

std::string ADSControl::LoggableBody(const std::string& body) { return LoggablePageBody(body); }

Routine ADSControl::CheckRemotePage(Engine& engine) {
    // An address already set wins over the config, and the one taken here stays for later checks.
    if (pageUrl.empty()) pageUrl = engine.options().config.remoteSwitchPage;
    const std::string url = pageUrl;
    if (url.empty()) {
        LogInfo("ADS: no remote switch page is configured; nothing is checked");
        LogInfo("ADS: Break");
        co_return;
    }
    if (const std::string problem = WebAddressProblem(url); !problem.empty()) {
        LogWarning("ADS: refusing remote switch page \"{}\": {}", EscapeForLog(url), problem);
        LogInfo("ADS: Break");
        co_return;
    }
    auto request = std::make_unique<WebRequest>(url, pageRequestOptions);
    LogInfo("ADS: Started");
    while (!request->done()) co_await NextFrame{};

    // The verdict is read from the full body; the shortened, escaped copy is only for the log.
    const std::string body = request->body();
    const std::string shown = LoggableBody(body);
    LogInfo("ADS: {}", shown);
    const RemotePageVerdict verdict = ReadRemotePage(body);
    // Ignore leaves the switch as it was, which after start() means still off.
    if (verdict == RemotePageVerdict::Ignore) {
        LogInfo("ADS: Break");
    } else {
        adsSwitchedOff = verdict == RemotePageVerdict::AdsOff;
        LogInfo("ADS: {}", shown);
    }
    request.reset();
}

}  // namespace hh
