#pragma once
// For tests that open a window: whether a display is there, and the sanitizer build's leak
// checker (the GL driver keeps allocations for the life of the process).
#include <cstdlib>

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace hh::test {

inline bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

}  // namespace hh::test
