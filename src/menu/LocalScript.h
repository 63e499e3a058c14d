#pragma once
// A localised text label: the label's text in each of up to ten languages, set from the stored
// "Language" when enabled and every 3 s after.
//
// The texts are ten plain fields, langText0 .. langText9, one a language index; a scene builder
// fills them from a row of the localisation table (LocalisationTable::textsFor(key)), so the
// label needs no table at run time and a designer can still override one text.
#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

namespace hh {

class LocalScript : public Component {
    HH_COMPONENT(LocalScript)
public:
    static constexpr int kLanguages = 10;
    // Game seconds between refreshes.
    static constexpr float kRefreshInterval = 3.0f;

    std::string langText0, langText1, langText2, langText3, langText4;
    std::string langText5, langText6, langText7, langText8, langText9;
    // The text label on this object; found when enabled.
    Ref<Text> label;

    void onEnable() override;
    void UpdateLang();

    // Fills the ten texts, index 0..9.
    void setTexts(const std::array<std::string, kLanguages>& texts);
    const std::string& textFor(int index) const;
};

}  // namespace hh
