#pragma once
// The advertising controller: the game's only link to the advertising service and to the remote
// switch, a plain-text page whose body "off" turns simple advertisements off. It lives on an
// object that persists across scene loads; the operations the rest of the game calls are
// class-level and need no instance.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/web/Advertising.h"
#include "platform/web/WebRequest.h"

namespace hh {

class Engine;

class ADSControl : public Component {
    HH_COMPONENT(ADSControl)
public:
    // True: callers ask for no simple advertisement. False at launch, true from the
    // controller's start until a page check says otherwise.
    static bool adsSwitchedOff;
    // Address of the remote switch page; taken from the app config on first use.
    static std::string pageUrl;
    // Timeouts and body limit of the page check (tests shorten the timeouts).
    static WebRequestOptions pageRequestOptions;
    // Handed to the service with each rewarded video; made on the first rewarded request.
    static std::function<void(AdResult)> adResultCallback;

    // Back to the values of a fresh launch (tests).
    static void Reset();

    void start() override;

    // A simple advertisement on the default placement, if one is ready and "AdsRemoved" is 0.
    static void ShowSimpleAd(Engine& engine);
    // A video on "rewardedVideo" if ready there, else a simple advertisement if ready.
    static void ShowRewardedVideo(Engine& engine);
    // The rewarded video's result grants, changes and records nothing.
    static void OnAdResult(AdResult result);

    // Fetches the switch page and sets adsSwitchedOff from its body. Started by the controller
    // and by each level's interface as a sequence of the starter; never blocks the frame.
    static Routine CheckRemotePage(Engine& engine);

    // The body as the log shows it: control characters escaped, at most 200 characters.
    static std::string LoggableBody(const std::string& body);
};

}  // namespace hh
