#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, one thread a connection, for
// tests of the web request. Each path is answered by a route the test sets.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hh::test {

struct HttpReply {
    enum class Mode {
        Whole,    // status, headers and body with a Content-Length
        Chunked,  // status 200 and `chunkedBytes` of body in chunks of 1 KiB, no length given
        Silent,   // reads the request and never answers
    };
    Mode mode = Mode::Whole;
    int status = 200;
    std::string body;
    std::string extraHeaders;  // "Name: value\r\n" lines
    std::size_t chunkedBytes = 0;

    static HttpReply Whole(int status, std::string body, std::string extraHeaders = {}) {
        HttpReply r;
        r.status = status;
        r.body = std::move(body);
        r.extraHeaders = std::move(extraHeaders);
        return r;
    }
    static HttpReply Chunked(std::size_t bytes) {
        HttpReply r;
        r.mode = Mode::Chunked;
        r.chunkedBytes = bytes;
        return r;
    }
    static HttpReply Silent() {
        HttpReply r;
        r.mode = Mode::Silent;
        return r;
    }
};

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();

    int port() const { return port_; }
    std::string url(const std::string& path) const;
    void route(const std::string& path, HttpReply reply);
    // Requests seen, by path.
    int hits(const std::string& path) const;

private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, HttpReply> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
int ClosedPort();

}  // namespace hh::test
