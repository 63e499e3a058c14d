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

    // What the interface shows: every widget's rectangle and the quads, as flat numbers.
    struct Shown {
        std::vector<float> rects;
        std::vector<float> quads;
        bool operator==(const Shown&) const = default;
    };
    Shown shown(const UiDrawList& list) {
        Shown out;
        for (Widget* w : scene().findComponents<Widget>(true))
            for (float v : {w->rect().x, w->rect().y, w->rect().width, w->rect().height}) out.rects.push_back(v);
        for (const UiVertex& v : list.vertices)
            for (float f : {v.x, v.y, v.u, v.v, v.r, v.g, v.b, v.a, v.textured}) out.quads.push_back(f);
        for (const UiBatch& b : list.batches)
            for (int i : {b.firstVertex, b.vertexCount}) out.quads.push_back(static_cast<float>(i));
        return out;
    }
    // The interface as the running system keeps it (laid out again only if it saw a change).
    Shown shownNow() {
        ui().layout();
        return shown(ui().currentDrawList());
    }
    // The interface worked out from nothing by a system that has seen no earlier frame.
    Shown shownFromScratch() {
        UiSystem fresh(scene());
        fresh.layout();
        return shown(fresh.buildDrawList());
    }
};

}  // namespace hh::test
