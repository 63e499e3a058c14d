/*
 * Joins the options widgets to the settings store, and the store to the engine's devices.
 * ComfortOptions fills its widgets from the store in awake and lets their callbacks write changes
 * back. ComfortDevices reads the same store at the start of a frame and passes the values to the
 * renderer, input and audio. The two classes do not call each other: the store is their link.
 * While no quality is stored, ComfortDevices times frames of a day's house and stores the level it
 * settles on.
 */
#include "menu/ComfortOptions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(ComfortOptions, [](auto& t) {
    t.field("invertLookToggle", &ComfortOptions::invertLookToggle);
    t.field("headBobToggle", &ComfortOptions::headBobToggle);
    t.field("fieldOfViewSlider", &ComfortOptions::fieldOfViewSlider);
    t.field("fieldOfViewText", &ComfortOptions::fieldOfViewText);
    t.field("morePage", &ComfortOptions::morePage);
    t.field("brightnessSlider", &ComfortOptions::brightnessSlider);
    t.field("brightnessText", &ComfortOptions::brightnessText);
    t.field("controlSizeSlider", &ComfortOptions::controlSizeSlider);
    t.field("controlSizeText", &ComfortOptions::controlSizeText);
    t.field("floatingStickToggle", &ComfortOptions::floatingStickToggle);
    t.field("hrtfToggle", &ComfortOptions::hrtfToggle);
    t.field("qualityMarks", &ComfortOptions::qualityMarks);
    t.field("hrtfStatusLabels", &ComfortOptions::hrtfStatusLabels);
    t.field("padMoveDeadZoneSlider", &ComfortOptions::padMoveDeadZoneSlider);
    t.field("padMoveSensitivitySlider", &ComfortOptions::padMoveSensitivitySlider);
    t.field("padLookDeadZoneSlider", &ComfortOptions::padLookDeadZoneSlider);
    t.field("padLookSensitivitySlider", &ComfortOptions::padLookSensitivitySlider);
    t.handler("OpenMoreOptions", &ComfortOptions::OpenMoreOptions);
    t.handler("CloseMoreOptions", &ComfortOptions::CloseMoreOptions);
    t.handler("ChooseQuality", &ComfortOptions::ChooseQuality);
})

void ComfortOptions::awake() {
    SettingsStore& store = engine().service<SettingsStore>();
    const ComfortSettings now = ReadComfortSettings(store);
    // Widgets take the stored values before listening, so showing them writes nothing.
    if (invertLookToggle) {
        invertLookToggle->setIsOn(now.invertLook);
        invertLookToggle->onValueChanged.push_back(
            [&store](bool on) { store.setInt(SettingsKeys::InvertLook, on ? 1 : 0); });
    }
    if (headBobToggle) {
        headBobToggle->setIsOn(now.headBob);
        headBobToggle->onValueChanged.push_back([&store](bool on) { store.setInt(SettingsKeys::HeadBob, on ? 1 : 0); });
    }
    if (fieldOfViewSlider) {
        fieldOfViewSlider->setMinValue(SettingsKeys::FieldOfView.min);
        fieldOfViewSlider->setMaxValue(SettingsKeys::FieldOfView.max);
        fieldOfViewSlider->setValue(now.fieldOfView);
        // The slider keeps the callback, so it holds a Ref to the component and tests it before
        // use.
        Ref<ComfortOptions> self(this);
        fieldOfViewSlider->onValueChanged.push_back([&store, self](float degrees) {
            store.setFloat(SettingsKeys::FieldOfView, degrees);
            if (self) self->showFieldOfView(degrees);
        });
    }
    // Outside the slider's branch, so the number is filled in even when no slider is set.
    showFieldOfView(now.fieldOfView);
    bindMoreOptions(store, now);
}

void ComfortOptions::showFieldOfView(float degrees) {
    if (fieldOfViewText) fieldOfViewText->text = std::to_string(static_cast<int>(std::lround(degrees))) + "\u00b0";
}

// --- the page of further options ---

namespace {

// A slider over [lo, hi] showing `value`, writing `key` on every change and calling `shown`
// with the new value (for its number).
void BindSlider(Slider* slider, SettingsStore& store, const SettingKey& key, float value,
                const std::function<void(float)>& shown = {}) {
    // Before the slider test, so a label without a slider still shows its number.
    if (shown) shown(value);
    if (!slider) return;
    slider->setMinValue(key.min);
    slider->setMaxValue(key.max);
    slider->setValue(value);
    // The callback outlives this call: the key's name and `shown`, which may be a temporary, are
    // captured by value. The store is held by reference and has to outlast the callback.
    slider->onValueChanged.push_back([&store, name = key.name, shown](float v) {
        store.setFloat(name, v);
        if (shown) shown(v);
    });
}

// `key` is a view and the callback copies just the view, so callers must pass a name whose
// characters live as long as the toggle.
void BindToggle(Toggle* toggle, SettingsStore& store, std::string_view key, bool on) {
    if (!toggle) return;
    toggle->setIsOn(on);
    toggle->onValueChanged.push_back([&store, key](bool v) { store.setInt(key, v ? 1 : 0); });
}

}  // namespace

void ComfortOptions::bindMoreOptions(SettingsStore& store, const ComfortSettings& now) {
    using namespace SettingsKeys;
    Ref<Text> gammaText = brightnessText, sizeText = controlSizeText;
    BindSlider(brightnessSlider.get(), store, Brightness, now.brightness, [gammaText](float v) {
        if (gammaText) gammaText->text = fmt::format("{:.1f}", v);
    });
    BindSlider(controlSizeSlider.get(), store, ControlSize, now.controlSize, [sizeText](float v) {
        if (sizeText) sizeText->text = fmt::format("{} %", static_cast<int>(std::lround(v * 100.0f)));
    });
    BindToggle(floatingStickToggle.get(), store, FloatingStick, now.floatingStick);
    // Before the player chooses, the toggle shows what the system chose.
    const auto status = engine().findService<AudioSystem>() ? engine().findService<AudioSystem>()->hrtfStatus()
                                                            : AudioSystem::HrtfStatus::NotAvailable;
    const bool systemOn = status == AudioSystem::HrtfStatus::On ||
                          status == AudioSystem::HrtfStatus::OnHeadphonesDetected ||
                          status == AudioSystem::HrtfStatus::Forced;
    // This only sets the toggle: the key stays absent, and the choice with the system, until the
    // toggle changes.
    BindToggle(hrtfToggle.get(), store, Hrtf, now.hrtf.value_or(systemOn));
    BindSlider(padMoveDeadZoneSlider.get(), store, PadMoveDeadZone, now.padMove.deadZone);
    BindSlider(padMoveSensitivitySlider.get(), store, PadMoveSensitivity, now.padMove.sensitivity);
    BindSlider(padLookDeadZoneSlider.get(), store, PadLookDeadZone, now.padLook.deadZone);
    BindSlider(padLookSensitivitySlider.get(), store, PadLookSensitivity, now.padLook.sensitivity);
    if (morePage) morePage->setActive(false);
    showHrtfStatus();
    const Renderer* renderer = engine().findService<Renderer>();
    // With nothing stored the mark follows the level the renderer has now; without a renderer it
    // falls on low.
    showQuality(now.quality.value_or(renderer ? renderer->quality() : RenderQuality::Low));
}

void ComfortOptions::update() {
    if (morePage && morePage->activeInHierarchy()) showHrtfStatus();
}

void ComfortOptions::onDisable() { CloseMoreOptions(); }

void ComfortOptions::showHrtfStatus() {
    if (hrtfStatusLabels.empty()) return;
    const AudioSystem* audio = engine().findService<AudioSystem>();
    const auto status = audio ? audio->hrtfStatus() : AudioSystem::HrtfStatus::NotAvailable;
    auto shown = static_cast<std::size_t>(status);
    // Left to the system, "off" means it found no headphones to turn it on for.
    const bool leftToSystem = !engine().service<SettingsStore>().hasKey(SettingsKeys::Hrtf);
    // The extra label is the last one: of six labels, index 5 replaces the one for Off.
    if (status == AudioSystem::HrtfStatus::Off && leftToSystem) shown = hrtfStatusLabels.size() - 1;
    // Touches only labels whose state differs, since update runs this each frame while the page
    // shows. An index past the end of the list leaves them all hidden.
    for (std::size_t i = 0; i < hrtfStatusLabels.size(); ++i)
        if (GameObject* label = hrtfStatusLabels[i].get(); label && label->activeSelf() != (i == shown))
            label->setActive(i == shown);
}

void ComfortOptions::OpenMoreOptions() {
    if (!morePage) return;
    // Over everything else on the card, whatever the builder added after it.
    morePage->transform().setAsLastSibling();
    morePage->setActive(true);
    showHrtfStatus();
}

void ComfortOptions::CloseMoreOptions() {
    if (morePage) morePage->setActive(false);
}

// Stores the choice and moves the mark; the renderer is not touched here.
// ComfortDevices::beginFrame takes the value from the store, sets it and drops a quality trial
// still running.
void ComfortOptions::ChooseQuality(int quality) {
    const RenderQuality chosen = RenderQualityFromInt(quality);
    engine().service<SettingsStore>().setInt(SettingsKeys::Quality, static_cast<int>(chosen));
    showQuality(chosen);
}

void ComfortOptions::showQuality(RenderQuality quality) {
    for (std::size_t i = 0; i < qualityMarks.size(); ++i)
        if (GameObject* mark = qualityMarks[i].get()) mark->setActive(static_cast<int>(i) == static_cast<int>(quality));
}

// --- ComfortDevices ---

void ComfortDevices::beginFrame() {
    const ComfortSettings& s = settings_.read(engine_.service<SettingsStore>());
    if (Renderer* renderer = engine_.findService<Renderer>()) {
        renderer->setGamma(s.brightness);
        if (s.quality) {
            renderer->setQuality(*s.quality);
            trial_.reset();
        } else {
            chooseQuality(renderer);
        }
    }
    if (Input* input = engine_.findService<Input>()) {
        input->moveStick = {s.padMove.deadZone, s.padMove.sensitivity};
        input->lookStick = {s.padLook.deadZone, s.padLook.sensitivity};
    }
    // A device reset is heavy: only when the choice changes (and never while left to the system).
    if (s.hrtf && s.hrtf != hrtfAsked_)
        if (AudioSystem* audio = engine_.findService<AudioSystem>()) {
            audio->setHrtf(*s.hrtf);
            // Noted only once the audio system has been asked: without one, the choice is tried
            // again next frame.
            hrtfAsked_ = s.hrtf;
        }
}

namespace {

constexpr std::size_t kSettleFrames = 30;  // loading's hitches, not the house's cost
constexpr std::size_t kTrialFrames = 150;  // 2.5 s at 60 frames a second
// 1/55 s is about 18.2 ms, a little over the 16.7 ms of a 60 fps frame, so slight timing noise
// does not fail a level.
constexpr float kKeepsUp = 1.0f / 55.0f;   // seconds: a median frame this short holds 60 fps

}  // namespace

// Adds one frame time a call and acts on the count: frames 1 to 30 settle, the 30th sets the level
// on trial, 31 to 60 settle again and 61 to 210 are timed. High is tried first; if it is too slow,
// medium is timed the same way; low is taken untimed when both fail.
void ComfortDevices::chooseQuality(Renderer* renderer) {
    // Only a day's house tells what the game costs; the menus cost nothing.
    const RenderSettings* look = engine_.activeScene().findSystem<RenderSettings>();
    // Frames that fail this test are not counted, and a trial under way keeps what it has
    // gathered.
    if (!renderer->ready() || !look || !look->bakedHouse) return;
    if (!trial_) trial_ = QualityTrial{};
    // The day's first frames (loading's hitches) and the first after a change (merging and
    // uploading) say nothing of the steady cost: they are left out.
    trial_->frameTimes.push_back(engine_.time().unscaledDeltaTime());
    const std::size_t seen = trial_->frameTimes.size();
    if (seen == kSettleFrames) renderer->setQuality(trial_->trying);
    if (seen < 2 * kSettleFrames + kTrialFrames) return;
    std::vector<float> timed(trial_->frameTimes.begin() + 2 * kSettleFrames, trial_->frameTimes.end());
    // nth_element puts the middle value in place without sorting the rest: of 150 times, index 75.
    // A few long hitches hardly move the median, where they would pull up a mean.
    std::nth_element(timed.begin(), timed.begin() + static_cast<std::ptrdiff_t>(timed.size() / 2), timed.end());
    const float median = timed[timed.size() / 2];
    const bool keepsUp = median <= kKeepsUp;
    if (!keepsUp && trial_->trying == RenderQuality::High) {
        trial_->trying = RenderQuality::Medium;
        // The 29 zeros stand in for the first settling frames, so the next counted frame is the
        // 30th and sets medium. They lie within the first 60 entries, which are left out of the
        // timing, and medium is judged 181 counted frames from here.
        trial_->frameTimes.assign(kSettleFrames - 1, 0.0f);  // straight on to the change
        return;
    }
    // A median of 20 ms at high leads to the trial of medium; there 17 ms keeps medium and 19 ms
    // gives low.
    const RenderQuality chosen = keepsUp ? trial_->trying : RenderQuality::Low;
    renderer->setQuality(chosen);
    // Once stored, the level reaches the renderer through beginFrame's stored branch, and no new
    // trial starts while the key is there.
    engine_.service<SettingsStore>().setInt(SettingsKeys::Quality, static_cast<int>(chosen));
    LogInfo("RENDER: quality {} chosen (median frame {:.1f} ms)", static_cast<int>(chosen), median * 1000.0f);
    trial_.reset();
}

}  // namespace hh
