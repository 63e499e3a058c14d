#pragma once
// A scene with one canvas and helpers that add widgets to it in a line each.
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace hh::test {

class UiFixture : public EngineFixture {
protected:
    Input& input() { return engine->service<Input>(); }
    UiSystem& ui() { return scene().system<UiSystem>(); }

    // An empty scene with a canvas; widgets are added after it is loaded.
    Canvas& makeCanvas() {
        loadScene([](Scene& s) { s.createObject("Canvas").addComponent<Canvas>(); });
        return *scene().find("Canvas")->getComponent<Canvas>();
    }
    GameObject& canvasObject() { return *scene().find("Canvas"); }

    // A widget with a solid image, anchored at `anchor` with its pivot there too.
    GameObject& panel(const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                      GameObject* parent = nullptr) {
        GameObject& o = scene().createObject(name, parent ? parent : &canvasObject());
        o.addComponent<Widget>().place(anchor, position, size, anchor);
        o.addComponent<Image>();
        return o;
    }
    Button& button(const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                   GameObject* parent = nullptr) {
        return panel(name, anchor, position, size, parent).addComponent<Button>();
    }
    // A frame with the interface laid out for the current screen.
    void frame() { engine->runFrame(); }
    void tap(int id, Vector2 p) {
        input().pointerDown(id, p);
        input().pointerUp(id);
    }
};

}  // namespace hh::test
