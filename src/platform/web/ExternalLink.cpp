#include "platform/web/ExternalLink.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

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

bool IsWebLink(std::string_view url) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
        return out;
    };
    const bool scheme = (url.size() > 7 && lower(url.substr(0, 7)) == "http://") ||
                        (url.size() > 8 && lower(url.substr(0, 8)) == "https://");
    // Blanks and control characters have no place in an address and only confuse openers.
    const bool clean = std::none_of(url.begin(), url.end(),
                                    [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
    return scheme && clean;
}

}  // namespace

void SetExternalLinkOpener(std::string program) {
    std::lock_guard lock(OpenerMutex());
    Opener() = std::move(program);
}

#ifdef __EMSCRIPTEN__
// The page has no thread to reap an opener with: the browser opens the link in a new tab.
bool OpenExternalLink(const std::string& url) {
    if (!IsWebLink(url)) {
        LogWarning("APP: refusing to open \"{}\": only http and https addresses are opened", url);
        return false;
    }
    const int opened = EM_ASM_INT({
        if (typeof window === 'undefined') return 0;
        return window.open(UTF8ToString($0), '_blank', 'noopener') !== undefined ? 1 : 0;
    }, url.c_str());
    if (!opened) {
        LogWarning("APP: the browser did not open {}", url);
        return false;
    }
    LogInfo("APP: opened {}", url);
    return true;
}
#else
bool OpenExternalLink(const std::string& url) {
    if (!IsWebLink(url)) {
        LogWarning("APP: refusing to open \"{}\": only http and https addresses are opened", url);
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
        LogWarning("APP: cannot start {} to open {}: {}", program, url, std::strerror(err));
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
