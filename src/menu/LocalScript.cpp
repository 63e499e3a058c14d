/*
 * Keeps one text label in the language stored in the settings, by polling the store rather than by
 * being told of a change. Enabling finds the Text on the same object and refreshes it at once,
 * then repeats the refresh on a timer. Each refresh reads the stored index and copies the matching
 * text into the label. The ten separate string fields are reached by index through one table of
 * member pointers, used for both filling and reading.
 */
#include "menu/LocalScript.h"

#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(LocalScript, [](auto& t) {
    t.field("langText0", &LocalScript::langText0);
    t.field("langText1", &LocalScript::langText1);
    t.field("langText2", &LocalScript::langText2);
    t.field("langText3", &LocalScript::langText3);
    t.field("langText4", &LocalScript::langText4);
    t.field("langText5", &LocalScript::langText5);
    t.field("langText6", &LocalScript::langText6);
    t.field("langText7", &LocalScript::langText7);
    t.field("langText8", &LocalScript::langText8);
    t.field("langText9", &LocalScript::langText9);
    t.field("label", &LocalScript::label);
    t.handler("UpdateLang", &LocalScript::UpdateLang);
})

namespace {
using Member = std::string LocalScript::*;
// The order matters: a language index is used directly as a position here. A missing entry would
// be a null member pointer, not a build error.
constexpr std::array<Member, LocalScript::kLanguages> kTexts{
    &LocalScript::langText0, &LocalScript::langText1, &LocalScript::langText2, &LocalScript::langText3,
    &LocalScript::langText4, &LocalScript::langText5, &LocalScript::langText6, &LocalScript::langText7,
    &LocalScript::langText8, &LocalScript::langText9};
}  // namespace

void LocalScript::setTexts(const std::array<std::string, kLanguages>& texts) {
    for (int i = 0; i < kLanguages; ++i) this->*kTexts[static_cast<size_t>(i)] = texts[static_cast<size_t>(i)];
}

// Does no range check; UpdateLang tests the index before it calls this.
const std::string& LocalScript::textFor(int index) const { return this->*kTexts[static_cast<size_t>(index)]; }

void LocalScript::onEnable() {
    label = gameObject().getComponent<Text>();
    // The first refresh is at once, so the label never shows a stale language; an earlier
    // schedule of this label is replaced rather than doubled.
    cancelInvoke("UpdateLang");
    UpdateLang();
    invokeRepeating("UpdateLang", kRefreshInterval, kRefreshInterval);
}

void LocalScript::UpdateLang() {
    const int index = engine().service<SettingsStore>().getInt(SettingsKeys::Language);
    // An index outside 0..9, or an object with no Text, leaves the label as it was.
    if (index < 0 || index >= kLanguages || !label) return;
    label->text = textFor(index);
}

}  // namespace hh
