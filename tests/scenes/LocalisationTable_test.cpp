/*
 * Reads small tab-separated tables from strings, then the shipped localisation.tsv, and checks
 * what LocalisationTable::Read makes of them. A good table comes back as a value to be queried by
 * key and language index; a faulty one comes back empty, with the place and reason in the
 * LevelError passed in. Lookups through text() fall back to English and then to the key itself, so
 * the tests turn to cell() or has() where a gap must show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scenes/LocalisationTable.h"

namespace hh::test {

// Tabs part the columns, and the number before each colon is the language's index, not its place
// in the row: Deutsch is the third column but has index 4. The Russian cell of ui.eat is left
// empty, and ui.help holds a backslash followed by n, which Read turns into a line break.
constexpr const char* kTable =
    "# a comment\n"
    "key\t0:English\t1:Русский\t4:Deutsch\n"
    "\n"
    "menu.play\tPlay\tИграть\tSpielen\n"
    "ui.eat\tEat\t\tEssen\n"
    "ui.help\tLine one\\nLine two\tСтрока\tZeile\n";

TEST(LocalisationTableTest, LooksUpByKeyAndLanguageIndexWithEnglishForEmptyCells) {
    LevelError error;
    auto table = LocalisationTable::Read(kTable, "t.tsv", error);
    ASSERT_TRUE(table) << error.describe();
    ASSERT_EQ(table->languages().size(), 3u);
    EXPECT_EQ(table->languages()[1].index, 1);
    EXPECT_EQ(table->languages()[1].name, "Русский");
    EXPECT_EQ(table->languages()[2].index, 4);
    EXPECT_EQ(table->text("menu.play", 1), "Играть");
    EXPECT_EQ(table->text("menu.play", 4), "Spielen");
    EXPECT_EQ(table->text("ui.eat", 1), "Eat") << "empty cell";
    EXPECT_EQ(table->text("menu.play", 2), "Play") << "language without a column";
    EXPECT_EQ(table->text("menu.play", 12), "Play") << "index outside 0..9";
    EXPECT_EQ(table->text("ui.help", 0), "Line one\nLine two");
    EXPECT_EQ(table->text("no.such.key", 0), "no.such.key");
    // cell() gives the bare cell, so the blank that text() covered with "Eat" above is a null
    // pointer here.
    EXPECT_EQ(table->cell("ui.eat", 1), nullptr);
    // The result is indexed by language index, not by column: 9 has no column in this table and
    // still holds the English text.
    const auto texts = table->textsFor("menu.play");
    EXPECT_EQ(texts[0], "Play");
    EXPECT_EQ(texts[1], "Играть");
    EXPECT_EQ(texts[9], "Play");
    EXPECT_EQ(table->keys(), (std::vector<std::string>{"menu.play", "ui.eat", "ui.help"}));
}

TEST(LocalisationTableTest, FaultyTablesAreRefusedWithLineColumnAndReason) {
    // Lines and columns count from 1; a tab takes one column, and so does a Cyrillic letter,
    // though it is two bytes. In the "after Cyrillic" case a, tab and Б fill columns 1 to 3, so
    // the stray byte is at 4; counted in bytes it would be 5. A row that is too short is reported
    // one past its end.
    struct Case {
        const char* name;
        std::string text;
        int line;
        int column;
        const char* message;
    };
    const std::string header = "key\t0:English\t1:Русский\n";
    const Case cases[] = {
        {"ragged row, too few", header + "a\tA\tА\nb\tB\n", 3, 4, "row has 1 texts, the header names 2"},
        {"ragged row, too many", header + "a\tA\tА\tX\n", 2, 7, "row has 3 texts"},
        {"duplicate key", header + "a\tA\tА\nb\tB\tБ\na\tC\tВ\n", 4, 1, "key 'a' repeated; first at line 2"},
        {"bad UTF-8", header + "a\tA\tА\nb\tB\t\xD0\n", 3, 5, "bad UTF-8"},
        {"overlong UTF-8", header + "a\t\xC0\xAF\tА\n", 2, 3, "bad UTF-8"},
        {"bad UTF-8 after Cyrillic", header + "a\tБ\xFF\tА\n", 2, 4, "bad UTF-8"},
        {"header without index", "key\tEnglish\n", 1, 5, "expected 'index:Language'"},
        {"index out of range", "key\t0:English\t10:Klingon\n", 1, 15, "index 0..9"},
        {"index named twice", "key\t0:English\t0:Anglais\n", 1, 15, "named twice"},
        {"no default language", "key\t1:Русский\n", 1, 1, "no language 0"},
        {"first row not the header", "menu.play\tPlay\n", 1, 1, "the first row must be the header"},
        {"empty key", header + "\tA\tА\n", 2, 1, "empty key"},
        {"bad escape", header + "a\tA\\q\tА\n", 2, 4, "bad escape"},
        {"empty file", "# nothing\n", 1, 1, "no header row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelError error;
        EXPECT_FALSE(LocalisationTable::Read(c.text, "t.tsv", error));
        EXPECT_EQ(error.file, "t.tsv");
        EXPECT_EQ(error.line, c.line) << error.describe();
        EXPECT_EQ(error.column, c.column) << error.describe();
        // A case holds just a telling part of the message, so the wording around it may change.
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.describe();
    }
}

// Continuation bytes are 0x80..0xBF and can't be mistaken for these lead bytes. The loop variable
// must be unsigned: where char is signed, 0xD0 would be negative and never match.
static bool HasCyrillic(const std::string& s) {
    // U+0400..U+04FF are encoded with a lead byte 0xD0..0xD3.
    for (unsigned char c : s)
        if (c >= 0xD0 && c <= 0xD3) return true;
    return false;
}

TEST(LocalisationTableTest, TheShippedTableHasFiveLanguagesOneCyrillicAndEnglishForEveryKey) {
    const auto path = std::filesystem::path(HH_SOURCE_DATA_DIR) / "localisation.tsv";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    LevelError error;
    auto table = LocalisationTable::Read(s.str(), path.string(), error);
    ASSERT_TRUE(table) << error.describe();
    EXPECT_GE(table->languages().size(), 5u);
    bool cyrillic = false;
    for (const auto& l : table->languages()) cyrillic |= HasCyrillic(l.name);
    EXPECT_TRUE(cyrillic);
    // text() would hand back the key for a missing English cell and hide the gap; cell() gives
    // null.
    for (const std::string& key : table->keys()) EXPECT_NE(table->cell(key, 0), nullptr) << key;

    // What the menus, the level interface and the loading screen show.
    const char* needed[] = {
        "menu.play",       "menu.options",       "menu.levels",
        "menu.music",      "menu.music_off",     "menu.language",
        "menu.controls",   "menu.control_swipe", "menu.control_joystick",
        "menu.rate_us",    "menu.more_games",    "menu.quit",
        "menu.back",       "ui.pick_up",         "ui.throw",
        "ui.open_door",    "ui.open_lock",       "ui.eat",
        "ui.hide",         "ui.leave",           "ui.activate",
        "ui.deactivate",   "ui.tasks",           "ui.help",
        "ui.options",      "ui.sensitivity",     "ui.sound_volume",
        "ui.music_volume", "ui.continue",        "ui.restart",
        "ui.exit",         "ui.caught",          "ui.day_survived",
        "ui.start_notice",
    };
    for (const char* key : needed) EXPECT_TRUE(table->has(key)) << key;
    for (int level = 1; level <= 15; ++level) EXPECT_TRUE(table->has("task." + std::to_string(level))) << level;
    int hints = 0;
    // rfind from position 0 can match at the start alone, so this counts the keys with that
    // prefix.
    for (const std::string& key : table->keys()) hints += key.rfind("loading.hint", 0) == 0;
    EXPECT_GE(hints, 5);
}

}  // namespace hh::test
