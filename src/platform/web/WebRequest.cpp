#include "platform/web/WebRequest.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

#include "platform/core/Log.h"

namespace hh {
namespace {

// How often the worker looks at the cancel flag while nothing arrives (milliseconds).
constexpr int kPollMs = 50;

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Never cleaned up: workers of requests abandoned at exit may still be closing.
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) LogWarning("WEB: curl_global_init failed");
    });
}

struct Transfer {
    std::string body;
    std::size_t limit = 0;
    bool overLimit = false;
    const std::atomic<bool>* cancelled = nullptr;
};

// Counts the bytes here: a chunked body has no length to refuse up front.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t.body.size() + n > t.limit) {
        t.overLimit = true;
        return 0;  // aborts the transfer
    }
    t.body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& t = *static_cast<Transfer*>(user);
    return t.cancelled->load(std::memory_order_acquire) ? 1 : 0;
}

void Finish(WebRequest::State& state, std::string body, long status, std::string error) {
    state.body = std::move(body);
    state.status = status;
    state.error = std::move(error);
    {
        std::lock_guard lock(state.mutex);
        state.done.store(true, std::memory_order_release);
    }
    state.finished.notify_all();
}

void Run(WebRequest::State& state);

}  // namespace

WebRequest::WebRequest(std::string url, WebRequestOptions options)
    : url_(std::move(url)), state_(std::make_shared<State>()) {
    InitialiseCurlOnce();
    state_->url = url_;
    state_->options = options;
    // Detached: the worker keeps `state_` alive for as long as it runs, and a request that is no
    // longer wanted is never waited for.
    std::thread([state = state_] { Run(*state); }).detach();
}

WebRequest::~WebRequest() { cancel(); }

const std::string& WebRequest::body() const {
    static const std::string empty;
    return done() ? state_->body : empty;
}

const std::string& WebRequest::error() const {
    static const std::string empty;
    return done() ? state_->error : empty;
}

void WebRequest::wait() {
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [this] { return done(); });
}

namespace {

void Configure(CURL* easy, const WebRequest::State& state, Transfer& transfer, char* errorText) {
    const WebRequestOptions& options = state.options;
    curl_easy_setopt(easy, CURLOPT_URL, state.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout * 1000.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout * 1000.0));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.bodyLimit));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "hushhouse/" HH_VERSION);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
}

struct Outcome {
    CURLcode result = CURLE_OK;
    bool finished = false;
};

// The multi interface lets the worker look at the cancel flag every kPollMs even while a
// connection hangs, where the progress callback alone may wait a whole second.
Outcome Perform(CURLM* multi, const WebRequest::State& state) {
    Outcome out;
    while (!out.finished) {
        if (state.cancelled.load(std::memory_order_acquire)) return {CURLE_ABORTED_BY_CALLBACK, false};
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) return {CURLE_FAILED_INIT, false};
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) out = {msg->data.result, true};
        }
        if (!out.finished && running == 0) break;
        if (!out.finished) curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    return out;
}

std::string ErrorOf(const WebRequest::State& state, const Transfer& transfer, Outcome outcome, long status,
                    const char* errorText) {
    if (state.cancelled.load(std::memory_order_acquire)) return "cancelled";
    if (transfer.overLimit || outcome.result == CURLE_FILESIZE_EXCEEDED)
        return "body longer than " + std::to_string(state.options.bodyLimit) + " bytes";
    if (outcome.result != CURLE_OK) return errorText[0] ? errorText : curl_easy_strerror(outcome.result);
    if (status >= 400) return "HTTP status " + std::to_string(status);
    if (!outcome.finished) return "transfer ended without a result";
    return {};
}

// The worker's whole life. It may outlive its request: it touches nothing but `state` (and
// logs nothing, since it may still run while the process exits).
void Run(WebRequest::State& state) {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        Finish(state, {}, 0, "cannot create a transfer");
        return;
    }
    Transfer transfer;
    transfer.limit = state.options.bodyLimit;
    transfer.cancelled = &state.cancelled;
    char errorText[CURL_ERROR_SIZE] = {};
    Configure(easy, state, transfer, errorText);

    curl_multi_add_handle(multi, easy);
    const Outcome outcome = Perform(multi, state);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Cleaning up waits for a name lookup still running; only this worker waits for it.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);

    std::string error = ErrorOf(state, transfer, outcome, status, errorText);
    if (!error.empty()) transfer.body.clear();
    Finish(state, std::move(transfer.body), status, std::move(error));
}

}  // namespace

}  // namespace hh
