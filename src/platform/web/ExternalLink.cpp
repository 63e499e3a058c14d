#include "platform/web/ExternalLink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/AppConfig.h"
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

}  // namespace

void SetExternalLinkOpener(std::string program) {
    std::lock_guard lock(OpenerMutex());
    Opener() = std::move(program);
}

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

}  // namespace hh
