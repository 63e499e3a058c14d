/*
 * Serves canned HTTP replies on a loopback port to the test's own process. One thread accepts
 * connections and starts a thread for each, which reads a single request, counts the hit, looks up
 * the route and answers in that route's mode. Routes and hit counts are shared with the test's
 * thread under `mutex_`. Waits for incoming data are 20 ms polls, so the threads notice
 * `stopping_` and the destructor can join them.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace hh::test {
namespace {

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// Sends all of `data`; false once the peer has gone.
bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; otherwise SIGPIPE would end the test process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system choose a free port, so servers in parallel tests do not collide;
    // getsockname then tells which one it was.
    sockaddr_in addr = Loopback(0);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses the listening socket at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    stopping_ = true;
    // The acceptor is joined first: it is the one that adds to `connections_`, so the list is
    // final when the loop below walks it.
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(listenFd_);
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalHttpServer::route(const std::string& path, HttpReply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

int LocalHttpServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

void LocalHttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void LocalHttpServer::serve(int fd) {
    std::string request;
    char buf[2048];
    // The blank line that ends the headers may arrive split over several reads, so the whole text
    // so far is searched. A request body is not waited for.
    while (request.find("\r\n\r\n") == std::string::npos && !stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        request.append(buf, static_cast<std::size_t>(n));
    }
    const auto first = request.find(' ');
    // With no first space, npos + 1 wraps to 0 and this search fails too, so the check below
    // covers both.
    const auto second = request.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) return;
    // "GET /switch.txt HTTP/1.1" gives "/switch.txt". A query string stays part of the path, so it
    // must be in the route as well.
    const std::string path = request.substr(first + 1, second - first - 1);

    HttpReply reply;
    {
        // The reply is copied under the lock and sent after it is released, so a slow client does
        // not hold up route() or hits(). Paths without a route are counted too.
        std::lock_guard lock(mutex_);
        ++hits_[path];
        if (auto it = routes_.find(path); it != routes_.end()) reply = it->second;
        else reply = HttpReply::Whole(404, "no route\n");
    }

    switch (reply.mode) {
        case HttpReply::Mode::Silent:
            // Hold the connection open, saying nothing, until the client gives up or the test ends.
            while (!stopping_) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
            }
            return;
        case HttpReply::Mode::Chunked: {
            if (!SendAll(fd,
                         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n"
                         "Connection: close\r\n\r\n"))
                return;
            // 1024 is 400 in hex, the size line sent before each chunk. Only whole chunks go out,
            // so chunkedBytes rounds up: 2500 sends 3 chunks, 3072 bytes.
            const std::string chunk(1024, 'c');
            for (std::size_t sent = 0; sent < reply.chunkedBytes && !stopping_; sent += chunk.size())
                if (!SendAll(fd, "400\r\n" + chunk + "\r\n")) return;
            SendAll(fd, "0\r\n\r\n");
            return;
        }
        case HttpReply::Mode::Whole:
            // Each line in extraHeaders must bring its own "\r\n"; the one added after it is the
            // blank line that ends the headers.
            SendAll(fd, "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                            "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reply.body.size()) +
                            "\r\nConnection: close\r\n" + reply.extraHeaders + "\r\n" + reply.body);
            return;
    }
}

int ClosedPort() {
    // Binding to port 0 yields a number that was free; the socket never listens and is closed
    // before returning, so a connection there is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace hh::test
