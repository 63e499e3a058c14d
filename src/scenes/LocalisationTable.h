#pragma once
// The game's texts in every language: one row a text key, one column a language.
// File form (tab-separated, UTF-8): a header "key<TAB>0:English<TAB>1:Русский...", naming each
// column's language index 0..9; then "key<TAB>text<TAB>text..."; lines starting with '#' and
// blank lines are skipped; "\n" in a text is a line break, "\t" a tab, "\\" a backslash.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scenes/LevelFile.h"

namespace hh {

class LocalisationTable {
public:
    static constexpr int kMaxLanguages = 10;

    struct Language {
        int index = 0;     // the stored "Language" value that chooses it
        std::string name;  // as written in the header, in its own script
    };

    // Reads the table; on a fault returns nothing and fills `error` (file, line, column).
    static std::optional<LocalisationTable> Read(std::string_view text, const std::string& file, LevelError& error);

    const std::vector<Language>& languages() const { return languages_; }
    const std::vector<std::string>& keys() const { return keys_; }
    bool has(std::string_view key) const { return rows_.count(std::string(key)) > 0; }

    // The text of `key` in language `index`; the English text (index 0) when that cell is empty
    // or the language is not in the table; the key itself when the key is unknown, so that a
    // missing text shows on screen instead of a blank.
    std::string text(std::string_view key, int index) const;
    // The exact cell, without fallback: null when the key, language or text is absent.
    const std::string* cell(std::string_view key, int index) const;
    // The ten texts of a label, index 0..9, each with the fallback of `text`.
    std::array<std::string, kMaxLanguages> textsFor(std::string_view key) const;

private:
    std::vector<Language> languages_;
    std::vector<std::string> keys_;  // in file order
    // key -> texts by language index (empty where the table has no text)
    std::unordered_map<std::string, std::array<std::string, kMaxLanguages>> rows_;
};

}  // namespace hh
