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
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Compat.h"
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
    // Different for every build of any list in the process: the same version means the same
    // quads, so a renderer may keep what it uploaded.
    std::uint64_t version = 0;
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
    // Computes every widget's rectangle for the screen size that Input holds; does nothing
    // when nothing it reads has changed since the last time.
    void layout() override;
    // How many times the rectangles were worked out again (a frame that changed nothing
    // leaves it as it was).
    std::uint64_t layoutCount() const { return layoutCount_; }
    // One pointer event; true when a widget of this scene took it.
    bool routePointer(const PointerEvent& event) override;
    // After the frame's events: sticks, swipes and cancelled presses feed the input.
    void feedControls(Input& input) override;

    // Topmost widget at a point (reference pixels) that takes presses; null for none.
    Widget* hitTest(Vector2 point) const;
    // Quads of the whole interface for a screen of the last layout's size, built now.
    const UiDrawList& buildDrawList();
    // The same, built again only when the last layout changed something.
    const UiDrawList& currentDrawList();
    const UiDrawList& drawList() const { return drawList_; }

    void drawOverlay(int width, int height) override;
    void afterRoutines(float frameTime) override;
    // The scene's first frame has run (its components have started); presses count from then.
    bool started() const { return sceneStarted_; }

private:
    // The parts of an object the interface reads, found once a layout.
    struct Parts {
        Widget* widget = nullptr;  // null for a plain container
        Image* image = nullptr;
        Text* text = nullptr;
        Button* button = nullptr;
        Slider* slider = nullptr;
        Toggle* toggle = nullptr;
        Stick* stick = nullptr;
        SwipeArea* swipe = nullptr;
    };
    struct Node {
        GameObject* object;
        Widget* widget;  // null for a plain container
        Canvas* canvas;
        Parts parts;
    };
    // Bytes of everything the last layout and draw list were made from, written afresh each
    // time and compared with the last record in one go: a value changed anywhere (fields are
    // written directly by game code, scripts and field tables) shows as a difference, so
    // nothing is left stale.
    class InputRecord {
    public:
        void begin() { at_ = 0; }
        void putBytes(const unsigned char* data, std::size_t size) {
            if (size == 0) return;
            if (at_ + size > next_.size()) grow(size);
            std::memcpy(next_.data() + at_, data, size);
            at_ += size;
        }
        template <class T>
        requires(!std::is_pointer_v<T>) void put(const T& value) {
            static_assert(std::is_trivially_copyable_v<T>);
            putBytes(reinterpret_cast<const unsigned char*>(&value), sizeof(T));
        }
        // Which object: its address.
        void put(const void* pointer) { put(BitCast<std::uintptr_t>(pointer)); }
        void put(const std::string& s);
        // True when what was written differs from the record before.
        bool end();

    private:
        void grow(std::size_t size);
        std::vector<unsigned char> next_;  // being written; its first at_ bytes hold this record
        std::vector<unsigned char> last_;
        std::size_t at_ = 0;
    };
    enum class OwnerKind { None, Button, Slider, Toggle, Stick, Swipe };
    struct Capture {
        OwnerKind kind = OwnerKind::None;
        Ref<Component> owner;
        UiRect rect;             // owner's rectangle at the press
        std::string heldButton;  // virtual button held for a Button
    };

    void relayout();
    void layoutChildren(GameObject& parent, const Parts& parentParts, const UiRect& parentRect, Canvas& canvas,
                        bool atCanvas);
    // Writes what the layout and the draw list read; true when any of it changed.
    bool recordInputs();
    void recordNode(const Node& n);
    // The same objects with the same parts, in the same order.
    static bool sameNodes(const std::vector<Node>& a, const std::vector<Node>& b);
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
    static Parts partsOf(const GameObject& o);
    // partsOf, kept while the scene's structure stays as it was: finding parts asks every
    // component of an object for each kind, most of a layout's cost.
    const Parts& partsFor(const GameObject& o);

    Scene& scene_;
    Input& input_;
    std::vector<Node> nodes_;
    std::vector<Node> previousNodes_;  // the layout's before the last one
    // The last layout changed something the record holds (a slider's fill, a toggle's mark, a
    // stick's knob), or woke handlers that may have.
    bool layoutWroteInputs_ = false;
    std::unordered_map<const GameObject*, Parts> parts_;
    std::uint64_t partsStructure_ = 0;  // the scene's structure version parts_ was found in
    std::map<int, Capture> captures_;
    std::vector<std::pair<std::string, Vector2>> swipeFeed_;
    UiDrawList drawList_;
    TextFitCache textFits_;
    InputRecord inputs_;
    bool laidOut_ = false;
    std::uint64_t laidOutStructure_ = 0;
    std::uint64_t layoutCount_ = 0;
    std::uint64_t drawnLayout_ = 0;  // layoutCount_ when drawList_ was built
    bool referenceKnown_ = false;
    Vector2 referenceSize_{0.0f};
    // The scene's first frame has run its start handlers; no press is taken before, since a
    // handler it reaches would run before its component has set itself up.
    bool sceneStarted_ = false;
};

}  // namespace hh
