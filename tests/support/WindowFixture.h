#pragma once
// An engine with a real window and renderer, for the tests that look at what is drawn. Needs a
// display; a test skips without one. The GL driver keeps allocations for the life of the process
// (compiled shaders, its threads' state) that the leak checker cannot trace: this thread's
// allocations go unchecked while the window is open. The headless tests check the rest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "support/Display.h"
#include "support/EngineFixture.h"

namespace hh::test {

// Pixels of `a` and `b` (same size) whose channels differ by more than `tolerance`.
inline int DifferentPixels(const PixelImage& a, const PixelImage& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++n;
                break;
            }
    return n;
}

class WindowFixture : public EngineFixture {
protected:
    WindowFixture() {
        if (__lsan_disable) __lsan_disable();
    }
    ~WindowFixture() override {
        engine.reset();
        if (__lsan_enable) __lsan_enable();
    }

    // Opens the window and its renderer; call from SetUp and return when it has skipped.
    void openWindow(int width, int height) {
        if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.vsync = false;
        window = &engine->installService(std::make_unique<Window>(*engine, options));
        if (!window->isOpen()) GTEST_SKIP() << "no OpenGL window: " << window->error();
        renderer = &engine->service<Renderer>();
        ASSERT_TRUE(renderer->ready());
    }

    Window* window = nullptr;
    Renderer* renderer = nullptr;
};

}  // namespace hh::test
