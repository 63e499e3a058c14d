#include "menu/CaptionsOption.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(CaptionsOption, [](auto& t) { t.field("captionsToggle", &CaptionsOption::captionsToggle); })

void CaptionsOption::awake() {
    if (!captionsToggle) return;
    SettingsStore& store = engine().service<SettingsStore>();
    // The toggle takes the stored value before listening, so showing it writes nothing.
    captionsToggle->setIsOn(CaptionsOn(store));
    captionsToggle->onValueChanged.push_back([&store](bool on) { store.setInt(SettingsKeys::Captions, on ? 1 : 0); });
}

}  // namespace hh
