#pragma once
// Comfort options beside the game's own eight settings keys: inverted vertical look, the main
// camera's field of view and the head bob (with its landing dip). Their keys, defaults and
// ranges are in game/SettingsKeys.h.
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

#include "game/SettingsKeys.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderQuality.h"
#include "platform/ui/Ui.h"

namespace hh {

class Renderer;
class SettingsStore;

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
    ComfortSettingsReader settings_;
    std::optional<bool> hrtfAsked_;
    struct QualityTrial {
        RenderQuality trying = RenderQuality::High;
        std::vector<float> frameTimes;  // seconds
    };
    std::optional<QualityTrial> trial_;
};

}  // namespace hh
