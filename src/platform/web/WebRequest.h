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
// empty body. Destroying a request that is still running abandons it at once: the worker is
// told to stop and finishes on its own (it may sit in the name resolver for seconds), never
// joined by the thread that made the request. Nothing here blocks the frame loop.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#ifdef __EMSCRIPTEN__
struct emscripten_fetch_t;
#endif

namespace hh {

struct WebRequestOptions {
    double connectTimeout = 5.0;  // seconds
    double totalTimeout = 10.0;   // seconds, from start to the last byte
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
    bool done() const { return state_->done.load(std::memory_order_acquire); }
    // The body, once done and successful; empty otherwise.
    const std::string& body() const;
    // The HTTP status of the last response (0: none), once done.
    long status() const { return done() ? state_->status : 0; }
    // Why the body is empty ("" on success), once done.
    const std::string& error() const;

    // Stops the transfer; done() turns true shortly after with an empty body.
    void cancel() { state_->cancelled.store(true, std::memory_order_release); }
    // Blocks until done (tests and tools; never from the frame loop).
    void wait();

    // What the worker and the request share; the worker holds its own reference, so a request
    // destroyed early leaves the worker everything it still touches.
    struct State {
        std::string url;
        WebRequestOptions options;
        std::atomic<bool> cancelled{false};
        std::atomic<bool> done{false};
        // Written by the worker before `done` is set, read only after.
        std::string body;
        std::string error;
        long status = 0;
        std::mutex mutex;  // for wait() only
        std::condition_variable finished;
    };

private:
    std::string url_;
    std::shared_ptr<State> state_;
#ifdef __EMSCRIPTEN__
    // The browser's fetch, on the page's one thread: no worker, so the request itself holds it.
    struct Fetch;  // its callbacks (WebRequest.web.cpp)
    ::emscripten_fetch_t* fetch_ = nullptr;
    void finish(std::string body, long status, std::string error);
#endif
};

}  // namespace hh
