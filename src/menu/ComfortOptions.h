#pragma once
// Comfort options beside the game's own eight settings keys: inverted vertical look, the main
// camera's field of view and the head bob (with its landing dip). Each lives under a key of its
// own; an absent key reads as its default, so a store from before these options plays as before.
//
// ComfortOptions sits on an options window: it shows the stored values on its widgets when the
// window first shows and writes each change to the store at once. The player reads the
// values when its level starts and whenever its options window opens or closes.
#include <string_view>

#include "platform/Component.h"
#include "platform/Ui.h"

namespace hh {

class SettingsStore;

namespace ComfortKeys {
// int: non-zero turns the vertical look upside down (pushing up looks down). Absent reads 0.
inline constexpr std::string_view InvertLook = "InvertLook";
// float: vertical field of view of the player's camera, degrees, 60 to 100. Absent reads 65.
inline constexpr std::string_view FieldOfView = "FieldOfView";
// int: 0 keeps the camera still while walking and landing; absent or non-zero bobs.
inline constexpr std::string_view HeadBob = "HeadBob";

inline constexpr float DefaultFieldOfView = 65.0f;
inline constexpr float MinFieldOfView = 60.0f;
inline constexpr float MaxFieldOfView = 100.0f;
}  // namespace ComfortKeys

struct ComfortSettings {
    bool invertLook = false;
    float fieldOfView = ComfortKeys::DefaultFieldOfView;  // degrees, within the limits above
    bool headBob = true;
};

// The stored comfort options, defaults for absent keys, the field of view held to its limits.
ComfortSettings ReadComfortSettings(const SettingsStore& store);

class ComfortOptions : public Component {
    HH_COMPONENT(ComfortOptions)
public:
    Ref<Toggle> invertLookToggle;
    Ref<Toggle> headBobToggle;
    Ref<Slider> fieldOfViewSlider;
    // Shows the field of view as a whole number of degrees.
    Ref<Text> fieldOfViewText;

    // On the window's first showing, before a finger can reach the widgets.
    void awake() override;

private:
    void showFieldOfView(float degrees);
};

}  // namespace hh
