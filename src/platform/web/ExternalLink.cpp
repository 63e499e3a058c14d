#include "platform/web/ExternalLink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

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

}  // namespace hh
