#pragma once
// How work meant for a worker thread is started. The browser build has no threads: there the
// work runs on the caller's thread when its result is first asked for.
#include <future>

namespace hh {

#ifdef __EMSCRIPTEN__
inline constexpr std::launch kWorkerLaunch = std::launch::deferred;
#else
inline constexpr std::launch kWorkerLaunch = std::launch::async;
#endif

}  // namespace hh
