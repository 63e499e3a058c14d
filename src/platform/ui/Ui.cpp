/*
 * Holds the behaviour of the interface's components and registers their fields by name: anchors,
 * events, text measurement, and the state of buttons, sliders and toggles. An event first calls
 * the component handlers listed in its text, then the functions added at run time. Sliders and
 * toggles store a changed value before they invoke their event and then their listeners, so
 * whatever runs already sees the new state.
 */
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"

namespace hh {

// --- Canvas ---

void Canvas::awake() { scene().system<UiSystem>(); }

HH_REGISTER_COMPONENT(Canvas, [](auto& t) {
    t.field("referenceWidth", &Canvas::referenceWidth);
    t.field("referenceHeight", &Canvas::referenceHeight);
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.field("sortOrder", &Canvas::sortOrder);
    t.field("useSafeArea", &Canvas::useSafeArea);
})

// --- Widget ---

Widget& Widget::place(Vector2 anchor, Vector2 position, Vector2 widgetSize, Vector2 widgetPivot) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    size = widgetSize;
    pivot = widgetPivot;
    return *this;
}

// Clears the position so that no offset from an earlier place() remains; the pivot keeps its
// value.
Widget& Widget::stretch(Vector2 min, Vector2 max, Vector2 sizeOffset) {
    anchorMin = min;
    anchorMax = max;
    anchoredPosition = {0, 0};
    size = sizeOffset;
    return *this;
}

HH_REGISTER_COMPONENT(Widget, [](auto& t) {
    t.field("anchorMin", &Widget::anchorMin);
    t.field("anchorMax", &Widget::anchorMax);
    t.field("pivot", &Widget::pivot);
    t.field("anchoredPosition", &Widget::anchoredPosition);
    t.field("size", &Widget::size);
    t.field("raycastTarget", &Widget::raycastTarget);
    t.field("ignoreSafeArea", &Widget::ignoreSafeArea);
    t.field("keepInsideSafeArea", &Widget::keepInsideSafeArea);
})

// --- UiEvent ---

UiEvent::Id UiEvent::add(std::function<void()> action, const Object* owner) {
    // Ids count up, so the id of a removed action does not come to name a later one.
    Id id = nextId_++;
    // Whether there is an owner is stored apart from the token, because an empty weak pointer also
    // counts as expired: without the flag, an action with no owner would be dropped as if its
    // owner had gone.
    actions_.push_back(
        {id, std::move(action), owner != nullptr, owner ? owner->lifeToken() : std::weak_ptr<const void>{}});
    return id;
}

bool UiEvent::remove(Id id) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [id](const Action& a) { return a.id == id; });
    if (it == actions_.end()) return false;
    // Erasing in place keeps the remaining actions in the order they were added.
    actions_.erase(it);
    return true;
}

void UiEvent::removeAll() { actions_.clear(); }

// Adds one target and one entry of the call text, which invoke() pairs by position. Binding "Open"
// with 3 and then "Close" gives "Open 3, Close". A handler's name must hold no comma or space,
// since invoke() splits on both.
void UiEvent::bind(Component& target, const std::string& handler, int argument, bool hasArgument) {
    targets.emplace_back(&target);
    if (!calls.empty()) calls += ", ";
    calls += hasArgument ? fmt::format("{} {}", handler, argument) : handler;
}

void UiEvent::invoke() {
    // Scene bindings.
    std::size_t index = 0, start = 0;
    // Without targets the loop must not run: the index below is limited to size() - 1, which would
    // wrap round at zero.
    while (start < calls.size() && !targets.empty()) {
        std::size_t end = calls.find(',', start);
        if (end == std::string::npos) end = calls.size();
        std::string entry = calls.substr(start, end - start);
        start = end + 1;
        auto first = entry.find_first_not_of(' ');
        // A blank entry uses up no target: in "Open,,Close" the second target still belongs to
        // Close.
        if (first == std::string::npos) continue;
        entry = entry.substr(first, entry.find_last_not_of(' ') - first + 1);
        std::string name = entry;
        int argument = 0;
        // "Open 3" splits into the name "Open" and the argument 3. An entry without a number
        // passes 0, as does one whose text after the space is not a number.
        if (auto space = entry.find(' '); space != std::string::npos) {
            name = entry.substr(0, space);
            argument = std::atoi(entry.c_str() + space + 1);
        }
        // When there are fewer targets than calls, the last target takes the remaining calls, so
        // one target can serve a whole list.
        Component* target = targets[std::min(index, targets.size() - 1)].get();
        // Counted before the null check, so that a target that has gone does not shift the later
        // calls onto the wrong components.
        ++index;
        if (!target) {
            LogWarningOnce("ui-call-" + name, "UI: the target of \"{}\" is gone", name);
            continue;
        }
        if (!target->callHandler(name, argument))
            LogWarningOnce("ui-call-" + name, "UI: {} has no handler \"{}\"", target->type().name, name);
    }
    // Run-time actions. An action may add or remove actions (a pick-up removes its own), so
    // run over a copy; actions whose owner has gone are dropped.
    std::erase_if(actions_, [](const Action& a) { return a.owned && a.owner.expired(); });
    // An action added during the run waits for the next invoke, and one removed during the run is
    // still called from this copy.
    auto snapshot = actions_;
    // The owner is checked again here because an earlier action in this same run may have
    // destroyed it.
    for (const Action& a : snapshot)
        if (!a.owned || !a.owner.expired()) a.fn();
}

// --- Image ---

HH_REGISTER_COMPONENT(Image, [](auto& t) {
    t.field("color", &Image::color);
    t.field("texture", &Image::texture);
    t.field("fillAmount", &Image::fillAmount);
})

// --- Text ---

namespace {

constexpr float kEstimatedAdvance = 0.55f;  // of the font size, when no font can be read

}  // namespace

// The font measures at whole pixel sizes, so the width is taken at the rounded size and scaled
// back: at font size 20.4 the lines are measured at 20, and a widest line of 100 becomes 102.
float Text::preferredWidth() const {
    int px = std::max(1, static_cast<int>(std::lround(fontSize)));
    if (Font* font = engine().service<Fonts>().font(fontPath)) {
        float widest = 0;
        for (const TextLine& line : font->breakLines(text, px, 0)) widest = std::max(widest, line.width);
        return widest * fontSize / static_cast<float>(px);
    }
    // A rough width from the byte count: 10 bytes at size 20 give 110.
    return static_cast<float>(text.size()) * fontSize * kEstimatedAdvance;
}

float Text::preferredHeight(float width) const {
    int px = std::max(1, static_cast<int>(std::lround(fontSize)));
    if (Font* font = engine().service<Fonts>().font(fontPath)) {
        // A width of 0 asks for no wrapping, leaving just the text's own line breaks.
        auto lines = font->breakLines(text, px, wrap ? width : 0);
        return static_cast<float>(lines.size()) * font->lineHeight(px) * fontSize / static_cast<float>(px);
    }
    // Without a font the lines cannot be counted, so this is the height of a single line whatever
    // the width.
    return fontSize * 1.2f;
}

HH_REGISTER_COMPONENT(Text, [](auto& t) {
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("color", &Text::color);
    t.field("alignment", &Text::alignment);
    t.field("verticalAlignment", &Text::verticalAlignment);
    t.field("wrap", &Text::wrap);
    t.field("minFontSize", &Text::minFontSize);
    t.field("fontPath", &Text::fontPath);
    t.field("worn", &Text::worn);
})

// --- Button ---

bool Button::usable() const { return interactable && isActiveAndEnabled(); }

// True means that the button was usable and its event was invoked, not that any action was
// attached to it.
bool Button::click() {
    if (!usable()) return false;
    onClick.invoke();
    return true;
}

HH_REGISTER_COMPONENT(Button, [](auto& t) {
    t.field("interactable", &Button::interactable);
    t.field("inputButton", &Button::inputButton);
    // The event's lists are reached through functions because a member pointer cannot name a field
    // inside another member. Targets and calls pair by position, so the two lists must be kept in
    // the same order.
    t.field(
        "onClickTargets", [](Button & b) -> auto& { return b.onClick.targets; });
    t.field(
        "onClickCalls", [](Button & b) -> auto& { return b.onClick.calls; });
    t.field(
        "onPressTargets", [](Button & b) -> auto& { return b.onPress.targets; });
    t.field(
        "onPressCalls", [](Button & b) -> auto& { return b.onPress.calls; });
    t.field(
        "onReleaseTargets", [](Button & b) -> auto& { return b.onRelease.targets; });
    t.field(
        "onReleaseCalls", [](Button & b) -> auto& { return b.onRelease.calls; });
})

// --- Slider ---

float Slider::value() const {
    // The limits may be given in either order, but clamp needs the lower one first: with minimum
    // 10 and maximum 0, a raw 15 reads as 10.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    return std::clamp(rawValue, lo, hi);
}

void Slider::setValue(float v) {
    // Compares clamped values, so pushing past a limit is no change: on a slider from 0 to 10 that
    // stands at 10, setting 12 stores 10 and calls nothing.
    float before = value();
    rawValue = v;
    rawValue = value();
    if (rawValue == before) return;
    onValueChangedCalls.invoke();
    // A copy, so a listener may add or remove listeners while the loop runs. Each call passes the
    // current rawValue, so if one listener sets the slider again, those after it receive the newer
    // value.
    auto listeners = onValueChanged;
    for (auto& fn : listeners) fn(rawValue);
}

void Slider::setMaxValue(float v) {
    maxValue = v;
    setValue(rawValue);
}

void Slider::setMinValue(float v) {
    minValue = v;
    setValue(rawValue);
}

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    // A reversed range works too, as both differences change sign: from 10 to 0, the value 7 gives
    // -3 / -10 = 0.3. Equal limits give 0 instead of a division by zero.
    return span == 0.0f ? 0.0f : (value() - minValue) / span;
}

HH_REGISTER_COMPONENT(Slider, [](auto& t) {
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    // Tied to the raw member, so a write through this field skips setValue() and its events;
    // value() still clamps when it is read.
    t.field("value", &Slider::rawValue);
    t.field("interactable", &Slider::interactable);
    t.field("fillRect", &Slider::fillRect);
    t.field("handleRect", &Slider::handleRect);
    t.field("fillColor", &Slider::fillColor);
    t.field(
        "onValueChangedTargets", [](Slider & s) -> auto& { return s.onValueChangedCalls.targets; });
    t.field(
        "onValueChangedCalls", [](Slider & s) -> auto& { return s.onValueChangedCalls.calls; });
})

// --- Toggle ---

void Toggle::setIsOn(bool value) {
    // Returning early also stops a listener that sets the same state again from starting an
    // endless round of calls.
    if (on == value) return;
    on = value;
    // The graphic is optional, and is switched before the event so that handlers find it in its
    // new state.
    if (graphic) graphic->setActive(on);
    onValueChangedCalls.invoke();
    auto listeners = onValueChanged;
    for (auto& fn : listeners) fn(on);
}

HH_REGISTER_COMPONENT(Toggle, [](auto& t) {
    // A write through this field sets the flag alone: the graphic and the listeners follow
    // setIsOn().
    t.field("isOn", &Toggle::on);
    t.field("interactable", &Toggle::interactable);
    t.field("graphic", &Toggle::graphic);
    t.field(
        "onValueChangedTargets", [](Toggle & s) -> auto& { return s.onValueChangedCalls.targets; });
    t.field(
        "onValueChangedCalls", [](Toggle & s) -> auto& { return s.onValueChangedCalls.calls; });
})

// --- Sticks and swipe ---

namespace {

// The functions take a Stick, so this one list serves all three stick registrations below; a field
// added here reaches each of them.
template <class T>
void describeStick(T& t) {
    t.field(
        "horizontalAxis", [](Stick & s) -> auto& { return s.horizontalAxis; });
    t.field(
        "verticalAxis", [](Stick & s) -> auto& { return s.verticalAxis; });
    t.field(
        "range", [](Stick & s) -> auto& { return s.range; });
    t.field(
        "deadZone", [](Stick & s) -> auto& { return s.deadZone; });
    t.field(
        "knob", [](Stick & s) -> auto& { return s.knob; });
    t.field(
        "floating", [](Stick & s) -> auto& { return s.floating; });
    t.field(
        "floatingAreaMin", [](Stick & s) -> auto& { return s.floatingAreaMin; });
    t.field(
        "floatingAreaMax", [](Stick & s) -> auto& { return s.floatingAreaMax; });
}

}  // namespace

HH_REGISTER_COMPONENT(Stick, [](auto& t) { describeStick(t); })
HH_REGISTER_COMPONENT(MoveStick, [](auto& t) { describeStick(t); })
HH_REGISTER_COMPONENT(LookStick, [](auto& t) { describeStick(t); })

HH_REGISTER_COMPONENT(SwipeArea, [](auto& t) {
    t.field("horizontalAxis", &SwipeArea::horizontalAxis);
    t.field("verticalAxis", &SwipeArea::verticalAxis);
})

}  // namespace hh
