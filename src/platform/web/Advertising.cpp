/*
 * Puts up a full-screen card for a named placement and tells the caller how it ended. show()
 * checks isReady(), builds the card's objects in the persistent scene and hands the result
 * callback to a PromoCard. From there the card runs itself: its routine times the close button and
 * the reward, and either that routine or Close() reports a result and destroys the card.
 * initialize() has to come first, since nothing is ready before it.
 */
#include "platform/web/Advertising.h"

#include "platform/core/FieldTable.h"
#include "platform/core/Log.h"
#include "platform/ui/Ui.h"

namespace hh {

HH_REGISTER_COMPONENT(PromoCard, [](auto& t) {
    t.field("rewarded", &PromoCard::rewarded);
    t.field("closeButton", &PromoCard::closeButton);
    t.handler("Close", &PromoCard::Close);
})

void Advertising::initialize(std::string gameId) {
    // A second call restarts the ready delay, because isReady() measures from initializedAt_.
    gameId_ = std::move(gameId);
    initialized_ = true;
    ++initializeCount_;
    initializedAt_ = engine_.time().realtimeSinceStartup();
    LogInfo("ADS: service initialised for game {}", gameId_);
}

// A pinned answer replaces only the delay check: a placement pinned to true is still not ready
// before initialize() or while a card is showing.
bool Advertising::isReady(std::string_view placement) const {
    if (!initialized_ || showing()) return false;
    if (auto it = pinned_.find(placement); it != pinned_.end()) return it->second;
    return engine_.time().realtimeSinceStartup() - initializedAt_ >= readyDelay_;
}

// An empty optional removes the pin, so the placement goes back to following the delay.
void Advertising::setReady(std::string_view placement, std::optional<bool> ready) {
    if (ready) pinned_[std::string(placement)] = *ready;
    else if (auto it = pinned_.find(placement); it != pinned_.end()) pinned_.erase(it);
}

PromoCard* Advertising::card() const {
    PromoCard* c = card_.get();
    return c && !c->ended() ? c : nullptr;
}

int Advertising::shownCount(std::string_view placement) const {
    int n = 0;
    for (auto& p : shown_) n += p == placement ? 1 : 0;
    return n;
}

// On failure the callback runs before show() returns, and the placement is not added to shown_.
void Advertising::show(std::string_view placement, ResultCallback onResult) {
    if (!isReady(placement)) {
        LogInfo("ADS: nothing ready on placement \"{}\"", placement);
        if (onResult) onResult(AdResult::Failed);
        return;
    }
    shown_.emplace_back(placement);

    // The card lives beside the persistent objects so that a scene load behind it keeps it up.
    Scene& scene = engine_.persistentScene();
    GameObject& root = scene.createObject("PromoCard");
    root.addComponent<Canvas>().sortOrder = 1000;
    root.addComponent<Widget>().ignoreSafeArea = true;
    root.getComponent<Widget>()->stretch();
    root.addComponent<Image>().color = {0.05f, 0.04f, 0.06f, 1.0f};

    GameObject& title = scene.createObject("Title", &root);
    title.addComponent<Widget>().place({0.5f, 0.4f}, {0, 0}, {1400, 300});
    Text& text = title.addComponent<Text>();
    text.text = "Hush House\nEvery night the house is quieter. Rate us in the store!";
    text.fontSize = 64.0f;

    GameObject& close = scene.createObject("CloseButton", &root);
    close.addComponent<Widget>().place({1, 0}, {-60, 60}, {96, 96}, {1, 0});
    close.addComponent<Image>().color = {0.3f, 0.3f, 0.3f, 1.0f};
    Button& button = close.addComponent<Button>();
    GameObject& cross = scene.createObject("Label", &close);
    cross.addComponent<Widget>().stretch();
    cross.addComponent<Text>().text = "X";
    // Hidden until PromoCard::Play() turns it on after kCloseButtonDelay.
    close.setActive(false);

    PromoCard& card = root.addComponent<PromoCard>();
    card.rewarded = placement == kRewardedVideo;
    card.closeButton = &close;
    card.setCallback(std::move(onResult));
    button.addClickAction([&card] { card.Close(); }, &card);
    card_ = &card;
    LogInfo("ADS: showing the promo card on placement \"{}\"", placement);
}

void Advertising::closeCard() {
    if (PromoCard* c = card()) c->Close();
}

void PromoCard::start() { startRoutine(Play()); }

Routine PromoCard::Play() {
    co_await RealSeconds(kCloseButtonDelay);
    if (closeButton) closeButton->setActive(true);
    if (!rewarded) co_return;
    // The first wait counts towards the total, so the reward comes kRewardedLength after the
    // routine began.
    co_await RealSeconds(kRewardedLength - kCloseButtonDelay);
    watched_ = true;
    report(AdResult::Finished);
    Destroy(gameObject());
}

void PromoCard::Close() {
    // Only a rewarded card closed before its full length gives Skipped; a card without a reward
    // gives Finished whenever it is closed.
    report(rewarded && !watched_ ? AdResult::Skipped : AdResult::Finished);
    Destroy(gameObject());
}

// The first result wins. The flag is set before the callback runs, so a callback that closes the
// card again cannot cause a second report.
void PromoCard::report(AdResult result) {
    if (reported_) return;
    reported_ = true;
    if (auto cb = std::move(callback_)) cb(result);
}

}  // namespace hh
