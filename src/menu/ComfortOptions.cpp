#include "menu/ComfortOptions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/FieldTable.h"
#include "platform/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(ComfortOptions, [](auto& t) {
    t.field("invertLookToggle", &ComfortOptions::invertLookToggle);
    t.field("headBobToggle", &ComfortOptions::headBobToggle);
    t.field("fieldOfViewSlider", &ComfortOptions::fieldOfViewSlider);
    t.field("fieldOfViewText", &ComfortOptions::fieldOfViewText);
})

ComfortSettings ReadComfortSettings(const SettingsStore& store) {
    using namespace ComfortKeys;
    ComfortSettings s;
    s.invertLook = store.getInt(InvertLook) != 0;
    if (store.hasKey(FieldOfView)) {
        const float stored = store.getFloat(FieldOfView);
        if (std::isfinite(stored)) s.fieldOfView = std::clamp(stored, MinFieldOfView, MaxFieldOfView);
    }
    s.headBob = !store.hasKey(HeadBob) || store.getInt(HeadBob) != 0;
    return s;
}

void ComfortOptions::awake() {
    SettingsStore& store = engine().service<SettingsStore>();
    const ComfortSettings now = ReadComfortSettings(store);
    // Widgets take the stored values before listening, so showing them writes nothing.
    if (invertLookToggle) {
        invertLookToggle->setIsOn(now.invertLook);
        invertLookToggle->onValueChanged.push_back(
            [&store](bool on) { store.setInt(ComfortKeys::InvertLook, on ? 1 : 0); });
    }
    if (headBobToggle) {
        headBobToggle->setIsOn(now.headBob);
        headBobToggle->onValueChanged.push_back([&store](bool on) { store.setInt(ComfortKeys::HeadBob, on ? 1 : 0); });
    }
    if (fieldOfViewSlider) {
        fieldOfViewSlider->setMinValue(ComfortKeys::MinFieldOfView);
        fieldOfViewSlider->setMaxValue(ComfortKeys::MaxFieldOfView);
        fieldOfViewSlider->setValue(now.fieldOfView);
        Ref<ComfortOptions> self(this);
        fieldOfViewSlider->onValueChanged.push_back([&store, self](float degrees) {
            store.setFloat(ComfortKeys::FieldOfView, degrees);
            if (self) self->showFieldOfView(degrees);
        });
    }
    showFieldOfView(now.fieldOfView);
}

void ComfortOptions::showFieldOfView(float degrees) {
    if (fieldOfViewText) fieldOfViewText->text = std::to_string(static_cast<int>(std::lround(degrees))) + "\u00b0";
}

}  // namespace hh
