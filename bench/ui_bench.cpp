// The interface pass of one frame, headless: layout, hit testing of three pointers and the
// draw-list build, for a level interface of 60 widgets (buttons with labels, meters, sticks).
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace hh;

void buildInterface(Scene& s) {
    GameObject& canvas = s.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto widget = [&](const std::string& name, GameObject& parent, Vector2 anchor, Vector2 pos,
                      Vector2 size) -> GameObject& {
        GameObject& o = s.createObject(name, &parent);
        o.addComponent<Widget>().place(anchor, pos, size, anchor);
        o.addComponent<Image>().color = {0.2f, 0.2f, 0.2f, 0.8f};
        return o;
    };
    int count = 1;
    // 20 buttons with a label each (40 widgets).
    for (int i = 0; i < 20; ++i) {
        GameObject& b = widget("button" + std::to_string(i), canvas, {1, 1},
                               {-40.0f - (i % 5) * 170.0f, -40.0f - (i / 5) * 170.0f}, {150, 150});
        b.addComponent<Button>();
        GameObject& label = s.createObject("label", &b);
        label.addComponent<Widget>().stretch();
        label.addComponent<Text>().text = i % 2 ? "Open" : "Pick up";
        count += 2;
    }
    // 8 meters and sliders with a fill part (16 widgets).
    for (int i = 0; i < 8; ++i) {
        GameObject& o = widget("slider" + std::to_string(i), canvas, {0, 0}, {40, 40.0f + i * 60.0f}, {400, 40});
        Slider& slider = o.addComponent<Slider>();
        GameObject& fill = widget("fill", o, {0, 0}, {0, 0}, {0, 0});
        fill.getComponent<Widget>()->stretch();
        slider.fillRect = fill.getComponent<Widget>();
        slider.setValue(0.1f * static_cast<float>(i));
        count += 2;
    }
    // Move stick with knob, swipe area, food counter (5 widgets).
    GameObject& stick = widget("stick", canvas, {0, 1}, {100, -100}, {300, 300});
    stick.addComponent<MoveStick>();
    stick.getComponent<MoveStick>()->knob =
        widget("knob", stick, {0.5f, 0.5f}, {0, 0}, {100, 100}).getComponent<Widget>();
    widget("swipe", canvas, {1, 0}, {0, 0}, {900, 600}).addComponent<SwipeArea>();
    GameObject& food = widget("food", canvas, {0.5f, 0}, {0, 30}, {200, 60});
    food.addComponent<Text>().text = "0";
    count += 5;
    (void)count;  // 60 widgets under the canvas
}

// A window's interface pass: layout, three hit tests and the quads, built again only when the
// layout saw a change. Argument 0: nothing changes (the usual frame); 1: the food counter's
// text changes every frame; 2: the quads are built every frame whatever changed.
void BM_InterfacePass60Widgets(benchmark::State& state) {
    Engine engine;
    engine.setSceneBuilder("Bench", buildInterface);
    engine.loadSceneNow("Bench");
    Input& input = engine.service<Input>();
    input.setScreenSize(1280, 720);
    UiSystem& ui = engine.activeScene().system<UiSystem>();
    Text* food = engine.activeScene().find("food")->getComponent<Text>();
    ui.layout();
    ui.buildDrawList();  // fills the glyph atlas once
    float t = 0;
    int count = 0;
    for (auto _ : state) {
        t += 1.0f;
        if (state.range(0) == 1) food->text = std::to_string(++count % 10);
        ui.layout();
        benchmark::DoNotOptimize(ui.hitTest({250, 830}));
        benchmark::DoNotOptimize(ui.hitTest({1400.0f + t * 0.01f, 300}));
        benchmark::DoNotOptimize(ui.hitTest({1800, 1000}));
        const UiDrawList& list = state.range(0) == 2 ? ui.buildDrawList() : ui.currentDrawList();
        benchmark::DoNotOptimize(list.vertices.data());
        state.counters["quads"] = list.quadCount();
        state.counters["batches"] = static_cast<double>(list.batches.size());
    }
}
BENCHMARK(BM_InterfacePass60Widgets)->Arg(0)->Arg(1)->Arg(2);

// The same with the whole input frame: events routed, controls fed, edges computed.
void BM_InputFrameWithThreePointers(benchmark::State& state) {
    Engine engine;
    engine.setSceneBuilder("Bench", buildInterface);
    engine.loadSceneNow("Bench");
    Input& input = engine.service<Input>();
    engine.activeScene().system<UiSystem>();
    input.pointerDown(1, {250, 830});
    input.pointerDown(2, {1400, 300});
    float x = 0;
    for (auto _ : state) {
        x = x > 50 ? 0 : x + 1;
        input.pointerMove(1, {250 + x, 830});
        input.pointerMove(2, {1400 + x, 300});
        input.pointerDown(3, {1800, 1000});
        input.pointerUp(3);
        input.beginFrame();
        benchmark::DoNotOptimize(input.axis("Horizontal"));
    }
}
BENCHMARK(BM_InputFrameWithThreePointers);

}  // namespace

BENCHMARK_MAIN();
