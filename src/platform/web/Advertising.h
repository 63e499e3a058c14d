#pragma once
// The advertising service. No real network of advertisers can run here, so this is a stand-in
// with the service's shape: initialise with the game's identifier, ask whether a placement is
// ready, show on a placement with a result callback. What it shows is the game's own full-screen
// promo card, an interface overlay that outlives scene loads: its close button appears after
// 2 s; on the rewarded placement the card reports Finished after 5 s, or Skipped when closed
// before that. A simple card reports Finished when closed. All times are real seconds, since an
// advertisement runs whatever the game's time scale.
//
// Placements become ready `readyDelay()` seconds after initialisation; none is ready while a
// card is up. Tests pin a placement's readiness with setReady().
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace hh {

class PromoCard;

enum class AdResult { Finished, Skipped, Failed };

class Advertising : public Service {
public:
    using ResultCallback = std::function<void(AdResult)>;
    // The default placement has no name.
    static constexpr std::string_view kDefaultPlacement = "";
    static constexpr std::string_view kRewardedVideo = "rewardedVideo";

    explicit Advertising(Engine& engine) : engine_(engine) {}

    // Starts the service (again): readiness counts from now.
    void initialize(std::string gameId);
    bool initialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    int initializeCount() const { return initializeCount_; }

    bool isReady(std::string_view placement = kDefaultPlacement) const;
    // Shows the card. A placement that is not ready reports Failed at once and shows nothing.
    void show(std::string_view placement = kDefaultPlacement, ResultCallback onResult = {});

    // Seconds from initialisation until placements are ready.
    void setReadyDelay(double seconds) { readyDelay_ = seconds; }
    double readyDelay() const { return readyDelay_; }
    // Pins a placement ready or not ready; nothing returns it to the service's own timing.
    void setReady(std::string_view placement, std::optional<bool> ready);

    // The card on screen, or null.
    PromoCard* card() const;
    bool showing() const { return card() != nullptr; }
    // Closes the card as its close button would, whether or not the button is up yet.
    void closeCard();
    // Placements shown so far, in order.
    const std::vector<std::string>& shown() const { return shown_; }
    int shownCount(std::string_view placement) const;

private:
    Engine& engine_;
    std::string gameId_;
    bool initialized_ = false;
    int initializeCount_ = 0;
    double initializedAt_ = 0.0;
    double readyDelay_ = 3.0;
    std::map<std::string, bool, std::less<>> pinned_;
    std::vector<std::string> shown_;
    Ref<PromoCard> card_;
};

// The promo card's own component: its timings and result.
class PromoCard : public Component {
    HH_COMPONENT(PromoCard)
public:
    // Real seconds until the close button appears, and until a rewarded card counts as watched.
    static constexpr float kCloseButtonDelay = 2.0f;
    static constexpr float kRewardedLength = 5.0f;

    bool rewarded = false;
    Ref<GameObject> closeButton;

    void start() override;
    // The close button's handler.
    void Close();

    void setCallback(Advertising::ResultCallback cb) { callback_ = std::move(cb); }
    bool watched() const { return watched_; }
    // Closed or watched to the end: the card goes at the end of the frame.
    bool ended() const { return reported_; }

private:
    Routine Play();
    void report(AdResult result);

    Advertising::ResultCallback callback_;
    bool watched_ = false;
    bool reported_ = false;
};

}  // namespace hh
