/*
 * Prepares the loading screen in awake and then lets the FillProgress routine drive it until the
 * chosen level is loaded. The bar's fillAmount is the progress state itself, so awake resets it
 * before the routine starts. The level comes from RunState::selectedLevel, read when the bar is
 * full.
 */
#include "flow/LoadGame.h"

#include <string>

#include "flow/ADSControl.h"
#include "game/Levels.h"
#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Random.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(LoadGame, [](auto& t) {
    t.field("commercialShown", &LoadGame::commercialShown);
    t.field("progressImage", &LoadGame::progressImage);
    t.field("audioSource", &LoadGame::audioSource);
    t.field("hints", &LoadGame::hints);
    t.handler("ShowHint", &LoadGame::ShowHint);
    t.handler("ShowCommercial", &LoadGame::ShowCommercial);
})

void LoadGame::awake() {
    audioSource = gameObject().getComponent<AudioSource>();
    if (audioSource) audioSource->volume = engine().service<SettingsStore>().getFloat(SettingsKeys::MusicVolume);
    ShowHint();
    commercialShown = false;
    if (progressImage) progressImage->fillAmount = 0.0f;
    startRoutine(FillProgress());
}

// Hides the whole list before showing one, so calling it again swaps the hint. An empty list
// returns before the random index is drawn.
void LoadGame::ShowHint() {
    for (auto& hint : hints)
        if (hint) hint->setActive(false);
    if (hints.empty()) return;
    const int k = random().range(0, static_cast<int>(hints.size()));
    if (auto& hint = hints[static_cast<size_t>(k)]) hint->setActive(true);
}

void LoadGame::ShowCommercial() {
    commercialShown = true;
    ADSControl::ShowSimpleAd(engine());
}

// Tests the bar at the top of the loop, so the level loads right after the filling step with no
// further wait. Steps of 0.22 reach 1.10 on the fifth and steps of 0.15 reach 1.05 on the seventh,
// so a load takes five to seven steps. Without a bar the routine ends at once and no level is
// loaded.
Routine LoadGame::FillProgress() {
    if (!progressImage) co_return;
    while (true) {
        if (progressImage->fillAmount >= kFullAt) {
            engine().loadScene(std::to_string(RunState::selectedLevel));
            co_return;
        }
        co_await Seconds(random().range(kMinStepWait, kMaxStepWait));
        progressImage->fillAmount += random().range(kMinStepFill, kMaxStepFill);
        ++steps_;
        // commercialShown keeps later steps from asking again: with steps of 0.22 the bar passes
        // 0.6 on the third, at 0.66.
        if (!commercialShown && progressImage->fillAmount >= kCommercialAt && !ADSControl::adsSwitchedOff)
            ShowCommercial();
    }
}

}  // namespace hh
