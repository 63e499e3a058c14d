/*
 * Opens an SDL window with an OpenGL context and turns the platform's event queue into state and
 * listener calls. The constructor either finishes the whole set-up or leaves window_ null with a
 * reason in error_, and the frame methods test that pointer. Each beginFrame drains the queue
 * through dispatch, which updates focus and fullscreen before the listeners run, then passes the
 * pixel size to Camera. takeRealDelta reads that focus state and shares lastFrame_ with paceFrame,
 * so waiting and measuring use the same starting point.
 */
#include "platform/render/Window.h"

#include <SDL2/SDL.h>
#include "platform/render/Gl.h"

#include <algorithm>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace hh {

// frameCap_ may read options_ here because the class declares options_ first, and members are
// initialised in declaration order. A negative cap becomes 0, which means no cap.
Window::Window(Engine& engine, WindowOptions options)
    : engine_(engine), options_(std::move(options)), frameCap_(std::max(options_.frameRateCap, 0)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("cannot start the video system: ") + SDL_GetError();
        LogWarning("WINDOW: {}", error_);
        return;
    }
    // Gamepads are welcome but not needed: without the subsystem the keyboard and mouse still play.
    gamepads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!gamepads_) LogInfo("WINDOW: no gamepad support: {}", SDL_GetError());
#ifdef __EMSCRIPTEN__
    // WebGL2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    // The GL attributes must be set before SDL_CreateWindow, since they shape the window's pixel
    // format as well as the context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    // With high-DPI allowed, the surface can have more pixels than the window has screen points:
    // 1280x720 points at a scale of 2 give 2560x1440 pixels.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(options_.width, 64), std::max(options_.height, 64), flags);
    if (!window_) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        LogWarning("WINDOW: {}", error_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = std::string("cannot make an OpenGL context (3.3 core, ES 3.0 in a browser): ") + SDL_GetError();
        LogWarning("WINDOW: {}", error_);
        // Undo the steps so far in reverse. Nulling window_ makes isOpen() false and the
        // destructor return early, so nothing is released twice.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    fullscreen_ = options_.fullscreen;
    // The swap interval belongs to the current context, so this has to follow
    // SDL_GL_CreateContext, which makes the new one current.
    setVsync(options_.vsync);
    LogInfo("WINDOW: {}x{}, OpenGL {} ({})", options_.width, options_.height,
            reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const glm::ivec2 pixels = drawableSize();
    Camera::setScreenSize(Vector2(pixels));
    // Without this the first delta would be measured from the clock's epoch.
    lastFrame_ = std::chrono::steady_clock::now();
    watchContext();
}

void Window::watchContext() {
#ifdef __EMSCRIPTEN__
    // Returning true lets the browser give the context back (the page's default is never).
    const auto lost = [](int, const void*, void* self) -> EM_BOOL {
        auto& window = *static_cast<Window*>(self);
        window.contextLost_ = true;
        LogInfo("WINDOW: the WebGL context was lost; drawing stops until it is back");
        return EM_TRUE;
    };
    const auto restored = [](int, const void*, void* self) -> EM_BOOL {
        auto& window = *static_cast<Window*>(self);
        window.contextLost_ = false;
        ++window.contextGeneration_;
        // The time away is not the game's: it goes on from the frame it stopped at.
        window.lastFrame_ = std::chrono::steady_clock::now();
        LogInfo("WINDOW: the WebGL context is back (generation {})", window.contextGeneration_);
        return EM_TRUE;
    };
    // The callbacks are plain C functions and capture nothing, so `this` travels as their user
    // data; the destructor has to unregister them before the object goes.
    emscripten_set_webglcontextlost_callback("#canvas", this, EM_TRUE, lost);
    emscripten_set_webglcontextrestored_callback("#canvas", this, EM_TRUE, restored);
#endif
}

Window::~Window() {
    // A failed constructor has already given back its video subsystem and never set Camera's
    // screen size.
    if (!window_) return;
#ifdef __EMSCRIPTEN__
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_TRUE, nullptr);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_TRUE, nullptr);
#endif
    // The context goes before the window it was made for.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL closes it whole (its system-bus link included).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    Camera::resetScreenSize();
}

glm::ivec2 Window::size() const {
    // Stays 0x0 when there is no window.
    glm::ivec2 s(0);
    if (window_) SDL_GetWindowSize(window_, &s.x, &s.y);
    return s;
}

glm::ivec2 Window::drawableSize() const {
    glm::ivec2 s(0);
    if (window_) SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
    return s;
}

void Window::setFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogWarning("WINDOW: cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
        return;
    }
    // Reached only after SDL agreed, so a refused switch leaves the flag matching the real window.
    fullscreen_ = on;
}

void Window::setVsync(bool on) {
    if (!window_) return;
    // Adaptive sync first where it exists; some drivers refuse any swap interval.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0)
        LogWarningOnce("window.vsync", "WINDOW: the driver does not let vsync be switched: {}", SDL_GetError());
}

int Window::addEventListener(EventListener listener) {
    // Ids count up from 1 and are not reused, so a stale id cannot remove a later listener.
    const int id = nextListenerId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Window::removeEventListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Window::beginFrame() {
    if (!window_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) dispatch(event);
    // Read after the events, so a resize in this batch already counts for this frame.
    Camera::setScreenSize(Vector2(drawableSize()));
}

void Window::dispatch(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: engine_.quit(); break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: focused_ = false; break;
        case SDL_APP_DIDENTERFOREGROUND: focused_ = true; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: focused_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: focused_ = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            // Key repeats are skipped, or holding F11 would flip the mode back and forth.
            if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) setFullscreen(!fullscreen_);
            break;
        default: break;
    }
    // A listener may add or remove listeners: walk a copy.
    const auto current = listeners_;
    // Because of the copy, a listener removed during this event is still called for it, and one
    // added now first hears the next event.
    for (const auto& l : current) l.fn(event);
}

float Window::takeRealDelta() {
    using clock = std::chrono::steady_clock;
    paceFrame();
    const auto now = clock::now();
    const float delta = std::chrono::duration<float>(now - lastFrame_).count();
    // Moves on even when 0 is returned, so regaining focus does not deliver the whole time away as
    // one huge delta.
    lastFrame_ = now;
    return focused_ ? delta : 0.0f;
}

void Window::paceFrame() {
#ifndef __EMSCRIPTEN__  // the browser paces the frames; a sleep there would spin its only thread
    using clock = std::chrono::steady_clock;
    if (frameCap_ > 0) {
        // Counted from the previous frame's stamp, so the frame's own work is part of the wait. At
        // a cap of 50 a frame is due after 20 ms: 12 ms of work sleeps about 8 ms, while 25 ms of
        // work does not sleep at all.
        const auto due =
            lastFrame_ + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / frameCap_));
        std::this_thread::sleep_until(due);
    } else if (!focused_) {
        // Nothing to show in the background: do not spin the CPU.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
#endif
}

void Window::present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace hh
