#pragma once
// A web request: GET of an address on a worker thread (the browser's fetch in the browser
// build), polled from the frame loop.
//
//   auto request = std::make_unique<WebRequest>(pageUrl);
//   while (!request->done()) co_await NextFrame{};
//   LogInfo("{}", request->body());
//
// Only http and https are fetched (redirects too), with TLS verification. Any failure (no
// network, timeout, HTTP status 400 or above, a body past the limit, a refused scheme) gives an
// empty body. Destroying a request that is still running cancels it and returns within a
// fraction of a second; nothing here blocks the frame loop otherwise.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#ifdef __EMSCRIPTEN__
struct emscripten_fetch_t;
#endif

namespace hh {

struct WebRequestOptions {
    double connectTimeout = 5.0;   // seconds
    double totalTimeout = 10.0;    // seconds, from start to the last byte
    long maxRedirects = 3;
    std::size_t bodyLimit = 64 * 1024;  // bytes; a longer body is refused whole
};

class WebRequest {
public:
    // Starts the GET at once.
    explicit WebRequest(std::string url, WebRequestOptions options = {});
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    // True once the request has ended, whichever way.
    bool done() const { return done_.load(std::memory_order_acquire); }
    // The body, once done and successful; empty otherwise.
    const std::string& body() const;
    // The HTTP status of the last response (0: none), once done.
    long status() const { return done() ? status_ : 0; }
    // Why the body is empty ("" on success), once done.
    const std::string& error() const;

    // Stops the transfer; done() turns true shortly after with an empty body.
    void cancel() { cancelled_.store(true, std::memory_order_release); }
    // Blocks until done (tests and tools; never from the frame loop).
    void wait();

private:
    void run();
    void finish(std::string body, long status, std::string error);

    std::string url_;
    WebRequestOptions options_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> done_{false};
    // Written by the worker before done_ is set, read only after.
    std::string body_;
    std::string error_;
    long status_ = 0;
#ifdef __EMSCRIPTEN__
    struct Fetch;  // the browser's fetch and its callbacks (WebRequest.web.cpp)
    ::emscripten_fetch_t* fetch_ = nullptr;
#else
    std::thread worker_;
#endif
};

}  // namespace hh
