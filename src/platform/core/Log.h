#pragma once
// The platform log: standard error and a log file in the data directory.
#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace hh {

enum class LogLevel { Debug, Info, Warning, Error };

namespace log_detail {
void write(LogLevel level, std::string_view message);
bool firstTime(std::string_view key);
}  // namespace log_detail

// Adds the log file `dir`/hushhouse.log beside standard error; without it only stderr is used.
void OpenLogFile(const std::filesystem::path& dir);
void CloseLogFile();
void SetLogLevel(LogLevel level);

template <class... A>
void LogDebug(fmt::format_string<A...> f, A&&... a) {
    log_detail::write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogInfo(fmt::format_string<A...> f, A&&... a) {
    log_detail::write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogWarning(fmt::format_string<A...> f, A&&... a) {
    log_detail::write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void LogError(fmt::format_string<A...> f, A&&... a) {
    log_detail::write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}
// A warning written only the first time its key is seen in this process: for faults that
// would otherwise repeat every frame.
template <class... A>
void LogWarningOnce(std::string_view key, fmt::format_string<A...> f, A&&... a) {
    if (log_detail::firstTime(key)) LogWarning(f, std::forward<A>(a)...);
}

// Text from outside (a page body, a config value, a key read from a file) as a log line may show
// it: at most `maxBytes` bytes of it, then "..." and its full length; tabs, line ends, every other
// control character (C0, DEL, C1) and bytes that are not UTF-8 escaped as \t, \n, \xNN or \u{NNNN},
// so that it can neither forge a line nor reach a terminal raw.
std::string EscapeForLog(std::string_view text, std::size_t maxBytes = 200);

// Lines written to the log since the last call (kept for tests and the scenario runner).
std::string TakeLogCapture();
void SetLogCapture(bool on);

}  // namespace hh
