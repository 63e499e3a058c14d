#pragma once
// Player input: virtual axes and buttons by name, keys by name, and pointers (mouse and fingers).
//
// Axes "Horizontal" / "Vertical" (move) and "Horizontal1" / "Vertical1" (look, joystick type)
// run -1..1 with +x right and +y up/forward. Each is the strongest of its sources this frame:
// keyboard (WASD, arrows), game controller sticks, the on-screen sticks and values set by code.
//
// The touch axes of the swipe type, read with touchAxis("Horizontal1") / touchAxis("Vertical1"),
// are the pointer movement over a swipe area this frame in reference pixels (+x right, +y up);
// a captured mouse feeds them too. They are 0 in a frame without movement.
//
// Pointer positions are in reference pixels of the interface canvas: origin at the top-left
// corner, +y down. The mouse is pointer 0; each finger gets its own id from 1 up.
//
// Events arriving between frames are applied in order at the next beginFrame, so a press and
// release inside one frame still reads as down and up in that frame.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

union SDL_Event;

namespace hh {

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int id = 0;
    Vector2 position{0.0f};  // reference pixels
};

class Input;

// What turns pointers into presses, stick deflections and swipes: a scene's interface. It
// registers itself with Input for as long as it lives; Input offers each frame's pointers to
// the persistent scene's router first, then the active scene's.
class PointerRouter {
public:
    virtual ~PointerRouter() = default;
    virtual const Scene& routerScene() const = 0;
    // Before the frame's pointers: lay out for the current screen size.
    virtual void layout() = 0;
    // One pointer event; true when the router took it.
    virtual bool routePointer(const PointerEvent& event) = 0;
    // After the frame's events: sticks, swipes and cancelled presses feed the input.
    virtual void feedControls(Input& input) = 0;
};

class Input : public Service {
public:
    explicit Input(Engine& engine);
    ~Input() override;
    int order() const override { return -50; }
    void beginFrame() override;

    void addRouter(PointerRouter& router);
    void removeRouter(PointerRouter& router);

    // --- reading ---
    float axis(std::string_view name) const;
    float touchAxis(std::string_view name) const;
    bool buttonHeld(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    // Key names as SDL writes them ("Escape", "Space", "W", "Up", "F11"); case does not matter.
    bool keyHeld(std::string_view key) const;
    bool keyDown(std::string_view key) const;
    bool keyUp(std::string_view key) const;
    bool pointerHeld(int id) const;
    Vector2 pointerPosition(int id) const;
    // Events of this frame in arrival order (the interface routes them).
    const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }

    // --- feeding from code (tests, bots, scripts) ---
    // Held until set again; 0 releases.
    void setAxis(std::string_view name, float value);
    // Added to the touch axis for the next frame only.
    void setSwipe(std::string_view name, float value);
    void pressKey(std::string_view key);
    void releaseKey(std::string_view key);
    void tapKey(std::string_view key);
    void pressButton(std::string_view name);
    void releaseButton(std::string_view name);
    void pointerDown(int id, Vector2 referencePosition);
    void pointerMove(int id, Vector2 referencePosition);
    void pointerUp(int id);

    // --- feeding from the interface (each frame, during beginFrame) ---
    // An on-screen control's axis value for this frame.
    void feedAxis(std::string_view name, float value);
    void feedTouchAxis(std::string_view name, float delta);
    // A virtual button held by an on-screen holder (any stable id, e.g. the widget's address).
    void holdButton(std::string_view name, const void* holder, bool held);

    // --- screen ---
    // Drawable size in pixels (headless: what a test sets; 1920x1080 by default).
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // Safe-area inset of the screen (pixels): notches and rounded corners.
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    void setSafeInsets(Insets insets) { safeInsets_ = insets; }
    Insets safeInsets() const { return safeInsets_; }
    // Size of the screen in reference pixels; the interface sets it when it lays out, and
    // window pointer positions are converted with it.
    void setReferenceSize(Vector2 size) { referenceSize_ = size; }
    Vector2 referenceSize() const { return referenceSize_; }

    // Mouse look on desktop: while captured the cursor is hidden, the mouse is not a pointer,
    // and its movement feeds the swipe touch axes. Holding the right button captures too.
    void setMouseCaptured(bool captured);
    bool mouseCaptured() const { return mouseCaptured_ || rightButtonLook_; }

    // Game controller dead zone (fraction of full deflection, radial), for both sticks unless a
    // stick has its own (below).
    float gamepadDeadZone = 0.2f;
    // A game controller stick's own handling. The dead zone (fraction of full deflection,
    // radial; negative uses gamepadDeadZone) reads 0 inside and rises from 0 at its edge;
    // the sensitivity scales what is left (1 as is, 2 reaches full deflection at half way).
    struct PadStick {
        float deadZone = -1.0f;
        float sensitivity = 1.0f;
    };
    PadStick moveStick;  // left stick: "Horizontal" / "Vertical"
    PadStick lookStick;  // right stick: "Horizontal1" / "Vertical1"
    // For code and tests: the sticks as a controller would report them, -1..1, +y up.
    void setPadSticks(Vector2 left, Vector2 right);

    // Rumble of every connected controller that has it: `low` and `high` are the strengths of
    // the slow and the fast motor (0..1), for `seconds`. Without such a pad nothing happens,
    // but the request is still kept (lastRumble) for whoever wants to know it was made.
    struct RumbleRequest {
        float low = 0.0f, high = 0.0f, seconds = 0.0f;
        int requests = 0;     // how many were made since the start
        int padsRumbled = 0;  // controllers that took the last one
    };
    void rumble(float low, float high, float seconds);
    const RumbleRequest& lastRumble() const { return lastRumble_; }

    // Window events (keys, mouse, fingers, game controllers, size changes).
    void handleSdlEvent(const SDL_Event& event);
    // Subscribes to a window that hands out SDL events via addEventListener.
    template <class EventSource>
    void listenTo(EventSource& window) {
        window.addEventListener([this](const auto& event) { handleSdlEvent(event); });
    }

private:
    void handleMouseEvent(const SDL_Event& event);
    void handleFingerEvent(const SDL_Event& event);
    void handleControllerEvent(const SDL_Event& event);
    void releaseEverything();
    struct Edge {
        bool held = false;
        bool down = false, up = false;                // this frame
        bool pendingDown = false, pendingUp = false;  // since the last frame
        void press() {
            if (!held) pendingDown = true;
            held = true;
        }
        void release() {
            if (held) pendingUp = true;
            held = false;
        }
        void step() {
            down = pendingDown;
            up = pendingUp;
            pendingDown = pendingUp = false;
        }
    };
    struct Pointer {
        bool held = false;
        Vector2 position{0.0f};
    };
    struct VirtualButton {
        Edge edge;
        std::set<std::string> holders;
    };

    void holdVirtual(std::string_view name, const std::string& holder, bool held);
    void applyKeyToButtons(const std::string& key, bool held);
    void queuePointer(PointerEvent::Kind kind, int id, Vector2 position);
    float keyboardAxis(std::string_view name) const;
    float gamepadAxis(std::string_view name) const;
    Vector2 windowToReference(unsigned windowId, float x, float y) const;
    int fingerPointerId(std::int64_t fingerId, bool create);

    Engine& engine_;
    std::vector<PointerRouter*> routers_;
    std::map<std::string, Edge, std::less<>> keys_;
    std::map<std::string, VirtualButton, std::less<>> buttons_;
    std::map<std::string, float, std::less<>> codeAxes_;
    std::map<std::string, float, std::less<>> fedAxes_;       // this frame, on-screen controls
    std::map<std::string, float, std::less<>> touchAxes_;     // this frame
    std::map<std::string, float, std::less<>> pendingSwipe_;  // for the next frame
    std::map<int, Pointer> pointers_;
    std::vector<PointerEvent> queuedEvents_;
    std::vector<PointerEvent> frameEvents_;
    std::map<std::int64_t, int> fingerIds_;
    int nextFingerId_ = 1;

    // Game controller state: stick axes -1..1 (SDL's y runs down).
    float leftX_ = 0, leftY_ = 0, rightX_ = 0, rightY_ = 0;
    std::vector<void*> controllers_;

    int screenWidth_ = 1920, screenHeight_ = 1080;
    Insets safeInsets_;
    Vector2 referenceSize_{1920.0f, 1080.0f};
    bool mouseCaptured_ = false;
    bool rightButtonLook_ = false;
    RumbleRequest lastRumble_;
};

}  // namespace hh
