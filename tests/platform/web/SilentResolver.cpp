/*
 * Forks a child, moves it into namespaces of its own and runs the caller's function there, with
 * DNS pointing at sockets that accept questions and stay silent. The steps depend on their order:
 * the user namespace gives the rights for the others, and the resolver config is mounted once the
 * server is listening. A failed step leaves its reason in a string, which the child sends up a
 * pipe before it exits; the parent reads the pipe and then collects the exit code.
 */
#include "platform/web/SilentResolver.h"

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace hh::test {
namespace {

bool WriteFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// Root of the new user namespace, mapped to whoever runs the tests.
bool EnterNamespaces(std::string& why) {
    // Read before unshare: inside the new user namespace an id not yet mapped shows up as the
    // overflow id.
    const unsigned uid = ::getuid(), gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) {
        why = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    // The kernel wants this before an unprivileged process may write gid_map. The result isn't
    // checked here; where the step was needed, the gid_map write fails in its turn.
    WriteFile("/proc/self/setgroups", "deny");
    // "0 1000 1" maps id 0 inside to user 1000 outside, for a range of one id.
    if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        why = "cannot map the user into the namespace";
        return false;
    }
    // Keeps the later bind mount from spreading to the mount namespace the tests were started in.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("private mounts: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool BringLoopbackUp(std::string& why) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // A new network namespace has its loopback down. The flags are read first so that IFF_UP is
    // added to those already set.
    const bool ok = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    if (!ok) why = std::string("loopback: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return ok;
}

// The name server: a UDP and a TCP socket on port 53 that nobody reads.
bool StartSilentNameServer(int& questions, std::string& why) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    const auto* any = reinterpret_cast<const sockaddr*>(&address);
    if (udp < 0 || tcp < 0 || ::bind(udp, any, sizeof address) != 0 || ::bind(tcp, any, sizeof address) != 0 ||
        ::listen(tcp, 16) != 0) {
        why = std::string("name server: ") + std::strerror(errno);
        return false;
    }
    questions = udp;
    return true;  // left open until the child exits
}

bool PointResolverAtIt(std::string& why) {
    char path[] = "/tmp/hh-resolv-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        why = "cannot write a resolver config";
        return false;
    }
    const std::string text = "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    const bool bound = written && ::mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    if (!bound) why = std::string("bind resolv.conf: ") + std::strerror(errno);
    ::unlink(path);  // the bind mount keeps it
    return bound;
}

}  // namespace

bool NameServerWasAsked(int questions) {
    char byte = 0;
    return ::recv(questions, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
}

int RunWithSilentResolver(const std::function<int(int questions)>& body, std::string& why) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return kNoNamespaces;
    // Output still in the buffers would be copied by fork and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return kNoNamespaces;
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string reason;
        int questions = -1;
        if (!EnterNamespaces(reason) || !BringLoopbackUp(reason) || !StartSilentNameServer(questions, reason) ||
            !PointResolverAtIt(reason)) {
            [[maybe_unused]] auto n = ::write(pipeFds[1], reason.data(), reason.size());
            ::_exit(kNoNamespaces);
        }
        ::close(pipeFds[1]);
        // The write end is closed by now, so the parent's read meets end of file and `why` stays
        // as it was.
        const int code = body(questions);
        // _exit doesn't flush stdio, so the body's output is written out here.
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    char text[256] = {};
    const ssize_t n = ::read(pipeFds[0], text, sizeof text - 1);
    ::close(pipeFds[0]);
    if (n > 0) why.assign(text, static_cast<std::size_t>(n));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // Only the low eight bits of the body's result come back, and a body returning 77 would read
    // as kNoNamespaces. Death by a signal gives 128 plus its number, so 139 for signal 11.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

}  // namespace hh::test
