/*
 * Collects key, mouse, finger, controller and scripted input and presents it to the game frame by
 * frame. Events change the held state of keys and buttons at once, while their down and up edges,
 * pointer events and swipes wait for beginFrame. There the interface routers receive the pointers
 * and feed axes and buttons back before the edges are published. Virtual buttons keep a set of
 * named holders, so several sources can hold one button without releasing it for each other.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Log.h"

namespace hh {
namespace {

// The unsigned char cast is needed because std::tolower is undefined for negative char values.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Keys that hold a virtual button.
struct KeyButton {
    // Must be lower case, since it is compared with names that went through lowered().
    const char* key;
    const char* button;
};
constexpr KeyButton kKeyButtons[] = {{"space", "Jump"}};

// Radial dead zone, rescaled so that the edge of the zone reads 0 and full deflection 1.
Vector2 applyDeadZone(Vector2 v, float deadZone) {
    float length = glm::length(v);
    // The second test also prevents a division by zero when the dead zone is 0 and the stick is
    // centred.
    if (length <= deadZone || length <= 0.0f) return Vector2(0.0f);
    // With a dead zone of 0.2, a length of 0.6 gives 0.4 / 0.8 = 0.5.
    float scaled = std::min(1.0f, (length - deadZone) / (1.0f - deadZone));
    return v / length * scaled;
}

// Compares magnitudes but keeps the sign; on a tie the first value wins, so 1 and -1 give 1.
float strongest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// The maps use std::less<>, so find takes the string_view without building a string.
template <class Map>
float lookup(const Map& map, std::string_view name) {
    auto it = map.find(name);
    return it == map.end() ? 0.0f : it->second;
}

}  // namespace

Input::Input(Engine& engine) : engine_(engine) {}

Input::~Input() {
    for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
}

void Input::beginFrame() {
    frameEvents_.clear();
    // Swapping first means that events queued during routing wait for the next frame instead of
    // growing the list being walked.
    frameEvents_.swap(queuedEvents_);
    for (const PointerEvent& e : frameEvents_) {
        Pointer& p = pointers_[e.id];
        p.position = e.position;
        p.held = e.kind != PointerEvent::Kind::Up;
    }
    // Lifted pointers leave the map, so pointerHeld only has to test for presence. A press and
    // release within one frame shows up only in the event list.
    std::erase_if(pointers_, [](const auto& entry) { return !entry.second.held; });

    touchAxes_ = std::move(pendingSwipe_);
    // A moved-from map has no guaranteed content, so it is cleared explicitly.
    pendingSwipe_.clear();
    fedAxes_.clear();

    // The interface turns this frame's pointers into clicks, stick deflections and swipes.
    // The persistent scene's canvases (full-screen cards) are offered a press first.
    std::vector<PointerRouter*> routers;
    // The outer loop over scenes sets the priority; within a scene, routers keep the order in
    // which they were added.
    for (const Scene* s : {&engine_.persistentScene(), &engine_.activeScene()})
        for (PointerRouter* r : routers_)
            if (&r->routerScene() == s) routers.push_back(r);
    for (PointerRouter* r : routers) r->layout();
    for (const PointerEvent& e : frameEvents_)
        for (PointerRouter* r : routers)
            if (r->routePointer(e)) break;
    for (PointerRouter* r : routers) r->feedControls(*this);

    // Stepped after feedControls, so a button that a router holds or releases in this frame shows
    // its edge in this same frame.
    for (auto& [name, key] : keys_) key.step();
    for (auto& [name, button] : buttons_) button.edge.step();
}

void Input::addRouter(PointerRouter& router) { routers_.push_back(&router); }

void Input::removeRouter(PointerRouter& router) { std::erase(routers_, &router); }

// --- reading ---

float Input::axis(std::string_view name) const {
    // Sources compete rather than add up: keyboard 1 and stick -0.5 give 1. The clamp is for
    // values from code or sensitivities that exceed the range.
    float v = strongest(strongest(keyboardAxis(name), gamepadAxis(name)),
                        strongest(lookup(codeAxes_, name), lookup(fedAxes_, name)));
    return std::clamp(v, -1.0f, 1.0f);
}

float Input::touchAxis(std::string_view name) const { return lookup(touchAxes_, name); }

bool Input::buttonHeld(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.edge.held;
}
bool Input::buttonDown(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.edge.down;
}
bool Input::buttonUp(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.edge.up;
}

bool Input::keyHeld(std::string_view key) const {
    auto it = keys_.find(lowered(key));
    return it != keys_.end() && it->second.held;
}
bool Input::keyDown(std::string_view key) const {
    auto it = keys_.find(lowered(key));
    return it != keys_.end() && it->second.down;
}
bool Input::keyUp(std::string_view key) const {
    auto it = keys_.find(lowered(key));
    return it != keys_.end() && it->second.up;
}

bool Input::pointerHeld(int id) const { return pointers_.count(id) > 0; }

Vector2 Input::pointerPosition(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? Vector2(0.0f) : it->second.position;
}

float Input::keyboardAxis(std::string_view name) const {
    // Opposite keys cancel to 0, and two keys for the same direction still count as 1.
    auto pair = [this](const char* plusA, const char* plusB, const char* minusA, const char* minusB) {
        float v = 0.0f;
        if (keyHeld(plusA) || keyHeld(plusB)) v += 1.0f;
        if (keyHeld(minusA) || keyHeld(minusB)) v -= 1.0f;
        return v;
    };
    if (name == "Horizontal") return pair("d", "right", "a", "left");
    if (name == "Vertical") return pair("w", "up", "s", "down");
    return 0.0f;
}

float Input::gamepadAxis(std::string_view name) const {
    auto handled = [this](Vector2 raw, const PadStick& stick) {
        // A stick's own zone is capped at 0.95 so that the divisor 1 - zone in applyDeadZone stays
        // above 0.
        const float zone = stick.deadZone < 0.0f ? gamepadDeadZone : std::min(stick.deadZone, 0.95f);
        return applyDeadZone(raw, zone) * std::max(stick.sensitivity, 0.0f);
    };
    if (name == "Horizontal" || name == "Vertical") {
        // Both axes go through the dead zone together because it is radial. The stored y runs
        // down, hence the minus sign.
        Vector2 v = handled({leftX_, -leftY_}, moveStick);
        return name == "Horizontal" ? v.x : v.y;
    }
    if (name == "Horizontal1" || name == "Vertical1") {
        Vector2 v = handled({rightX_, -rightY_}, lookStick);
        return name == "Horizontal1" ? v.x : v.y;
    }
    return 0.0f;
}

// Stores y negated, as SDL reports it, so that gamepadAxis turns it back and applies the same dead
// zone and sensitivity.
void Input::setPadSticks(Vector2 left, Vector2 right) {
    leftX_ = left.x;
    leftY_ = -left.y;
    rightX_ = right.x;
    rightY_ = -right.y;
}

void Input::rumble(float low, float high, float seconds) {
    // Maps 0..1 to SDL's 16-bit range, truncating: 0.5 becomes 32767.
    auto strength = [](float f) { return static_cast<Uint16>(std::clamp(f, 0.0f, 1.0f) * 65535.0f); };
    const auto ms = static_cast<Uint32>(std::clamp(seconds, 0.0f, 10.0f) * 1000.0f);
    // Keeps the values as requested, before any clamping.
    lastRumble_.low = low;
    lastRumble_.high = high;
    lastRumble_.seconds = seconds;
    ++lastRumble_.requests;
    lastRumble_.padsRumbled = 0;
    // SDL answers -1 for a pad without motors; that pad is simply left still.
    for (void* c : controllers_)
        if (SDL_GameControllerRumble(static_cast<SDL_GameController*>(c), strength(low), strength(high), ms) == 0)
            ++lastRumble_.padsRumbled;
}

// --- feeding from code ---

void Input::setAxis(std::string_view name, float value) { codeAxes_[std::string(name)] = value; }

// Adds up until the next beginFrame: movements of 3 and 4 read as 7.
void Input::setSwipe(std::string_view name, float value) { pendingSwipe_[std::string(name)] += value; }

void Input::pressKey(std::string_view key) {
    std::string k = lowered(key);
    keys_[k].press();
    applyKeyToButtons(k, true);
}

void Input::releaseKey(std::string_view key) {
    std::string k = lowered(key);
    keys_[k].release();
    applyKeyToButtons(k, false);
}

// Both edges are pending at the next beginFrame, so the key reads down and up in that frame but
// not held.
void Input::tapKey(std::string_view key) {
    pressKey(key);
    releaseKey(key);
}

void Input::applyKeyToButtons(const std::string& key, bool held) {
    for (const KeyButton& kb : kKeyButtons)
        if (key == kb.key) holdVirtual(kb.button, "key:" + key, held);
}

// All callers from code share the holder "code", so one release undoes any number of presses.
void Input::pressButton(std::string_view name) { holdVirtual(name, "code", true); }
void Input::releaseButton(std::string_view name) { holdVirtual(name, "code", false); }

// The button stays held while at least one holder remains. If Space and a controller both hold
// "Jump", letting go of Space leaves "pad" in the set and causes no up edge.
void Input::holdVirtual(std::string_view name, const std::string& holder, bool held) {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), VirtualButton{}).first;
    VirtualButton& b = it->second;
    if (held) b.holders.insert(holder);
    else b.holders.erase(holder);
    // Repeating the current state is harmless: Edge records a pending edge only when held really
    // changes.
    if (b.holders.empty()) b.edge.release();
    else b.edge.press();
}

void Input::pointerDown(int id, Vector2 position) { queuePointer(PointerEvent::Kind::Down, id, position); }
void Input::pointerMove(int id, Vector2 position) { queuePointer(PointerEvent::Kind::Move, id, position); }
void Input::pointerUp(int id) {
    // The pointer map is updated only in beginFrame, so a later position still in the queue takes
    // precedence.
    Vector2 last = pointerPosition(id);
    for (const PointerEvent& e : queuedEvents_)
        if (e.id == id) last = e.position;
    queuePointer(PointerEvent::Kind::Up, id, last);
}

void Input::queuePointer(PointerEvent::Kind kind, int id, Vector2 position) {
    queuedEvents_.push_back({kind, id, position});
}

// --- feeding from the interface ---

void Input::feedAxis(std::string_view name, float value) {
    // A new slot starts at 0. Two controls feeding 0.3 and -0.8 leave -0.8.
    float& slot = fedAxes_[std::string(name)];
    slot = strongest(slot, value);
}

// Writes to the current frame's values, unlike setSwipe, because beginFrame has already taken over
// the pending swipes when routers feed.
void Input::feedTouchAxis(std::string_view name, float delta) { touchAxes_[std::string(name)] += delta; }

void Input::holdButton(std::string_view name, const void* holder, bool held) {
    // The address becomes part of the holder name, so each widget holds the button separately.
    holdVirtual(name, fmt::format("ui:{}", holder), held);
}

// --- screen ---

void Input::setScreenSize(int width, int height) {
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void Input::setMouseCaptured(bool captured) {
    mouseCaptured_ = captured;
    // Asks mouseCaptured() rather than the argument, so a held right button keeps the capture when
    // the flag is turned off.
    if (!engine_.headless()) SDL_SetRelativeMouseMode(mouseCaptured() ? SDL_TRUE : SDL_FALSE);
}

// --- window events ---

Vector2 Input::windowToReference(unsigned windowId, float x, float y) const {
    // The stored screen size serves when SDL knows no window with this id.
    int w = screenWidth_, h = screenHeight_;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    // In a window 960 wide with a reference width of 1920, x = 480 maps to 960.
    return {x / std::max(1, w) * referenceSize_.x, y / std::max(1, h) * referenceSize_.y};
}

// Returns the id already given to this finger; for an unknown one it assigns the next number, or
// answers -1 when create is false.
int Input::fingerPointerId(std::int64_t fingerId, bool create) {
    auto it = fingerIds_.find(fingerId);
    if (it != fingerIds_.end()) return it->second;
    if (!create) return -1;
    return fingerIds_[fingerId] = nextFingerId_++;
}

void Input::handleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            // Without this test, auto-repeat would press a key again after a focus loss had
            // released it.
            if (!e.key.repeat) pressKey(SDL_GetKeyName(e.key.keysym.sym));
            break;
        case SDL_KEYUP: releaseKey(SDL_GetKeyName(e.key.keysym.sym)); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseEverything();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: handleMouseEvent(e); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: handleFingerEvent(e); break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: handleControllerEvent(e); break;
        default: break;
    }
}

// Keys released while unfocused never arrive; let go of everything held.
void Input::releaseEverything() {
    // The names come from the map itself and are already lower case, so releaseKey finds the
    // existing entry and adds none during the loop.
    for (auto& [name, key] : keys_)
        if (key.held) releaseKey(name);
    if (pointerHeld(0)) pointerUp(0);
}

// The mouse is pointer 0; the right button holds the look, a captured mouse swipes. Touches
// that SDL also reports as mouse events come through handleFingerEvent only.
void Input::handleMouseEvent(const SDL_Event& e) {
    if (e.type == SDL_MOUSEMOTION) {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        if (mouseCaptured()) {
            // Relative movement scales like a position, because the conversion has no offset.
            Vector2 d = windowToReference(e.motion.windowID, static_cast<float>(e.motion.xrel),
                                          static_cast<float>(e.motion.yrel));
            setSwipe("Horizontal1", d.x);
            // Window y runs down while the touch axis runs up.
            setSwipe("Vertical1", -d.y);
        } else if (e.motion.state & SDL_BUTTON_LMASK) {
            pointerMove(0, windowToReference(e.motion.windowID, e.motion.x, e.motion.y));
        }
        return;
    }
    if (e.button.which == SDL_TOUCH_MOUSEID) return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    if (e.button.button == SDL_BUTTON_RIGHT) {
        rightButtonLook_ = down;
        // Passes the unchanged flag only to make SDL's mouse mode follow the new right-button
        // state.
        setMouseCaptured(mouseCaptured_);
    } else if (e.button.button == SDL_BUTTON_LEFT) {
        // The release is queued even while captured, so a press begun before the capture still
        // ends.
        if (!down) pointerUp(0);
        else if (!mouseCaptured()) pointerDown(0, windowToReference(e.button.windowID, e.button.x, e.button.y));
    }
}

// Each finger is a pointer of its own, numbered from 1 while any finger is down.
void Input::handleFingerEvent(const SDL_Event& e) {
    // SDL gives finger positions as fractions of the window, so no window size is needed.
    const Vector2 at{e.tfinger.x * referenceSize_.x, e.tfinger.y * referenceSize_.y};
    if (e.type == SDL_FINGERDOWN) {
        pointerDown(fingerPointerId(e.tfinger.fingerId, true), at);
        return;
    }
    const int id = fingerPointerId(e.tfinger.fingerId, false);
    // Skips fingers whose press was not recorded here.
    if (id <= 0) return;
    // Queued before the release because pointerUp takes its position from the last queued event.
    pointerMove(id, at);
    if (e.type != SDL_FINGERUP) return;
    pointerUp(id);
    fingerIds_.erase(e.tfinger.fingerId);
    // Numbering restarts only when no finger is left, so two live fingers cannot share an id. If
    // finger 1 lifts while 2 stays, the next one gets 3.
    if (fingerIds_.empty()) nextFingerId_ = 1;
}

void Input::handleControllerEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device, "which" is a device index; for a removed one it is the instance
            // id, hence the comparison below.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                controllers_.push_back(c);
                LogInfo("INPUT: game controller \"{}\" connected", SDL_GameControllerName(c));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            std::erase_if(controllers_, [&](void* c) {
                auto* gc = static_cast<SDL_GameController*>(c);
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)) != e.cdevice.which) return false;
                SDL_GameControllerClose(gc);
                return true;
            });
            // The sticks and the "pad" holder are shared by all controllers. A removed one sends
            // no more events to centre or release them, so both are reset here.
            leftX_ = leftY_ = rightX_ = rightY_ = 0.0f;
            holdVirtual("Jump", "pad", false);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // The raw range is -32768..32767, so the lowest value would land just below -1 without
            // the limit.
            const float v = std::max(-1.0f, e.caxis.value / 32767.0f);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: leftX_ = v; break;
                case SDL_CONTROLLER_AXIS_LEFTY: leftY_ = v; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: rightX_ = v; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: rightY_ = v; break;
                default: break;
            }
            break;
        }
        // Only button down and up events get here, as handleSdlEvent passes on no other controller
        // events.
        default: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) holdVirtual("Jump", "pad", down);
            // The controller's back button is the back key, as on a phone.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
                if (down) pressKey("Escape");
                else releaseKey("Escape");
            }
            break;
        }
    }
}

}  // namespace hh
