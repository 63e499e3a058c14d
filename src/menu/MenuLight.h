#pragma once
// The main menu's backdrop: a picture of the house over the menu's plain page, lit by one cold
// light that wavers slowly and now and then fails for an instant. At the low picture quality the
// page stays plain, as it always was; it follows the stored choice, so picking a quality in the
// menu's own options shows or hides the picture at once. Without a picture (on the splash) it
// draws the picture a slice a frame, so that the menu finds it ready. Nothing is drawn headless.
#include "game/SettingsKeys.h"
#include "platform/core/Component.h"

namespace hh {

class MenuLight : public Component {
    HH_COMPONENT(MenuLight)
public:
    // An object with an Image for the picture; hidden while the page stays plain.
    Ref<GameObject> picture;

    void update() override;

    // The light's strength, 0..1, `seconds` into the menu: the same every run.
    static float Strength(float seconds);

private:
    bool drawn() const;

    ComfortSettingsReader settings_;
    float seconds_ = 0.0f;
    bool painted_ = false;
};

}  // namespace hh
