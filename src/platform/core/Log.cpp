/*
 * Turns log calls into lines on standard error and, once OpenLogFile() has run, in a file, with an
 * optional copy in memory for TakeLogCapture(). A message enters through log_detail::write(),
 * which locks the one shared LogState and hands it to a logger built on first use. That logger
 * passes it to its sinks, of which the file sink tracks its own size and rotates. EscapeForLog()
 * stands apart from this path: it only returns a string and logs nothing.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace hh {
namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::set<std::string, std::less<>> onceKeys;
    bool capture = false;
    std::string captured;
};

LogState& state() {
    static LogState s;
    return s;
}

// The log file: appended to (two copies of the game on one data directory keep both logs, and
// the log naming a moved-aside store survives the next start), never through a link, private,
// and rotated to hushhouse.log.1 once it passes kLogFileLimit.
class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    static constexpr off_t kLogFileLimit = 1024 * 1024;  // bytes

    explicit LogFileSink(std::filesystem::path file) : file_(std::move(file)) {
        std::string error;
        if (!reopen(error)) throw spdlog::spdlog_ex(error);
    }
    ~LogFileSink() override {
        if (fd_ >= 0) ::close(fd_);
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        // Checked before the write, so that the line goes whole into the new file: at 1048500
        // bytes, a line of 100 would reach 1048600, past the limit of 1048576. The open descriptor
        // still points at the renamed file, which is why reopen() must follow rotate().
        if (size_ + static_cast<off_t>(line.size()) > kLogFileLimit) {
            std::string error;
            rotate();
            reopen(error);
        }
        if (fd_ < 0) return;
        if (::write(fd_, line.data(), line.size()) > 0) size_ += static_cast<off_t>(line.size());
    }
    // Lines go straight to write(), so there is no buffer here to flush.
    void flush_() override {}

private:
    bool reopen(std::string& error) {
        if (fd_ >= 0) ::close(fd_);
        // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from hanging
        // on a FIFO without a reader; the check after fstat() turns down whatever else is not a
        // regular file. Mode 0600 counts only when the file is created.
        fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = fd_ < 0 ? std::strerror(errno) : "not a regular file";
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            return false;
        }
        size_ = st.st_size;
        if (size_ > kLogFileLimit) {
            rotate();
            return reopen(error);
        }
        return true;
    }
    // Keeps the previous log; a link or anything else at the old name is replaced, not followed.
    void rotate() {
        std::filesystem::path previous = file_;
        previous += ".1";
        std::error_code ec;
        std::filesystem::rename(file_, previous, ec);
        size_ = 0;
    }

    std::filesystem::path file_;
    int fd_ = -1;
    off_t size_ = 0;
};

spdlog::logger& logger() {
    auto& s = state();
    if (!s.logger) {
        s.logger = std::make_shared<spdlog::logger>("hushhouse", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        s.logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        s.logger->set_level(spdlog::level::info);
    }
    return *s.logger;
}

spdlog::level::level_enum toSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

// Length of the well-formed UTF-8 sequence at the start of `s` and its code point; 0 when the
// bytes there are not one (overlong, surrogate, past U+10FFFF, cut short).
std::size_t DecodeUtf8(std::string_view s, char32_t& cp) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    std::size_t n = 0;
    if (lead < 0x80) n = 1, cp = lead;
    else if (lead >= 0xC2 && lead <= 0xDF) n = 2, cp = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3, cp = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4, cp = lead & 0x07u;
    else return 0;
    if (s.size() < n) return 0;
    // Each continuation byte adds six bits: for E2 82 AC, cp starts as 2, becomes 0x82 and then
    // 0x20AC.
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3Fu);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return n;
}

}  // namespace

std::string EscapeForLog(std::string_view text, std::size_t maxBytes) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(text.substr(i), cp);
        std::string piece;
        if (n == 0) piece = fmt::format("\\x{:02x}", static_cast<unsigned char>(text[i]));
        else if (cp == '\n') piece = "\\n";
        else if (cp == '\r') piece = "\\r";
        else if (cp == '\t') piece = "\\t";
        else if (cp < 0x20 || cp == 0x7F) piece = fmt::format("\\x{:02x}", static_cast<unsigned>(cp));
        else if (cp >= 0x80 && cp <= 0x9F) piece = fmt::format("\\u{{{:04x}}}", static_cast<unsigned>(cp));
        else piece = text.substr(i, n);
        // The limit counts escaped output, and a piece is not cut. With maxBytes 3, the text a, b,
        // line feed, c, d gives "ab", because the two-character escape would make 4; the suffix
        // "... (5 bytes)" then comes on top of the limit.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        // A bad byte is passed over alone, so decoding tries again at the very next byte.
        i += n == 0 ? 1 : n;
    }
    if (i < text.size()) out += fmt::format("... ({} bytes)", text.size());
    return out;
}

namespace log_detail {

void write(LogLevel level, std::string_view message) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The message is an argument and not the format string, so braces in it are printed as they
    // are. The capture below does not look at the level and also keeps lines that the logger
    // drops.
    logger().log(toSpd(level), "{}", message);
    if (s.capture) {
        s.captured.append(message);
        s.captured.push_back('\n');
    }
}

bool firstTime(std::string_view key) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.onceKeys.emplace(key).second;
}

}  // namespace log_detail

void OpenLogFile(const std::filesystem::path& dir) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto& log = logger();
    try {
        auto file = std::make_shared<LogFileSink>(dir / "hushhouse.log");
        file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%P] [%l] %v");
        log.sinks().push_back(file);
    } catch (const spdlog::spdlog_ex& e) {
        // Uses the logger directly: LogWarning() would lock the mutex already held here, which is
        // not recursive.
        log.warn("LOG: cannot open the log file in {}: {}", dir.string(), e.what());
    }
}

void CloseLogFile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto& sinks = logger().sinks();
    // Sink 0 is the stderr sink that logger() puts in first. Dropping the last reference to a file
    // sink closes its descriptor.
    if (sinks.size() > 1) sinks.resize(1);
}

void SetLogLevel(LogLevel level) { logger().set_level(toSpd(level)); }

std::string TakeLogCapture() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.captured, {});
}

void SetLogCapture(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.capture = on;
    // Cleared when switching on and off alike, so captured text must be taken before capture is
    // turned off.
    s.captured.clear();
}

}  // namespace hh
