// The web request of the browser build, on the browser's fetch: the same interface as the
// desktop's libcurl worker, but the transfer runs in the browser and its callbacks come on the
// page's one thread between frames. The browser follows redirects and checks TLS itself.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/web/WebRequest.h"

namespace hh {
namespace {

bool IsHttpAddress(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// Node (the scenario runs of the browser build) has no XMLHttpRequest, which fetch stands on.
bool BrowserCanFetch() {
    // The braces hold JavaScript, which the formatter would break.
    // clang-format off
    return EM_ASM_INT({ return typeof XMLHttpRequest !== 'undefined' ? 1 : 0; }) != 0;
    // clang-format on
}

}  // namespace

struct WebRequest::Fetch {
    // Both callbacks: the fetch ends here, and is closed here, once. A request destroyed while
    // its fetch runs clears userData first and closes the fetch itself.
    static void onSuccess(emscripten_fetch_t* fetch) { end(fetch, true); }
    static void onError(emscripten_fetch_t* fetch) { end(fetch, false); }

    static void end(emscripten_fetch_t* fetch, bool ok) {
        auto* request = static_cast<WebRequest*>(fetch->userData);
        if (!request) return;
        request->fetch_ = nullptr;
        const long status = fetch->status;
        std::string body, error;
        if (request->state_->cancelled.load(std::memory_order_acquire)) error = "cancelled";
        else if (!ok || status == 0) error = status ? "HTTP status " + std::to_string(status) : "no response";
        else if (status >= 400) error = "HTTP status " + std::to_string(status);
        else if (fetch->numBytes > request->state_->options.bodyLimit)
            error = "body longer than " + std::to_string(request->state_->options.bodyLimit) + " bytes";
        else body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
        request->finish(std::move(body), status, std::move(error));
    }
};

WebRequest::WebRequest(std::string url, WebRequestOptions options)
    : url_(std::move(url)), state_(std::make_shared<State>()) {
    state_->url = url_;
    state_->options = options;
    if (!IsHttpAddress(url_)) {
        finish({}, 0, "only http and https addresses are fetched");
        return;
    }
    if (!BrowserCanFetch()) {
        finish({}, 0, "no fetch outside a browser");
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned>(state_->options.totalTimeout * 1000.0);
    attr.userData = this;
    attr.onsuccess = Fetch::onSuccess;
    attr.onerror = Fetch::onError;
    fetch_ = emscripten_fetch(&attr, url_.c_str());
    if (!fetch_ && !done()) finish({}, 0, "the browser refused the fetch");
}

WebRequest::~WebRequest() {
    cancel();
    if (!fetch_) return;
    // Closing a running fetch aborts it; its callbacks find no request and leave it alone.
    fetch_->userData = nullptr;
    emscripten_fetch_close(fetch_);
}

const std::string& WebRequest::body() const {
    static const std::string empty;
    return done() ? state_->body : empty;
}

const std::string& WebRequest::error() const {
    static const std::string empty;
    return done() ? state_->error : empty;
}

void WebRequest::wait() {
    // The page's one thread cannot wait for its own event loop.
    if (!done()) LogWarning("WEB: WebRequest::wait is not available in the browser; poll done()");
}

void WebRequest::finish(std::string body, long status, std::string error) {
    state_->body = std::move(body);
    state_->status = status;
    state_->error = std::move(error);
    state_->done.store(true, std::memory_order_release);
}

}  // namespace hh
