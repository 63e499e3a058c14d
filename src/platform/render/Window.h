#pragma once
// The game's window and its OpenGL 3.3 context. It gathers the platform's events at the start
// of every frame and hands each to its listeners (WindowEvents.h has the listener side).
//
// Made by the windowed app only; a headless engine never has one.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Engine.h"

union SDL_Event;
struct SDL_Window;

namespace hh {

struct WindowOptions {
    std::string title = "Hush House";
    int width = 1280;  // (screen points)
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    int frameRateCap = 0;  // frames a second at most; 0 leaves it to vsync
};

class Window : public Service {
public:
    explicit Window(Engine& engine) : Window(engine, WindowOptions{}) {}
    Window(Engine& engine, WindowOptions options);
    ~Window() override;

    // Runs before every other service, so input sees this frame's events.
    int order() const override { return -100; }
    void beginFrame() override;

    // False when the window or its context could not be made (the reason is logged).
    bool isOpen() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }

    // The player is looking at the game: it has the focus and is not minimised or in the
    // background.
    bool focused() const { return focused_; }
    glm::ivec2 size() const;          // screen points
    glm::ivec2 drawableSize() const;  // pixels of the GL surface

    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    void setVsync(bool on);
    void setFrameRateCap(int framesPerSecond) { frameCap_ = framesPerSecond > 0 ? framesPerSecond : 0; }

    // Real seconds since the previous call, 0 while the window is not focused (so game time
    // stands still in the background). Waits first when a frame-rate cap is set.
    float takeRealDelta();
    // Shows the frame just drawn.
    void present();

    using EventListener = std::function<void(const SDL_Event&)>;
    // Returns an id for removeEventListener. Listeners run in the order they were added.
    int addEventListener(EventListener listener);
    void removeEventListener(int id);

    // Handles one event as if the platform had sent it (tests and bots feed events here).
    void dispatch(const SDL_Event& event);

    // A browser may take the GL context away (a phone reclaiming its GPU) and later give it
    // back empty: every texture, buffer and program made before is gone. While it is away
    // nothing can be drawn; each return counts one generation, and whoever holds GPU names
    // drops them (never deletes them) and makes them again. The desktop never loses it.
    bool contextLost() const { return contextLost_; }
    std::uint64_t contextGeneration() const { return contextGeneration_; }

    SDL_Window* sdlWindow() const { return window_; }

private:
    // Waits out the frame cap, or idles while the window is in the background.
    void paceFrame();
    // The browser's context lost and restored events (nothing on the desktop).
    void watchContext();

    Engine& engine_;
    bool gamepads_ = false;  // the game-controller subsystem started
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::string error_;
    bool focused_ = true;
    bool fullscreen_ = false;
    bool contextLost_ = false;
    std::uint64_t contextGeneration_ = 0;
    int frameCap_ = 0;
    std::chrono::steady_clock::time_point lastFrame_;
    struct Listener {
        int id;
        EventListener fn;
    };
    std::vector<Listener> listeners_;
    int nextListenerId_ = 1;
};

}  // namespace hh
