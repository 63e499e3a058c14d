/*
 * Lays out one scene's widgets, routes pointers to their controls and turns the result into quads.
 * drawOverlay() sets the screen size, lets layout() refresh the rectangles and hands the draw list
 * to the renderer. layout() does its work only when the scene's structure or a recorded input
 * value changed; it fills nodes_ in drawing order, which hit testing reads backwards so that the
 * topmost widget wins. A press is kept as a capture under its pointer id, and later moves and the
 * release go to that capture's control until cancel() lets go of it. feedControls() passes the
 * held sticks and the collected swipes on to Input.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UiRenderer.h"

namespace hh {
namespace {

// Tints of a button's own image.
constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1.0f};
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The rectangle of a widget inside its parent's rectangle.
UiRect placeIn(const UiRect& parent, const Widget& w) {
    // One axis at a time. With a parent 1920 wide, both anchors and the pivot at 0.5, position 0
    // and size 100, lo and hi are 960, the extent is 100 and the start 910. With anchors 0 and 1
    // and size -40, the extent is 1880 and the start 20: a margin of 20 on either side.
    auto axis = [](float origin, float extent, float aMin, float aMax, float pivot, float pos, float size,
                   float& outStart, float& outSize) {
        float lo = origin + aMin * extent;
        float hi = origin + aMax * extent;
        outSize = hi - lo + size;
        float pivotAt = lo + pivot * (hi - lo) + pos;
        outStart = pivotAt - pivot * outSize;
    };
    UiRect r;
    axis(parent.x, parent.width, w.anchorMin.x, w.anchorMax.x, w.pivot.x, w.anchoredPosition.x, w.size.x, r.x, r.width);
    axis(parent.y, parent.height, w.anchorMin.y, w.anchorMax.y, w.pivot.y, w.anchoredPosition.y, w.size.y, r.y,
         r.height);
    return r;
}

bool usableControl(const Component& c) { return c.isActiveAndEnabled(); }

// `r` moved (not resized) to lie inside `area`; one larger than the area keeps its top-left in.
UiRect shiftedInside(UiRect r, const UiRect& area) {
    // In an area from 0 to 1000, a rectangle 100 wide at 950 moves to 900. One 1200 wide gets -200
    // from the min, which the max then lifts to 0; the max comes last so that the top-left corner
    // wins.
    r.x = std::max(std::min(r.x, area.x + area.width - r.width), area.x);
    r.y = std::max(std::min(r.y, area.y + area.height - r.height), area.y);
    return r;
}

}  // namespace

UiSystem::UiSystem(Scene& scene) : scene_(scene), input_(scene.engine().service<Input>()) { input_.addRouter(*this); }

UiSystem::~UiSystem() {
    // Input must stop routing to this object before it is gone.
    input_.removeRouter(*this);
    // The scene's objects are gone; let go of the virtual buttons its presses still hold.
    for (auto& [id, c] : captures_)
        if (!c.heldButton.empty()) input_.holdButton(c.heldButton, &c, false);
}

// --- layout ---

void UiSystem::InputRecord::grow(std::size_t size) { next_.resize(std::max(next_.size() * 2, at_ + size + 256)); }

void UiSystem::InputRecord::put(const std::string& s) {
    // The length goes first, so that neighbouring texts cannot blend: "ab" then "c" must differ
    // from "a" then "bc".
    put(s.size());
    putBytes(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

// True when the values just put differ from the last kept record, which they then replace. Only
// the first at_ bytes count, since the buffer is grown ahead of need; the test for 0 avoids
// comparing buffers that may not exist yet.
bool UiSystem::InputRecord::end() {
    if (at_ == last_.size() && (at_ == 0 || std::memcmp(next_.data(), last_.data(), at_) == 0)) return false;
    last_.assign(next_.begin(), next_.begin() + static_cast<std::ptrdiff_t>(at_));
    return true;
}

UiSystem::Parts UiSystem::partsOf(const GameObject& o) {
    Parts p;
    p.widget = o.getComponent<Widget>();
    p.image = o.getComponent<Image>();
    p.text = o.getComponent<Text>();
    p.button = o.getComponent<Button>();
    p.slider = o.getComponent<Slider>();
    p.toggle = o.getComponent<Toggle>();
    p.stick = o.getComponent<Stick>();
    p.swipe = o.getComponent<SwipeArea>();
    return p;
}

// Looks the parts up once for each object and structure version. The reference is good only until
// the map is next cleared, so callers that go on to run handlers or recurse keep a copy.
const UiSystem::Parts& UiSystem::partsFor(const GameObject& o) {
    // A handler woken by the layout may add or remove components: checked at every object.
    if (scene_.structureVersion() != partsStructure_) {
        // The keys are object addresses and the values component pointers; both may be dead once
        // the structure has changed.
        parts_.clear();
        partsStructure_ = scene_.structureVersion();
    }
    auto it = parts_.find(&o);
    if (it == parts_.end()) it = parts_.emplace(&o, partsOf(o)).first;
    return it->second;
}

// Brings the rectangles up to date, or does next to nothing when no input moved. Callers can tell
// a real layout by layoutCount_.
void UiSystem::layout() {
    // The tree is walked again only when it changed; otherwise the parts found last time are
    // still there and their values tell whether anything moved.
    const bool restructured = !laidOut_ || scene_.structureVersion() != laidOutStructure_;
    // After a structure change recordInputs() is not called here, because it reads through nodes_,
    // whose objects may no longer exist. The record is then taken after the new walk.
    const bool stale = restructured || recordInputs();
    if (stale) {
        // Taken before: a handler woken by the layout (a toggle's mark shown) may change it.
        laidOutStructure_ = scene_.structureVersion();
        laidOut_ = true;
        // The old nodes are kept for the comparison below, and their storage serves the walk after
        // next.
        previousNodes_.swap(nodes_);
        layoutWroteInputs_ = false;
        relayout();
        // currentDrawList() compares this count to decide whether the quads must be rebuilt.
        ++layoutCount_;
        // The record just taken still holds when the layout walked the same parts and changed
        // none of what it reads.
        if (restructured || layoutWroteInputs_ || !sameNodes(nodes_, previousNodes_)) recordInputs();
    }
    // Another scene's interface may have set it since.
    if (referenceKnown_) input_.setReferenceSize(referenceSize_);
}

void UiSystem::relayout() {
    nodes_.clear();
    referenceKnown_ = false;
    std::vector<Canvas*> canvases = scene_.componentsOfType<Canvas>();
    // Ascending, so that a canvas with a higher sortOrder comes later in nodes_: it is drawn over
    // the others and is hit first. Equal orders fall back on creation order, which keeps the
    // result the same from run to run.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->gameObject().creationOrder() < b->gameObject().creationOrder();
    });
    const float screenW = static_cast<float>(input_.screenWidth());
    const float screenH = static_cast<float>(input_.screenHeight());
    const Input::Insets inset = input_.safeInsets();
    for (Canvas* canvas : canvases) {
        if (!canvas->enabled()) continue;
        // At least 1, since the sizes are divisors below.
        float refW = std::max(1.0f, canvas->referenceWidth), refH = std::max(1.0f, canvas->referenceHeight);
        float m = std::clamp(canvas->matchWidthOrHeight, 0.0f, 1.0f);
        // On a 2400x1080 screen with the 1920x1080 reference, matching the height gives scale 1
        // and a 2400x1080 canvas; matching the width gives 1.25 and 1920x864. Halfway, the logs
        // average to the square root of 1.25, about 1.118.
        float logScale = (1.0f - m) * std::log(screenW / refW) + m * std::log(screenH / refH);
        canvas->scale_ = std::exp(logScale);
        canvas->size_ = {screenW / canvas->scale_, screenH / canvas->scale_};
        UiRect full{0, 0, canvas->size_.x, canvas->size_.y};
        canvas->safeRect_ = full;
        if (canvas->useSafeArea) {
            float s = canvas->scale_;
            // The insets are in screen pixels, hence the division by the scale.
            canvas->safeRect_ = {inset.left / s, inset.top / s, full.width - (inset.left + inset.right) / s,
                                 full.height - (inset.top + inset.bottom) / s};
        }
        // The first enabled canvas in sorted order sets the size that Input is given.
        if (!referenceKnown_) {
            referenceSize_ = canvas->size_;
            referenceKnown_ = true;
        }
        nodes_.push_back({&canvas->gameObject(), nullptr, canvas, partsFor(canvas->gameObject())});
        // A copy, because the recursion appends to nodes_ and may move its storage while these
        // parts are still in use.
        const Parts parts = nodes_.back().parts;
        layoutChildren(canvas->gameObject(), parts, full, *canvas, true);
    }
}

// Places the children of one object depth first. The parent's own control is handled before them,
// so that the anchors and active flags it writes take effect in this same pass.
void UiSystem::layoutChildren(GameObject& parent, const Parts& parentParts, const UiRect& parentRect, Canvas& canvas,
                              bool atCanvas) {
    // A slider's parts follow its value and a toggle's mark its state before they are placed.
    // Each write of something the record holds is told (layoutWroteInputs_).
    const auto write = [this](float& field, float value) {
        // Compared by bits, as the record compares bytes: a NaN equals itself here and does not
        // count as a new write at each layout.
        if (BitCast<std::uint32_t>(field) == BitCast<std::uint32_t>(value)) return;
        field = value;
        layoutWroteInputs_ = true;
    };
    if (Slider* slider = parentParts.slider) {
        float t = slider->normalizedValue();
        // The fill ends at the value, while the handle gets both anchors there and so keeps its
        // own width: at 0.25 it sits a quarter of the way along its parent.
        if (Widget* fill = slider->fillRect.get()) write(fill->anchorMax.x, t);
        if (Widget* handle = slider->handleRect.get()) {
            write(handle->anchorMin.x, t);
            write(handle->anchorMax.x, t);
        }
    }
    if (Toggle* toggle = parentParts.toggle)
        if (GameObject* mark = toggle->graphic.get(); mark && mark->activeSelf() != toggle->isOn()) {
            layoutWroteInputs_ = true;
            mark->setActive(toggle->isOn());
        }
    if (Stick* stick = parentParts.stick) {
        if (Widget* knob = stick->knob.get()) {
            // The knob's resting place is read once, before the first displacement; read later, it
            // would include the deflection, and the knob would drift.
            if (!stick->knobRestKnown_) {
                stick->knobRest_ = knob->anchoredPosition;
                stick->knobRestKnown_ = true;
            }
            const Widget* base = parentParts.widget;
            float range = stick->range > 0 ? stick->range : (base ? base->size.x * 0.5f : 50.0f);
            // Deflection counts up as positive and layout counts down, hence the sign: with range
            // 80, a deflection of (0.5, 1) puts the knob 40 right of and 80 above its rest.
            const Vector2 place = stick->knobRest_ + Vector2(stick->deflection_.x, -stick->deflection_.y) * range;
            write(knob->anchoredPosition.x, place.x);
            write(knob->anchoredPosition.y, place.y);
        }
    }
    for (Transform* childT : parent.transform().children()) {
        GameObject& child = childT->gameObject();
        // A hidden child gets no node, and neither does anything below it, so it is neither drawn
        // nor hit.
        if (!child.activeSelf()) continue;
        const Parts parts = partsFor(child);
        Widget* w = parts.widget;
        // Only the topmost widgets are held to the safe area; those deeper follow their parent's
        // rectangle.
        UiRect base = atCanvas && !(w && w->ignoreSafeArea) ? canvas.safeRect() : parentRect;
        UiRect rect = base;
        if (w && w->enabled()) {
            rect = placeIn(base, *w);
            // A floating stick held where the finger landed stays centred on it.
            const Stick* stick = parts.stick;
            if (w->keepInsideSafeArea && !(stick && stick->floated_)) rect = shiftedInside(rect, canvas.safeRect());
            w->rect_ = rect;
        }
        // Added before its own children, so that they are drawn over it and are tried first by
        // hitTest().
        nodes_.push_back({&child, w, &canvas, parts});
        // A child without a Widget is a plain container: its children use the same rectangle.
        layoutChildren(child, parts, rect, canvas, atCanvas && !w);
    }
}

// Compares which objects and components were walked, in order, and not their values; those are the
// record's business.
bool UiSystem::sameNodes(const std::vector<Node>& a, const std::vector<Node>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Parts &p = a[i].parts, &q = b[i].parts;
        if (a[i].object != b[i].object || p.widget != q.widget || p.image != q.image || p.text != q.text ||
            p.button != q.button || p.slider != q.slider || p.toggle != q.toggle || p.stick != q.stick ||
            p.swipe != q.swipe)
            return false;
    }
    return true;
}

// Writes down every value the last layout depended on and tells whether one changed. It walks the
// nodes of that layout, so they must still be alive.
bool UiSystem::recordInputs() {
    InputRecord& r = inputs_;
    r.begin();
    r.put(input_.screenWidth());
    r.put(input_.screenHeight());
    const Input::Insets inset = input_.safeInsets();
    r.put(inset);
    // Canvases are listed from the scene and not from nodes_: a disabled one has no node, and
    // switching it on must still be noticed.
    for (const Component* c : scene_.allOfType(typeid(Canvas))) {
        const auto& canvas = static_cast<const Canvas&>(*c);
        r.put(canvas.enabled());
        r.put(canvas.gameObject().activeInHierarchy());
        r.put(canvas.referenceWidth);
        r.put(canvas.referenceHeight);
        r.put(canvas.matchWidthOrHeight);
        r.put(canvas.sortOrder);
        r.put(canvas.useSafeArea);
    }
    for (const Node& n : nodes_) recordNode(n);
    return r.end();
}

// Everything of one object that its layout, its children's layout or its quads read.
void UiSystem::recordNode(const Node& n) {
    // A field that layout or the draw list starts to read has to be put here too, or a change to
    // it alone leaves the old picture on screen.
    InputRecord& r = inputs_;
    const Parts& p = n.parts;
    // Hidden children have no node of their own, so their flags are recorded with the parent;
    // otherwise showing one would go unseen.
    for (const Transform* child : n.object->transform().children()) r.put(child->gameObject().activeSelf());
    if (const Widget* w = p.widget) {
        r.put(w->enabled());
        r.put(w->anchorMin);
        r.put(w->anchorMax);
        r.put(w->pivot);
        r.put(w->anchoredPosition);
        r.put(w->size);
        r.put(w->ignoreSafeArea);
        r.put(w->keepInsideSafeArea);
    }
    if (const Image* i = p.image) {
        r.put(i->enabled());
        r.put(i->color);
        // Only the pointer counts. New pixels in the same texture need no new quads, as the
        // renderer compares the texture's version when it draws.
        r.put(i->texture.get());
        r.put(i->texture && i->texture->renderTarget);
        r.put(i->fillAmount);
    }
    if (const Text* t = p.text) {
        r.put(t->enabled());
        r.put(t->text);
        r.put(t->fontPath);
        r.put(t->fontSize);
        r.put(t->minFontSize);
        r.put(t->color);
        r.put(t->alignment);
        r.put(t->verticalAlignment);
        r.put(t->wrap);
        r.put(t->worn);
    }
    if (const Button* b = p.button) {
        r.put(b->interactable);
        // The pressed state changes the tint of the button's image, so it belongs to what is
        // drawn.
        r.put(b->pressed());
    }
    if (const Slider* s = p.slider) {
        r.put(s->normalizedValue());
        r.put(s->fillRect.get());
        r.put(s->handleRect.get());
        r.put(s->fillColor);
    }
    if (const Toggle* t = p.toggle) {
        const GameObject* mark = t->graphic.get();
        r.put(t->isOn());
        r.put(mark);
        r.put(mark && mark->activeSelf());
    }
    if (const Stick* s = p.stick) {
        r.put(s->deflection_);
        r.put(s->knob.get());
        r.put(s->range);
        r.put(s->floated_);
    }
}

// --- hit testing and routing ---

Widget* UiSystem::hitTest(Vector2 point) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        const Node& n = *it;
        if (!n.widget || !n.widget->raycastTarget || !n.widget->enabled()) continue;
        // Asked again here because an object may have been hidden since the last layout.
        if (!n.object->activeInHierarchy()) continue;
        // A plain layout box does not stop presses; pictures and controls do.
        const Parts& p = n.parts;
        bool takes = p.image || p.button || p.slider || p.toggle || p.stick || p.swipe;
        if (takes && n.widget->rect().contains(point)) return n.widget;
    }
    return nullptr;
}

// Returns whether the interface took the event. Once a press is captured, its moves and its
// release are taken too, even if it landed on a plain picture.
bool UiSystem::routePointer(const PointerEvent& e) {
    auto it = captures_.find(e.id);
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            if (!sceneStarted_) return true;  // swallowed: what lies under it has not started yet
            if (it != captures_.end()) {
                // A press without its release (a lost event): end the old one first.
                cancel(it->second, e.id);
                captures_.erase(it);
            }
            // Widgets come first; a floating stick gets only a press that none of them takes.
            if (!hitTest(e.position)) return pressFloatingStick(e.id, e.position);
            press(e.id, e.position);
            return true;
        case PointerEvent::Kind::Move:
            if (it == captures_.end()) return false;
            move(it->second, e.id, e.position);
            return true;
        case PointerEvent::Kind::Up:
            if (it == captures_.end()) return false;
            release(it->second, e.id, e.position);
            captures_.erase(e.id);
            return true;
    }
    return false;
}

// Needs a point that hits a widget, since the result of hitTest() is used unchecked;
// routePointer() has made sure of that.
void UiSystem::press(int id, Vector2 point) {
    Capture c;
    Widget* hit = hitTest(point);
    // The press belongs to the nearest control on the hit object or its parents.
    for (Transform* t = &hit->transform(); t && c.kind == OwnerKind::None; t = t->parent()) {
        GameObject& o = t->gameObject();
        // On an object with several controls the first in this order gets the press: button,
        // slider, toggle, stick, swipe area.
        if (auto* b = o.getComponent<Button>()) c.kind = OwnerKind::Button, c.owner = b;
        else if (auto* s = o.getComponent<Slider>()) c.kind = OwnerKind::Slider, c.owner = s;
        else if (auto* g = o.getComponent<Toggle>()) c.kind = OwnerKind::Toggle, c.owner = g;
        else if (auto* k = o.getComponent<Stick>()) c.kind = OwnerKind::Stick, c.owner = k;
        else if (auto* w = o.getComponent<SwipeArea>()) c.kind = OwnerKind::Swipe, c.owner = w;
        if (c.owner) {
            auto* ow = o.getComponent<Widget>();
            // The rectangle is fixed at the press, and later moves and the release are measured
            // against it even if the widget moves meanwhile.
            c.rect = ow ? ow->rect() : hit->rect();
        }
        if (o.getComponent<Canvas>()) break;
    }
    // Stored first and then worked on in place, because the address of the stored capture
    // identifies the holder of a virtual button.
    auto [slot, inserted] = captures_.insert_or_assign(id, std::move(c));
    Capture& cap = slot->second;
    switch (cap.kind) {
        case OwnerKind::Button: {
            auto& b = static_cast<Button&>(*cap.owner);
            if (!b.usable()) {
                // The capture stays, without a kind, so that the rest of this press is swallowed
                // as well.
                cap.kind = OwnerKind::None;  // swallowed: a greyed button does nothing
                break;
            }
            b.pressedBy_ = id;
            if (!b.inputButton.empty()) {
                cap.heldButton = b.inputButton;
                input_.holdButton(cap.heldButton, &cap, true);
            }
            b.onPress.invoke();
            break;
        }
        case OwnerKind::Slider: {
            auto& s = static_cast<Slider&>(*cap.owner);
            // The value jumps to the pressed point at once, without waiting for a drag.
            if (s.interactable) setSliderFromPoint(s, cap.rect, point);
            break;
        }
        case OwnerKind::Stick: {
            auto& s = static_cast<Stick&>(*cap.owner);
            s.heldBy_ = id;
            setStickFromPoint(s, cap.rect, point);
            break;
        }
        // The starting point is the base for the first movement; the press itself adds no swipe.
        case OwnerKind::Swipe: static_cast<SwipeArea&>(*cap.owner).pointers_.emplace_back(id, point); break;
        default: break;
    }
}

bool UiSystem::pressFloatingStick(int id, Vector2 point) {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        Stick* stick = it->parts.stick;
        Widget* w = it->widget;
        // A stick that is already held is passed over, so a second finger cannot pull its base
        // away.
        if (!stick || !stick->floating || !w || !w->enabled() || stick->heldBy_ >= 0) continue;
        if (!stick->isActiveAndEnabled()) continue;
        const Vector2 size = it->canvas->size();
        // Fractions of the whole canvas: the default area on a 1920x1080 canvas is the left 640
        // pixels at full height.
        const UiRect area{stick->floatingAreaMin.x * size.x, stick->floatingAreaMin.y * size.y,
                          (stick->floatingAreaMax.x - stick->floatingAreaMin.x) * size.x,
                          (stick->floatingAreaMax.y - stick->floatingAreaMin.y) * size.y};
        if (!area.contains(point)) continue;
        // The base moves by the offset of the press from its centre; the next layout keeps it.
        const Vector2 offset = point - w->rect().center();
        // The resting place is noted only when the base is not already away from it, or a floated
        // position would become the new rest.
        if (!stick->floated_) stick->floatRest_ = w->anchoredPosition;
        stick->floated_ = true;
        w->anchoredPosition += offset;
        // The rectangle moves along with the position, because the capture below needs it before
        // the next layout has run.
        w->rect_.x += offset.x;
        w->rect_.y += offset.y;
        Capture c;
        c.kind = OwnerKind::Stick;
        c.owner = stick;
        c.rect = w->rect();
        captures_.insert_or_assign(id, std::move(c));
        stick->heldBy_ = id;
        // The base is now centred on the press, so the deflection starts at zero.
        setStickFromPoint(*stick, w->rect(), point);
        return true;
    }
    return false;
}

void UiSystem::move(Capture& c, int id, Vector2 point) {
    Component* owner = c.owner.get();
    // The control may have been destroyed during the press; its capture then still swallows the
    // pointer but does nothing.
    if (!owner) return;
    switch (c.kind) {
        case OwnerKind::Slider:
            if (static_cast<Slider*>(owner)->interactable)
                setSliderFromPoint(*static_cast<Slider*>(owner), c.rect, point);
            break;
        case OwnerKind::Stick: setStickFromPoint(*static_cast<Stick*>(owner), c.rect, point); break;
        case OwnerKind::Swipe: {
            auto* area = static_cast<SwipeArea*>(owner);
            for (auto& [pid, last] : area->pointers_)
                if (pid == id) {
                    Vector2 d = point - last;
                    // The amount travels in x for both axes, as feedControls() reads only that.
                    // Vertical movement is negated so that up counts as positive.
                    swipeFeed_.emplace_back(area->horizontalAxis, Vector2(d.x, 0));
                    swipeFeed_.emplace_back(area->verticalAxis, Vector2(-d.y, 0));
                    area->frameDelta_ += Vector2(d.x, -d.y);
                    last = point;
                }
            break;
        }
        default: break;
    }
}

void UiSystem::release(Capture& c, int id, Vector2 point) {
    // The release point counts as a last move, so that a slider or swipe ends exactly where the
    // finger left.
    move(c, id, point);
    Component* owner = c.owner.get();
    bool inside = c.rect.contains(point);
    if (owner && c.kind == OwnerKind::Button) {
        auto& b = *static_cast<Button*>(owner);
        // Let go before the click: onRelease runs ahead of onClick, and the button no longer reads
        // as pressed when its click handlers run. Letting go outside the rectangle gives the
        // release without the click.
        cancel(c, id);
        if (inside && b.usable()) b.onClick.invoke();
        return;
    }
    if (owner && c.kind == OwnerKind::Toggle) {
        auto& t = *static_cast<Toggle*>(owner);
        // A toggle acts on release and only inside its rectangle, so sliding off it leaves the
        // state as it was.
        if (inside && t.interactable && usableControl(t)) t.setIsOn(!t.isOn());
    }
    cancel(c, id);
}

// Ends a press without a click: the button hears its release, a stick recentres.
void UiSystem::cancel(Capture& c, int id) {
    if (!c.heldButton.empty()) {
        // Must pass the same capture address that press() held the button with.
        input_.holdButton(c.heldButton, &c, false);
        c.heldButton.clear();
    }
    Component* owner = c.owner.get();
    if (owner) {
        switch (c.kind) {
            case OwnerKind::Button: {
                auto& b = *static_cast<Button*>(owner);
                // With two pointers on one button the later one owns it: lifting the first leaves
                // pressedBy_ alone and calls no onRelease.
                if (b.pressedBy_ == id) {
                    // Cleared before the handlers run, so that they already see the button as
                    // released.
                    b.pressedBy_ = -1;
                    b.onRelease.invoke();
                }
                break;
            }
            case OwnerKind::Stick: {
                auto& s = *static_cast<Stick*>(owner);
                if (s.heldBy_ == id) {
                    s.heldBy_ = -1;
                    s.deflection_ = {0, 0};
                    if (s.floated_) {
                        if (Widget* w = s.gameObject().getComponent<Widget>()) {
                            const Vector2 back = s.floatRest_ - w->anchoredPosition;
                            w->anchoredPosition = s.floatRest_;
                            // As when it floated out, the rectangle is moved by hand, so that a
                            // press before the next layout finds the base at rest.
                            w->rect_.x += back.x;
                            w->rect_.y += back.y;
                        }
                        s.floated_ = false;
                    }
                }
                break;
            }
            case OwnerKind::Swipe:
                std::erase_if(static_cast<SwipeArea*>(owner)->pointers_, [id](const auto& p) { return p.first == id; });
                break;
            default: break;
        }
    }
    // Emptied but not removed from captures_: a second cancel() does nothing, and the pointer
    // stays swallowed until it lifts.
    c.kind = OwnerKind::None;
    c.owner = nullptr;
}

void UiSystem::setSliderFromPoint(Slider& slider, const UiRect& rect, Vector2 point) {
    // For a rectangle starting at 100 and 200 wide, a point at 150 gives 0.25, which on a slider
    // from 0 to 10 is 2.5. Points beyond the ends are held to them, and a rectangle without width
    // gives the minimum.
    float t = rect.width > 0 ? std::clamp((point.x - rect.x) / rect.width, 0.0f, 1.0f) : 0.0f;
    slider.setValue(slider.minValue + t * (slider.maxValue - slider.minValue));
}

void UiSystem::setStickFromPoint(Stick& stick, const UiRect& rect, Vector2 point) {
    // At least 1 when taken from the width, so that the division below has a usable divisor.
    float range = stick.range > 0 ? stick.range : std::max(1.0f, rect.width * 0.5f);
    Vector2 offset = point - rect.center();
    Vector2 d{offset.x / range, -offset.y / range};
    float length = glm::length(d);
    // Limited to a circle, keeping the direction: with range 100, an offset of (120, -160) gives
    // (1.2, 1.6) of length 2, cut to (0.6, 0.8). The dead zone is tested against the length before
    // the cut.
    if (length > 1.0f) d /= length;
    if (length < stick.deadZone) d = {0, 0};
    stick.deflection_ = d;
}

void UiSystem::feedControls(Input& input) {
    for (auto& [id, c] : captures_) {
        Component* owner = c.owner.get();
        if (c.kind == OwnerKind::None) continue;
        // A control hidden, switched off or greyed under a held press lets go of it.
        bool greyed = c.kind == OwnerKind::Button && owner && !static_cast<Button*>(owner)->interactable;
        if (!owner || !owner->isActiveAndEnabled() || greyed) {
            // cancel() leaves the entry in the map, so the loop over captures_ can go on.
            cancel(c, id);
            continue;
        }
        if (c.kind == OwnerKind::Stick) {
            auto& s = *static_cast<Stick*>(owner);
            input.feedAxis(s.horizontalAxis, s.deflection_.x);
            input.feedAxis(s.verticalAxis, s.deflection_.y);
        }
    }
    // Swipes are events and not a state: each collected movement is passed on once and then
    // dropped, while a held stick is fed on every call.
    for (auto& [axis, d] : swipeFeed_) input.feedTouchAxis(axis, d.x);
    swipeFeed_.clear();
}

// --- drawing ---

void UiSystem::addQuad(const UiRect& r, Color color, const std::shared_ptr<Texture>& texture, float u0, float v0,
                       float u1, float v1, bool worn) {
    // A wholly clear quad (the catch's flash and shade while they wait) changes no pixel, but
    // would cost a full screen's blending each frame.
    if (!(color.a > 0.0f)) return;
    auto& list = drawList_;
    // Atlas quads (text, solid colour) join any batch, since every batch binds the atlas; a
    // picture takes over an atlas-only batch or starts one of its own.
    if (list.batches.empty()) list.batches.push_back({texture, 0, 0});
    else if (texture && list.batches.back().texture != texture) {
        // Text, picture A, text, picture B make two batches: A takes over the first, which grows
        // to 18 vertices, and B starts the second at vertex 18.
        if (!list.batches.back().texture) list.batches.back().texture = texture;
        else list.batches.push_back({texture, static_cast<int>(list.vertices.size()), 0});
    }
    const float textured = texture ? kQuadPicture : worn ? kQuadWorn : kQuadAtlas;
    UiVertex a{r.x, r.y, u0, v0, color.r, color.g, color.b, color.a, textured};
    UiVertex b{r.x + r.width, r.y, u1, v0, color.r, color.g, color.b, color.a, textured};
    UiVertex c{r.x + r.width, r.y + r.height, u1, v1, color.r, color.g, color.b, color.a, textured};
    UiVertex d{r.x, r.y + r.height, u0, v1, color.r, color.g, color.b, color.a, textured};
    // Two triangles that share the diagonal from the top-left to the bottom-right corner.
    for (const UiVertex& v : {a, b, c, a, c, d}) list.vertices.push_back(v);
    list.batches.back().vertexCount += 6;
}

// The rectangle is in screen pixels here; the scale is passed on for the sizes that are set in
// reference pixels.
void UiSystem::addText(const Text& text, const UiRect& r, float scale) {
    if (text.text.empty()) return;
    Fonts& fonts = scene_.engine().service<Fonts>();
    Font* font = fonts.font(text.fontPath);
    if (!font) return;
    const TextFit fit = textFits_.fit(*font, text, r, scale);
    // Rounded to whole pixels, as is the start of each line, so that the text does not sit between
    // two pixel rows.
    float baseline = std::round(fit.block.y + fit.ascender);
    const float horizontal = text.alignment == TextAlign::Left    ? 0.0f
                             : text.alignment == TextAlign::Right ? 1.0f
                                                                  : 0.5f;
    for (const TextLine& line : fit.lines) {
        float pen = std::round(r.x + (r.width - line.width) * horizontal);
        std::string_view s(text.text);
        // There is no step in the loop head: NextCodePoint() moves i on, by as many bytes as the
        // character takes.
        for (std::size_t i = line.begin; i < line.end;) {
            const Glyph g = fonts.glyph(*font, NextCodePoint(s, i), fit.pixelSize);
            // A glyph without width, such as a space, adds no quad but still moves the pen.
            if (g.width > 0)
                addQuad({pen + g.x, baseline + g.y, g.width, g.height}, text.color, nullptr, g.u0, g.v0, g.u1, g.v1,
                        text.worn);
            pen += g.advance;
        }
        baseline += fit.lineHeight;
    }
}

const UiDrawList& UiSystem::currentDrawList() {
    if (drawList_.version == 0 || drawnLayout_ != layoutCount_) buildDrawList();
    return drawList_;
}

const UiDrawList& UiSystem::buildDrawList() {
    // One counter for all scenes. The renderer recognises an uploaded list by its version alone,
    // so two interfaces must never share a number; the first is 1, because 0 means never built.
    static std::uint64_t builds = 0;
    drawList_.version = ++builds;
    drawnLayout_ = layoutCount_;
    drawList_.vertices.clear();
    drawList_.batches.clear();
    drawList_.width = input_.screenWidth();
    drawList_.height = input_.screenHeight();
    // Loading a font grows the atlas, which moves the solid texel: every font first.
    Fonts& fonts = scene_.engine().service<Fonts>();
    for (const Node& n : nodes_)
        if (n.parts.text) fonts.font(n.parts.text->fontPath);
    const Vector2 solid = fonts.solidUv();
    for (const Node& n : nodes_) {
        if (!n.widget || !n.object->activeInHierarchy()) continue;
        const float s = n.canvas->scale();
        const UiRect& rr = n.widget->rect();
        // From here on everything is in screen pixels, the unit of the list's width and height.
        UiRect r{rr.x * s, rr.y * s, rr.width * s, rr.height * s};
        const Parts& p = n.parts;
        if (const Image* image = p.image; image && image->enabled()) {
            Color color = image->color;
            if (const Button* b = p.button) {
                // Greyed wins over pressed, and the two tints are not combined.
                if (!b->interactable) color = times(color, kDisabledTint);
                else if (b->pressed()) color = times(color, kPressedTint);
            }
            float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            // A partly filled picture is cropped and not squeezed: at 0.25, a quad 400 wide
            // shrinks to 100 and shows the left quarter of the texture.
            UiRect fr{r.x, r.y, r.width * fill, r.height};
            if (image->texture) {
                // Camera pictures are stored bottom row first.
                bool flip = image->texture->renderTarget;
                addQuad(fr, color, image->texture, 0, flip ? 1.0f : 0.0f, fill, flip ? 0.0f : 1.0f);
            } else if (fill > 0) {
                // All four corners point at the same solid texel, which leaves just the plain
                // colour.
                addQuad(fr, color, nullptr, solid.x, solid.y, solid.x, solid.y);
            }
        }
        if (const Slider* slider = p.slider; slider && !slider->fillRect) {
            UiRect fr{r.x, r.y, r.width * slider->normalizedValue(), r.height};
            addQuad(fr, slider->fillColor, nullptr, solid.x, solid.y, solid.x, solid.y);
        }
        // Comes after the image and the slider of the same object, so that a label lies on top of
        // its own background.
        if (const Text* text = p.text; text && text->enabled()) addText(*text, r, s);
    }
    return drawList_;
}

// Until this has run once, routePointer() swallows each press.
void UiSystem::afterRoutines(float) { sceneStarted_ = true; }

void UiSystem::drawOverlay(int width, int height) {
    // The order is fixed: layout() reads the screen size, and the draw list is built from the
    // rectangles it leaves.
    input_.setScreenSize(width, height);
    layout();
    scene_.engine().service<UiRenderer>().draw(currentDrawList(), scene_.engine().service<Fonts>());
}

}  // namespace hh
