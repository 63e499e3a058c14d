#pragma once
// The interface of one scene: lays out its canvases, routes pointers to widgets and builds the
// list of quads that the interface renderer draws.
//
// Pointers: a press goes to the topmost widget under it that takes presses (later siblings and
// deeper children are on top); the press then belongs to the nearest button, slider, toggle,
// stick or swipe area on that object or its parents until the pointer is released, wherever it
// moves. Hidden widgets and those with raycastTarget off take nothing. Several pointers work at
// once, each with its own owner. A press that no widget takes may still go to a floating stick
// whose area holds it (see Stick::floating).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/Ui.h"

namespace hh {

struct UiVertex {
    float x, y;        // screen pixels, top-left origin
    float u, v;        // texture coordinates
    float r, g, b, a;  // colour
    float textured;    // kQuadAtlas, kQuadPicture or kQuadWorn
};

// What a quad samples: the distance atlas (text and solid quads), the batch's picture, or the
// atlas with an eroded edge (the worn title face).
constexpr float kQuadAtlas = 0.0f, kQuadPicture = 1.0f, kQuadWorn = 2.0f;

struct UiBatch {
    std::shared_ptr<Texture> texture;  // null for atlas-only batches
    int firstVertex = 0;
    int vertexCount = 0;
};

struct UiDrawList {
    int width = 0, height = 0;  // screen pixels
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
    int quadCount() const { return static_cast<int>(vertices.size() / 6); }
};

class UiSystem : public SceneSystem, public PointerRouter {
public:
    explicit UiSystem(Scene& scene);
    ~UiSystem() override;
    int order() const override { return 100; }

    const Scene& routerScene() const override { return scene_; }
    // Computes every widget's rectangle for the screen size that Input holds.
    void layout() override;
    // One pointer event; true when a widget of this scene took it.
    bool routePointer(const PointerEvent& event) override;
    // After the frame's events: sticks, swipes and cancelled presses feed the input.
    void feedControls(Input& input) override;

    // Topmost widget at a point (reference pixels) that takes presses; null for none.
    Widget* hitTest(Vector2 point) const;
    // Quads of the whole interface for a screen of the last layout's size.
    const UiDrawList& buildDrawList();
    const UiDrawList& drawList() const { return drawList_; }

    void drawOverlay(int width, int height) override;
    void afterRoutines(float frameTime) override;
    // The scene's first frame has run (its components have started); presses count from then.
    bool started() const { return sceneStarted_; }

private:
    struct Node {
        GameObject* object;
        Widget* widget;  // null for a plain container
        Canvas* canvas;
    };
    enum class OwnerKind { None, Button, Slider, Toggle, Stick, Swipe };
    struct Capture {
        OwnerKind kind = OwnerKind::None;
        Ref<Component> owner;
        UiRect rect;             // owner's rectangle at the press
        std::string heldButton;  // virtual button held for a Button
    };

    void layoutChildren(GameObject& parent, const UiRect& parentRect, Canvas& canvas, bool atCanvas);
    void press(int id, Vector2 point);
    // A press on no widget, taken by a floating stick whose area holds it.
    bool pressFloatingStick(int id, Vector2 point);
    void move(Capture& c, int id, Vector2 point);
    void release(Capture& c, int id, Vector2 point);
    void cancel(Capture& c, int id);
    void setSliderFromPoint(Slider& slider, const UiRect& rect, Vector2 point);
    void setStickFromPoint(Stick& stick, const UiRect& rect, Vector2 point);
    void addQuad(const UiRect& screenRect, Color color, const std::shared_ptr<Texture>& texture, float u0, float v0,
                 float u1, float v1, bool worn = false);
    void addText(const Text& text, const UiRect& screenRect, float scale);

    Scene& scene_;
    Input& input_;
    std::vector<Node> nodes_;
    std::map<int, Capture> captures_;
    std::vector<std::pair<std::string, Vector2>> swipeFeed_;
    UiDrawList drawList_;
    TextFitCache textFits_;
    // The scene's first frame has run its start handlers; no press is taken before, since a
    // handler it reaches would run before its component has set itself up.
    bool sceneStarted_ = false;
};

}  // namespace hh
