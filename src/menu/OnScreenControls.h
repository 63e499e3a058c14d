#pragma once
// The player's choices for the day's on-screen controls: their size and a floating move stick.
//
// On the day's canvas. Every frame it compares the stored size (SettingsKeys::ControlSize) with
// the one it last applied and, when they differ, scales each control object and everything in
// it about the control's anchor: positions, sizes and text sizes times the size, from the values
// the scene was built with. Scaled controls are kept inside the screen's safe area. The stored
// floating-stick choice (SettingsKeys::FloatingStick) goes to the move stick the same way.
#include <vector>

#include "game/SettingsKeys.h"
#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

namespace hh {

class OnScreenControls : public Component {
    HH_COMPONENT(OnScreenControls)
public:
    // Scene-set: the touch controls (sticks, buttons) whose size follows the option.
    std::vector<Ref<GameObject>> controls;
    Ref<MoveStick> moveStick;

    void start() override;
    void update() override;

    // The size last applied (fraction of the built size).
    float appliedSize() const { return appliedSize_; }

private:
    struct WidgetBase {
        Ref<Widget> widget;
        Vector2 position, size;
    };
    struct TextBase {
        Ref<Text> text;
        float fontSize;
    };
    void rememberBuiltSizes();
    void applySize(float size);

    std::vector<WidgetBase> widgets_;
    std::vector<TextBase> texts_;
    bool remembered_ = false;
    float appliedSize_ = 1.0f;
    ComfortSettingsReader settings_;
};

}  // namespace hh
