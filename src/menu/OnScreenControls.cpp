/*
 * Records the built geometry of the listed controls once, then scales from those records, so
 * repeated changes of size never compound. Recording has to come before the first scaling; start()
 * and update() both see to it. The move stick's state gates both settings, so a press under way
 * keeps its behaviour and its size.
 */
#include "menu/OnScreenControls.h"

#include "menu/ComfortOptions.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(OnScreenControls, [](auto& t) {
    t.field("controls", &OnScreenControls::controls);
    t.field("moveStick", &OnScreenControls::moveStick);
})

void OnScreenControls::start() {
    rememberBuiltSizes();
    update();
}

// Runs once: a second pass after scaling would record scaled values as the built ones.
void OnScreenControls::rememberBuiltSizes() {
    if (remembered_) return;
    remembered_ = true;
    auto visit = [this](auto& self, GameObject& go) -> void {
        if (auto* w = go.getComponent<Widget>()) widgets_.push_back({w, w->anchoredPosition, w->size});
        if (auto* t = go.getComponent<Text>()) texts_.push_back({t, t->fontSize});
        for (Transform* child : go.transform().children()) self(self, child->gameObject());
    };
    for (auto& control : controls)
        if (GameObject* go = control.get()) {
            visit(visit, *go);
            // Set on the control's own widget only, not on its children.
            if (auto* w = go->getComponent<Widget>()) w->keepInsideSafeArea = true;
        }
}

void OnScreenControls::update() {
    const ComfortSettings& s = settings_.read(engine().service<SettingsStore>());
    if (moveStick) {
        // A stick held where it floated finishes that press as it began.
        if (!moveStick->held()) moveStick->floating = s.floatingStick;
    }
    // appliedSize_ starts at 1, so a stored size of 1 leaves the built layout untouched.
    if (s.controlSize == appliedSize_) return;
    // A held stick keeps its size until it is let go.
    if (moveStick && moveStick->held()) return;
    rememberBuiltSizes();
    applySize(s.controlSize);
}

// A built width of 200 becomes 300 at 1.5 and then 160 at 0.8, not 240. Refs that no longer
// resolve are skipped.
void OnScreenControls::applySize(float size) {
    for (auto& b : widgets_)
        if (Widget* w = b.widget.get()) {
            w->anchoredPosition = b.position * size;
            w->size = b.size * size;
        }
    for (auto& b : texts_)
        if (Text* t = b.text.get()) t->fontSize = b.fontSize * size;
    appliedSize_ = size;
}

}  // namespace hh
