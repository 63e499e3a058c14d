/*
 * Parses the tab-separated text table and answers lookups in it. Read checks each line as UTF-8,
 * drops blank and '#' lines, takes the first one left as the header, and then splits, unescapes
 * and stores the rows by language index. The header has to come first because it settles which
 * column fills which slot. Reading stops at the first fault and reports its line and column.
 * Lookups with fallback are built on cell, which gives the bare answer.
 */
#include "scenes/LocalisationTable.h"

#include <fmt/format.h>

#include "scenes/TextLines.h"

namespace hh {

namespace {

// Byte offset of the first malformed UTF-8 sequence, or npos. Refuses overlong forms,
// surrogates and code points past U+10FFFF.
std::size_t BadUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms, so two-byte leads begin at C2 and need no
        // range check later. A stray continuation byte falls through to the last branch.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else return i;
        // A sequence cut off by the end of the line is reported at its lead byte, before any byte
        // past the end is read.
        if (i + len > s.size()) return i;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 80 80 has the right shape but decodes to
        // 0, below 0x800, so it is refused.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return i;
        i += len;
    }
    return std::string_view::npos;
}

// A view into the line, which must outlive it, with its byte offset there so that a fault can be
// given a column.
struct Field {
    std::string_view text;
    std::size_t offset;
};

// Gives one field more than there are tabs, so at least one even for an empty line. "a\t\tb"
// yields "a" at 0, an empty field at 2 and "b" at 3.
std::vector<Field> SplitTabs(std::string_view line) {
    std::vector<Field> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back({line.substr(start), start});
            return fields;
        }
        fields.push_back({line.substr(start, tab - start), start});
        start = tab + 1;
    }
}

// On failure badAt is the index of the offending backslash within s; on success it is left
// untouched.
std::optional<std::string> Unescape(std::string_view s, std::size_t& badAt) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (i + 1 >= s.size()) {
            badAt = i;
            return std::nullopt;
        }
        switch (s[++i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '\\': out += '\\'; break;
            // The switch has already stepped onto the letter, so one back is the backslash.
            default: badAt = i - 1; return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::optional<LocalisationTable> LocalisationTable::Read(std::string_view text, const std::string& file,
                                                         LevelError& error) {
    LocalisationTable table;
    const auto lines = text::SplitLines(text);
    // Takes a zero-based line and a byte offset into raw. It returns nullopt so that a caller can
    // report and leave in one statement.
    auto fail = [&](std::size_t line, std::string_view raw, std::size_t offset, std::string message) {
        error = {file, static_cast<int>(line) + 1, text::ColumnOf(raw, offset), std::move(message)};
        return std::nullopt;
    };
    std::vector<int> columnLanguage;  // column (after the key) -> language index
    std::unordered_map<std::string, int> keyLines;
    bool haveHeader = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view raw = lines[n];
        // Left in place, the mark would become part of the first field and the header's "key"
        // would not match.
        if (n == 0 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);  // byte-order mark
        // Checked before comments are skipped, so bad bytes in a '#' line fail the table too.
        if (std::size_t bad = BadUtf8(raw); bad != std::string_view::npos) return fail(n, raw, bad, "bad UTF-8");
        if (text::IsBlank(raw) || raw[0] == '#') continue;
        const auto fields = SplitTabs(raw);
        if (!haveHeader) {
            if (fields[0].text != "key")
                return fail(n, raw, 0, "the first row must be the header: key, then 'index:Language' a column");
            if (fields.size() < 2) return fail(n, raw, raw.size(), "the header names no language");
            for (std::size_t i = 1; i < fields.size(); ++i) {
                const Field& f = fields[i];
                const auto colon = f.text.find(':');
                auto index =
                    colon == std::string_view::npos ? std::nullopt : text::ParseNumber<int>(f.text.substr(0, colon));
                if (!index || *index < 0 || *index >= kMaxLanguages)
                    return fail(n, raw, f.offset,
                                fmt::format("expected 'index:Language' with index 0..9, not '{}'", f.text));
                // For "3:" the colon is at 1 and the size is 2, so the name is empty and the fault
                // points just past the colon.
                if (colon + 1 >= f.text.size()) return fail(n, raw, f.offset + colon + 1, "language without a name");
                // Two columns with one index would write the same slot in every row, the later
                // over the earlier.
                for (const Language& l : table.languages_)
                    if (l.index == *index)
                        return fail(n, raw, f.offset, fmt::format("language index {} named twice", *index));
                table.languages_.push_back({*index, std::string(f.text.substr(colon + 1))});
                columnLanguage.push_back(*index);
            }
            // text falls back to language 0, so a table without that column is refused here.
            bool hasDefault = false;
            for (const Language& l : table.languages_) hasDefault |= l.index == 0;
            if (!hasDefault) return fail(n, raw, 0, "the header has no language 0, the default");
            haveHeader = true;
            continue;
        }
        // Points at the first surplus field, or at the line's end when texts are short. With two
        // languages a row needs three fields, so a fourth is faulted at fields[3].
        if (fields.size() != columnLanguage.size() + 1) {
            const std::size_t at =
                fields.size() > columnLanguage.size() + 1 ? fields[columnLanguage.size() + 1].offset : raw.size();
            return fail(n, raw, at,
                        fmt::format("row has {} texts, the header names {} languages", fields.size() - 1,
                                    columnLanguage.size()));
        }
        const std::string key(fields[0].text);
        if (key.empty()) return fail(n, raw, 0, "empty key");
        if (auto it = keyLines.find(key); it != keyLines.end())
            return fail(n, raw, 0, fmt::format("key '{}' repeated; first at line {}", key, it->second));
        keyLines[key] = static_cast<int>(n) + 1;
        // Creates ten empty strings; slots of languages the header doesn't name stay empty and
        // read as absent.
        auto& row = table.rows_[key];
        // Field 0 is the key, hence i - 1. Under a header "key, 0:…, 3:…", field 2 goes to slot 3.
        for (std::size_t i = 1; i < fields.size(); ++i) {
            std::size_t badAt = 0;
            auto value = Unescape(fields[i].text, badAt);
            if (!value) return fail(n, raw, fields[i].offset + badAt, "bad escape: use \\n, \\t or \\\\");
            row[columnLanguage[i - 1]] = std::move(*value);
        }
        table.keys_.push_back(key);
    }
    if (!haveHeader) {
        error = {file, 1, 1, "empty table: no header row"};
        return std::nullopt;
    }
    return table;
}

// The pointer looks into the table's own storage, so it must not be kept beyond the table.
const std::string* LocalisationTable::cell(std::string_view key, int index) const {
    if (index < 0 || index >= kMaxLanguages) return nullptr;
    auto it = rows_.find(std::string(key));
    if (it == rows_.end() || it->second[index].empty()) return nullptr;
    return &it->second[index];
}

// An index out of range makes the first lookup null, so it too ends in the default language and
// not in an error.
std::string LocalisationTable::text(std::string_view key, int index) const {
    if (const std::string* s = cell(key, index)) return *s;
    if (const std::string* s = cell(key, 0)) return *s;
    return std::string(key);
}

std::array<std::string, LocalisationTable::kMaxLanguages> LocalisationTable::textsFor(std::string_view key) const {
    std::array<std::string, kMaxLanguages> texts;
    for (int i = 0; i < kMaxLanguages; ++i) texts[i] = text(key, i);
    return texts;
}

}  // namespace hh
