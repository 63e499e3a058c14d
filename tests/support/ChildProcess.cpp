/*
 * Forks, runs a callback in the child and turns the way it ended into one int for the parent,
 * giving up root first when asked.
 */
#include "support/ChildProcess.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace hh::test {
namespace {
constexpr unsigned kNobody = 65534;
}

int RunInChild(const std::function<int()>& body) {
    // Output still buffered at the fork would be written by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int code = 1;
        try {
            code = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
        }
        // _exit skips the flush that exit would do.
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    // A signal can interrupt the wait, so it is repeated.
    while (::waitpid(pid, &status, 0) < 0) {}
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

unsigned UnprivilegedUid() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }
unsigned UnprivilegedGid() { return ::geteuid() == 0 ? kNobody : ::getegid(); }

int RunInChildWithoutPrivileges(const std::function<int()>& body) {
    return RunInChild([&] {
        if (::geteuid() == 0) {
            // The groups go first: after setuid the process may no longer change them.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                std::perror("child: cannot drop root");
                return 99;
            }
        }
        return body();
    });
}

}  // namespace hh::test
