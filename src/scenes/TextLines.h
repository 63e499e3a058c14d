#pragma once
// Small helpers shared by the readers of the game's text files: lines, tokens with their
// columns, numbers that must be whole.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Compat.h"

namespace hh::text {

// Splits into lines without their end ("\n" or "\r\n").
std::vector<std::string_view> SplitLines(std::string_view text);

// 1-based column in characters (UTF-8 code points) of the byte at `offset` in `line`.
int ColumnOf(std::string_view line, std::size_t offset);

struct Token {
    std::string_view text;
    std::size_t offset = 0;  // byte offset in its line
};

// Whitespace-separated tokens; a token starting with '#' begins a comment that ends the line.
std::vector<Token> Tokenize(std::string_view line);

bool IsBlank(std::string_view line);
std::string_view TrimRight(std::string_view s);

template <class T>
std::optional<T> ParseNumber(std::string_view s) {
    T value{};
    const char* end = s.data() + s.size();
    auto [ptr, ec] = FromChars(s.data(), end, value);
    if (ec != std::errc{} || ptr != end || s.empty()) return std::nullopt;
    return value;
}

}  // namespace hh::text
