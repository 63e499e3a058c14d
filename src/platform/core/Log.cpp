#include "platform/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <utility>
#include <set>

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

spdlog::logger& logger() {
    auto& s = state();
    if (!s.logger) {
        s.logger = std::make_shared<spdlog::logger>("hushhouse",
                                                    std::make_shared<spdlog::sinks::stderr_sink_mt>());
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

}  // namespace

namespace log_detail {

void write(LogLevel level, std::string_view message) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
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
        auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>((dir / "hushhouse.log").string(), true);
        log.sinks().push_back(file);
    } catch (const spdlog::spdlog_ex& e) {
        log.warn("LOG: cannot open the log file in {}: {}", dir.string(), e.what());
    }
}

void CloseLogFile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto& sinks = logger().sinks();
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
    s.captured.clear();
}

}  // namespace hh
