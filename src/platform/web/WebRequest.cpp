#include "platform/web/WebRequest.h"

#include <curl/curl.h>

#include <mutex>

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

}  // namespace

WebRequest::WebRequest(std::string url, WebRequestOptions options) : url_(std::move(url)), options_(options) {
    InitialiseCurlOnce();
    worker_ = std::thread([this] { run(); });
}

WebRequest::~WebRequest() {
    cancel();
    if (worker_.joinable()) worker_.join();
}

const std::string& WebRequest::body() const {
    static const std::string empty;
    return done() ? body_ : empty;
}

const std::string& WebRequest::error() const {
    static const std::string empty;
    return done() ? error_ : empty;
}

void WebRequest::wait() {
    if (worker_.joinable()) worker_.join();
}

void WebRequest::finish(std::string body, long status, std::string error) {
    body_ = std::move(body);
    status_ = status;
    error_ = std::move(error);
    done_.store(true, std::memory_order_release);
}

void WebRequest::run() {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        finish({}, 0, "cannot create a transfer");
        return;
    }
    Transfer transfer;
    transfer.limit = options_.bodyLimit;
    transfer.cancelled = &cancelled_;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options_.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout * 1000.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout * 1000.0));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.bodyLimit));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "hushhouse/" HH_VERSION);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);

    // The multi interface lets the worker look at the cancel flag every kPollMs even while a
    // connection hangs, where the progress callback alone may wait a whole second.
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished) {
        if (cancelled_.load(std::memory_order_acquire)) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                finished = true;
            }
        }
        if (!finished && running == 0) break;
        if (!finished) curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);

    std::string error;
    if (cancelled_.load(std::memory_order_acquire)) error = "cancelled";
    else if (transfer.overLimit || result == CURLE_FILESIZE_EXCEEDED)
        error = "body longer than " + std::to_string(options_.bodyLimit) + " bytes";
    else if (result != CURLE_OK) error = errorText[0] ? errorText : curl_easy_strerror(result);
    else if (status >= 400) error = "HTTP status " + std::to_string(status);
    if (!finished && error.empty()) error = "transfer ended without a result";
    if (!error.empty()) transfer.body.clear();
    finish(std::move(transfer.body), status, std::move(error));
}

}  // namespace hh
