#include "platform/web/ExternalLink.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/AppConfig.h"
#include "platform/core/Log.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace hh {

namespace {

std::mutex& OpenerMutex() {
    static std::mutex m;
    return m;
}
std::string& Opener() {
    static std::string program = "xdg-open";
    return program;
}

}  // namespace

void SetExternalLinkOpener(std::string program) {
    std::lock_guard lock(OpenerMutex());
    Opener() = std::move(program);
}

#ifdef __EMSCRIPTEN__
// The page has no thread to reap an opener with: the browser opens the link in a new tab.
bool OpenExternalLink(const std::string& url) {
    if (const std::string problem = WebAddressProblem(url); !problem.empty()) {
        LogWarning("APP: refusing to open \"{}\": {}", EscapeForLog(url), problem);
        return false;
    }
    // The braces hold JavaScript, which the formatter would break.
    // clang-format off
    const int opened = EM_ASM_INT({
        if (typeof window === 'undefined') return 0;
        return window.open(UTF8ToString($0), '_blank', 'noopener') !== undefined ? 1 : 0;
    }, url.c_str());
    // clang-format on
    if (!opened) {
        LogWarning("APP: the browser did not open {}", url);
        return false;
    }
    LogInfo("APP: opened {}", url);
    return true;
}
#else
bool OpenExternalLink(const std::string& url) {
    if (const std::string problem = WebAddressProblem(url); !problem.empty()) {
        LogWarning("APP: refusing to open \"{}\": {}", EscapeForLog(url), problem);
        return false;
    }
    std::string program;
    {
        std::lock_guard lock(OpenerMutex());
        program = Opener();
    }
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ); err != 0) {
        LogWarning("APP: cannot start {} to open {}: {}", EscapeForLog(program), url, std::strerror(err));
        return false;
    }
    // Reaped off the frame loop: the opener may take its time handing over to a browser.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    LogInfo("APP: opened {}", url);
    return true;
}
#endif

}  // namespace hh
