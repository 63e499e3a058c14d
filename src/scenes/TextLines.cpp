/*
 * Cuts text into lines and tokens for the layout reader; the results are views into the caller's
 * text, which must outlive them.
 */
#include "scenes/TextLines.h"

namespace hh::text {

// A final newline adds no empty line: "a\n" gives one line, "a\n\nb" gives three.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    // Covers a last line that ends in '\r' without a '\n' after it.
    if (!lines.empty() && !lines.back().empty() && lines.back().back() == '\r') lines.back().remove_suffix(1);
    return lines;
}

int ColumnOf(std::string_view line, std::size_t offset) {
    int column = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the byte after
    // a two-byte "é" at the line's start is column 2.
    for (std::size_t i = 0; i < offset && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    return column;
}

static bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::vector<Token> Tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        // A '#' inside a token does not start a comment: "a#b" stays whole.
        if (i >= line.size() || line[i] == '#') break;
        std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        tokens.push_back({line.substr(start, i - start), start});
    }
    return tokens;
}

bool IsBlank(std::string_view line) {
    for (char c : line)
        if (!IsSpace(c)) return false;
    return true;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace hh::text
