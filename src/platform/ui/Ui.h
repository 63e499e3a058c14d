#pragma once
// Interface widgets. Every widget is a scene object with a `Widget` (its rectangle) and one of
// the parts below; showing and hiding is setActive on the object, like any other object.
//
// Coordinates are reference pixels of a 1920x1080 design, origin at the top-left corner of the
// parent rectangle, +y down. Anchors are fractions of the parent rectangle (0,0 top-left,
// 1,1 bottom-right); the pivot is a fraction of the widget's own rectangle.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Texture.h"

namespace hh {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;  // reference pixels, top-left corner
    bool contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const UiRect&) const = default;
};

// The root of an interface: scales the 1920x1080 reference to the screen.
class Canvas : public Component {
    HH_COMPONENT(Canvas)
public:
    // Reference resolution (pixels).
    float referenceWidth = 1920.0f;
    float referenceHeight = 1080.0f;
    // 0 scales to match the screen's width, 1 its height; between blends the two (in log
    // space), so that layouts from 4:3 to 21:9 keep their proportions.
    float matchWidthOrHeight = 1.0f;
    // Higher draws on top and gets presses first.
    int sortOrder = 0;
    // Keeps the children inside the screen's safe area.
    bool useSafeArea = true;

    void awake() override;

    // Screen pixels per reference pixel, and the canvas size in reference pixels, from the last
    // layout.
    float scale() const { return scale_; }
    Vector2 size() const { return size_; }
    // The rectangle children are laid out in (the safe area).
    const UiRect& safeRect() const { return safeRect_; }

private:
    friend class UiSystem;
    float scale_ = 1.0f;
    Vector2 size_{1920.0f, 1080.0f};
    UiRect safeRect_{0, 0, 1920, 1080};
};

class Widget : public Component {
    HH_COMPONENT(Widget)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    // Offset of the pivot from its anchor point (reference pixels).
    Vector2 anchoredPosition{0.0f, 0.0f};
    // Size added to the span between the anchors; with both anchors equal it is the size.
    Vector2 size{100.0f, 100.0f};
    // Takes presses (with an image or a control on the object); off lets them through.
    bool raycastTarget = true;
    // A child of the canvas laid out over the whole screen, ignoring the safe area
    // (backgrounds, full-screen cards).
    bool ignoreSafeArea = false;
    // Shifted back inside the canvas's safe area wherever its placement would put part of it
    // outside (controls scaled up by the player). A rectangle larger than the area keeps its
    // top-left corner in.
    bool keepInsideSafeArea = false;

    // Rectangle from the last layout, in the canvas's reference pixels.
    const UiRect& rect() const { return rect_; }
    // Sets anchors, pivot, position and size in one go.
    Widget& place(Vector2 anchor, Vector2 position, Vector2 widgetSize, Vector2 widgetPivot = {0.5f, 0.5f});
    Widget& stretch(Vector2 min = {0, 0}, Vector2 max = {1, 1}, Vector2 sizeOffset = {0, 0});

private:
    friend class UiSystem;
    UiRect rect_;
};

// A run-time action list plus calls of handlers bound by name in the scene.
//
// Scene bindings are two fields a builder fills: `targets` (components) and `calls`, a list of
// handler names separated by ',' with an optional whole-number argument: "OpenOptionsWindow",
// "LoadLevel 3". The i-th call goes to the i-th target (or the last target when fewer).
class UiEvent {
public:
    using Id = std::uint64_t;
    std::vector<Ref<Component>> targets;
    std::string calls;

    // An owner ties the action to an object's life: once the owner is gone it is dropped.
    Id add(std::function<void()> action, const Object* owner = nullptr);
    bool remove(Id id);
    // Removes the run-time actions; scene bindings stay.
    void removeAll();
    std::size_t actionCount() const { return actions_.size(); }
    // Adds a scene binding.
    void bind(Component& target, const std::string& handler, int argument = 0, bool hasArgument = false);
    // Runs the scene bindings, then the run-time actions in the order they were added.
    void invoke();

private:
    struct Action {
        Id id;
        std::function<void()> fn;
        bool owned;
        std::weak_ptr<const void> owner;
    };
    std::vector<Action> actions_;
    Id nextId_ = 1;
};

class Image : public Component {
    HH_COMPONENT(Image)
public:
    Color color{1, 1, 1, 1};
    // Optional picture (a decoded texture or a camera's render target).
    std::shared_ptr<Texture> texture;
    // Fraction shown from the left edge, 0..1.
    float fillAmount = 1.0f;
};

enum class TextAlign { Left = 0, Center = 1, Right = 2 };
enum class TextVerticalAlign { Top = 0, Middle = 1, Bottom = 2 };

class Text : public Component {
    HH_COMPONENT(Text)
public:
    std::string text;
    // Line height of the font (reference pixels).
    float fontSize = 36.0f;
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;
    TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;
    // Breaks lines at spaces to fit the widget's width.
    bool wrap = true;
    // A text too wide or too tall for its widget shrinks, down to this size (reference pixels;
    // 0: 60 % of fontSize and at least 20), before it wraps; only a text that still does not fit
    // goes smaller.
    float minFontSize = 0.0f;
    // Empty: the game's own font.
    std::string fontPath;
    // Drawn with a rough, eroded edge (the title's worn face).
    bool worn = false;

    // Width of the text on one line, and the height of the text wrapped to `width`
    // (reference pixels).
    float preferredWidth() const;
    float preferredHeight(float width) const;
};

class Button : public Component {
    HH_COMPONENT(Button)
public:
    bool interactable = true;
    // While held by a pointer, holds this virtual button (e.g. "Jump"); empty for none.
    std::string inputButton;
    UiEvent onClick;
    UiEvent onPress;    // a pointer went down on the button
    UiEvent onRelease;  // that pointer let go (anywhere) or the button was hidden

    UiEvent::Id addClickAction(std::function<void()> action, const Object* owner = nullptr) {
        return onClick.add(std::move(action), owner);
    }
    bool removeClickAction(UiEvent::Id id) { return onClick.remove(id); }
    void removeAllClickActions() { onClick.removeAll(); }
    // Clicks from code or scripts: runs the actions if the button is shown and interactable.
    bool click();
    bool pressed() const { return pressedBy_ >= 0; }
    bool usable() const;

private:
    friend class UiSystem;
    int pressedBy_ = -1;
};

class Slider : public Component {
    HH_COMPONENT(Slider)
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool interactable = true;
    // Optional parts: the fill stretches to the value, the handle sits at it.
    Ref<Widget> fillRect;
    Ref<Widget> handleRect;
    // Drawn when there is no fill part.
    Color fillColor{0.9f, 0.9f, 0.9f, 1.0f};
    UiEvent onValueChangedCalls;

    float value() const;
    // Clamps to [minValue, maxValue]; listeners hear a real change only.
    void setValue(float v);
    void setMaxValue(float v);
    void setMinValue(float v);
    float normalizedValue() const;
    // Listeners of value changes (run-time).
    std::vector<std::function<void(float)>> onValueChanged;

    float rawValue = 0.0f;  // field "value"; read it through value()
};

class Toggle : public Component {
    HH_COMPONENT(Toggle)
public:
    bool interactable = true;
    // Shown while on (a check mark).
    Ref<GameObject> graphic;
    UiEvent onValueChangedCalls;
    std::vector<std::function<void(bool)>> onValueChanged;

    bool isOn() const { return on; }
    void setIsOn(bool value);
    bool on = false;  // field "isOn"
};

// An on-screen stick: a pointer pressed on it deflects it by its offset from the centre,
// up to `range` reference pixels for full deflection (+y up); back to 0 on release.
class Stick : public Component {
    HH_COMPONENT(Stick)
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    // Offset for full deflection (reference pixels); 0 uses half the widget's width.
    float range = 0.0f;
    // Deflection below this fraction reads 0.
    float deadZone = 0.0f;
    // Optional knob moved with the deflection.
    Ref<Widget> knob;
    // A floating stick: a press that no widget takes inside the floating area (fractions of
    // the canvas, 0,0 top-left) brings the stick's base there, centred on the press, and works
    // it from there; on release the base goes back to where it rests.
    bool floating = false;
    Vector2 floatingAreaMin{0.0f, 0.0f};
    Vector2 floatingAreaMax{1.0f / 3.0f, 1.0f};

    Vector2 deflection() const { return deflection_; }
    bool held() const { return heldBy_ >= 0; }

private:
    friend class UiSystem;
    Vector2 deflection_{0.0f};
    int heldBy_ = -1;
    Vector2 knobRest_{0.0f};
    bool knobRestKnown_ = false;
    Vector2 floatRest_{0.0f};  // the base's anchored position while it floats elsewhere
    bool floated_ = false;
};

class MoveStick : public Stick {
    HH_COMPONENT(MoveStick)
public:
    MoveStick() {
        horizontalAxis = "Horizontal";
        verticalAxis = "Vertical";
    }
};

class LookStick : public Stick {
    HH_COMPONENT(LookStick)
public:
    LookStick() {
        horizontalAxis = "Horizontal1";
        verticalAxis = "Vertical1";
    }
};

// Pointer movement over the area feeds the swipe touch axes (reference pixels this frame).
class SwipeArea : public Component {
    HH_COMPONENT(SwipeArea)
public:
    std::string horizontalAxis = "Horizontal1";
    std::string verticalAxis = "Vertical1";

    Vector2 swipe() const { return frameDelta_; }

private:
    friend class UiSystem;
    Vector2 frameDelta_{0.0f};
    std::vector<std::pair<int, Vector2>> pointers_;  // held pointers and their last positions
};

}  // namespace hh
