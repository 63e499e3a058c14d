#pragma once
// Comfort options beside the game's own eight settings keys: inverted vertical look, the main
// camera's field of view and the head bob (with its landing dip). Each lives under a key of its
// own; an absent key reads as its default, so a store from before these options plays as before.
//
// ComfortOptions sits on an options window: it shows the stored values on its widgets when the
// window first shows and writes each change to the store at once. The player reads the
// values when its level starts and whenever its options window opens or closes; the field of
// view it follows every frame, so the slider shows its effect while the window is open.
// Brightness, the game controller and 3D sound are applied by ComfortDevices, the on-screen
// controls' size and floating stick by OnScreenControls on the day's canvas.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderQuality.h"
#include "platform/ui/Ui.h"

namespace hh {

class Renderer;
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

// float: gamma of the final image, 0.5 to 2 (each channel c shows as c^(1/gamma)); above 1
// lifts the dark greys. Absent reads 1, the picture as drawn.
inline constexpr std::string_view Brightness = "Brightness";
// float: size of the day's on-screen controls (sticks, run, jump, action buttons) as a fraction
// of their designed size, 0.5 to 2, scaled about their anchors. Absent reads 1.
inline constexpr std::string_view ControlSize = "ControlSize";
// int: non-zero lets the move stick float to where a thumb lands in the left third of the
// screen. Absent reads 0, the stick fixed in its corner.
inline constexpr std::string_view FloatingStick = "FloatingStick";
// int: 3D sound for headphones (HRTF): 1 on, 0 off. Absent leaves it to the system's audio
// settings (OpenAL Soft turns it on only where it detects headphones), as before the option.
inline constexpr std::string_view Hrtf = "Hrtf";
// float: game controller sticks, left (move) and right (look): dead zone as a fraction of full
// deflection, 0 to 0.9 (absent reads 0.2), and sensitivity, 0.25 to 3 (absent reads 1).
inline constexpr std::string_view PadMoveDeadZone = "PadMoveDeadZone";
inline constexpr std::string_view PadMoveSensitivity = "PadMoveSensitivity";
inline constexpr std::string_view PadLookDeadZone = "PadLookDeadZone";
inline constexpr std::string_view PadLookSensitivity = "PadLookSensitivity";

// int: how much the renderer draws: 0 low (the plain look), 1 medium, 2 high. Absent: chosen
// from the frame time of the first seconds of the first day, then stored.
inline constexpr std::string_view Quality = "Quality";

inline constexpr float MinBrightness = 0.5f, MaxBrightness = 2.0f;
inline constexpr float MinControlSize = 0.5f, MaxControlSize = 2.0f;
inline constexpr float DefaultPadDeadZone = 0.2f, MaxPadDeadZone = 0.9f;
inline constexpr float MinPadSensitivity = 0.25f, MaxPadSensitivity = 3.0f;
}  // namespace ComfortKeys

struct PadStickSettings {
    float deadZone = ComfortKeys::DefaultPadDeadZone;  // fraction of full deflection
    float sensitivity = 1.0f;
};

struct ComfortSettings {
    bool invertLook = false;
    float fieldOfView = ComfortKeys::DefaultFieldOfView;  // degrees, within the limits above
    bool headBob = true;
    float brightness = 1.0f;   // gamma
    float controlSize = 1.0f;  // fraction of the designed size
    bool floatingStick = false;
    std::optional<bool> hrtf;  // none: the system's choice
    PadStickSettings padMove, padLook;
    std::optional<RenderQuality> quality;  // none: not chosen yet
};

// The stored comfort options, defaults for absent keys, the field of view held to its limits.
ComfortSettings ReadComfortSettings(const SettingsStore& store);

// The vertical field of view alone (degrees, held to its limits), for the views that follow it
// every frame.
float ReadFieldOfView(const SettingsStore& store);

class ComfortOptions : public Component {
    HH_COMPONENT(ComfortOptions)
public:
    Ref<Toggle> invertLookToggle;
    Ref<Toggle> headBobToggle;
    Ref<Slider> fieldOfViewSlider;
    // Shows the field of view as a whole number of degrees.
    Ref<Text> fieldOfViewText;

    // The page of further options, over the window's card; hidden until asked for.
    Ref<GameObject> morePage;
    Ref<Slider> brightnessSlider;
    Ref<Text> brightnessText;  // the gamma, "1.0"
    Ref<Slider> controlSizeSlider;
    Ref<Text> controlSizeText;  // "100 %"
    Ref<Toggle> floatingStickToggle;
    Ref<Toggle> hrtfToggle;
    // The marks of the low, medium and high buttons (each bound to ChooseQuality); the chosen
    // one's shows.
    std::vector<Ref<GameObject>> qualityMarks;
    // One localised label for each AudioSystem::HrtfStatus, in its order, and one more for "off:
    // no headphones found" (the system's choice found none); the one that holds is shown.
    std::vector<Ref<GameObject>> hrtfStatusLabels;
    Ref<Slider> padMoveDeadZoneSlider;
    Ref<Slider> padMoveSensitivitySlider;
    Ref<Slider> padLookDeadZoneSlider;
    Ref<Slider> padLookSensitivitySlider;

    // On the window's first showing, before a finger can reach the widgets.
    void awake() override;
    // Keeps the sound status current while the window shows.
    void update() override;
    // The window closed: it opens again on its first page.
    void onDisable() override;

    void OpenMoreOptions();
    void CloseMoreOptions();
    // 0 low, 1 medium, 2 high.
    void ChooseQuality(int quality);

private:
    void showFieldOfView(float degrees);
    void bindMoreOptions(SettingsStore& store, const ComfortSettings& now);
    void showHrtfStatus();
    void showQuality(RenderQuality quality);
};

// The options that belong to the engine rather than to a scene: the renderer's brightness, the
// game controller's sticks and 3D sound. Follows the store every frame (made by the scene
// builders on their first scene), so a value written anywhere takes effect at once.
class ComfortDevices : public Service {
public:
    explicit ComfortDevices(Engine& engine) : engine_(engine) {}
    int order() const override { return -40; }  // after Input's, before the frame's updates
    void beginFrame() override;

private:
    // With no quality stored: the first day's frames are timed at high, then at medium, and the
    // best that keeps up with 60 frames a second is stored (low when neither does).
    void chooseQuality(Renderer* renderer);

    Engine& engine_;
    std::optional<bool> hrtfAsked_;
    struct QualityTrial {
        RenderQuality trying = RenderQuality::High;
        std::vector<float> frameTimes;  // seconds
    };
    std::optional<QualityTrial> trial_;
};

}  // namespace hh
