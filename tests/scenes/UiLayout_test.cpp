#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scenes/LevelCheck.h"
#include "scenes/LevelLibrary.h"
#include "scenes/LocalisationTable.h"
#include "scenes/SceneKit.h"
#include "scenes/UiLayout.h"
#include "support/EngineFixture.h"

namespace hh::test {

TEST(UiLayoutTest, APlaceReadsItsKindAnchorPositionSizeTextAndFontSize) {
    LevelError error;
    auto layout = UiLayout::Read(
        "# the card\n\nCard/Close  button top-left 1300 750 240 130 ui.close  # right\n"
        "Card/Title label top 0 70.5 1000 90 menu.options 60\nGrid box centre 0 -20 300 220\n",
        "t.layout", error);
    ASSERT_TRUE(layout) << error.describe();
    ASSERT_EQ(layout->places().size(), 3u);
    const UiPlace& close = layout->at("Card/Close");
    EXPECT_EQ(close.kind, "button");
    EXPECT_EQ(close.anchor, Vector2(0, 0));
    EXPECT_EQ(close.position, Vector2(1300, 750));
    EXPECT_EQ(close.size, Vector2(240, 130));
    EXPECT_EQ(close.textKey, "ui.close");
    EXPECT_EQ(close.fontSize, 0.0f) << "the builder's own size";
    EXPECT_EQ(close.line, 3);
    EXPECT_EQ(layout->at("Card/Title").anchor, Vector2(0.5f, 0));
    EXPECT_FLOAT_EQ(layout->at("Card/Title").position.y, 70.5f);
    EXPECT_EQ(layout->at("Card/Title").fontSize, 60.0f);
    EXPECT_TRUE(layout->at("Grid").textKey.empty());
    EXPECT_FALSE(close.icon);
}

TEST(UiLayoutTest, AButtonsIconIsItsLastFieldWithOrWithoutAFontSize) {
    LevelError error;
    auto layout = UiLayout::Read(
        "Door button top 0 0 170 170 ui.open_door icon:door\n"
        "Run button top 0 0 200 200 ui.run 40 icon:run\n",
        "t.layout", error);
    ASSERT_TRUE(layout) << error.describe();
    // No font size stands between the key and the icon here, so the icon must not be taken for
    // one.
    EXPECT_EQ(layout->at("Door").icon, Icon::Door);
    EXPECT_EQ(layout->at("Door").textKey, "ui.open_door");
    EXPECT_EQ(layout->at("Run").icon, Icon::Run);
    EXPECT_EQ(layout->at("Run").fontSize, 40.0f);
}

TEST(UiLayoutTest, AFaultIsRefusedWithItsLineAndColumn) {
    struct Case {
        const char* text;
        int line, column;
        const char* says;
    };
    // Columns count from 1, and a missing field is reported one past the end of the line: the
    // first text is 19 characters long, so column 20. In the last case icon:door isn't the final
    // field, so it is the one too many, at column 36, rather than the x after it.
    const Case cases[] = {
        {"A button top 0 0 10", 1, 20, "a place needs"},
        {"A button top 0 0 10 10 x 30 extra", 1, 29, "too many fields"},
        {"ok box top 0 0 1 1\nB knob top 0 0 10 10", 2, 3, "unknown kind \"knob\""},
        {"B panel middle 0 0 10 10", 1, 9, "unknown anchor \"middle\""},
        {"B panel top 0 zero 10 10", 1, 15, "expected a number, found \"zero\""},
        {"B panel top 0 0 -10 10", 1, 17, "cannot be negative"},
        {"B label top 0 0 10 10", 1, 22, "a label needs the key of its text"},
        {"B label top 0 0 10 10 ui.close big", 1, 32, "expected a font size"},
        {"B box top 0 0 1 1\n\nB box top 0 0 1 1", 3, 1, "a second place named \"B\"; the first is on line 1"},
        {"B button top 0 0 10 10 ui.close icon:knob", 1, 33, "unknown icon \"knob\""},
        {"B button top 0 0 10 10 ui.close 30 icon:door x", 1, 36, "too many fields"},
    };
    for (const Case& c : cases) {
        LevelError error;
        EXPECT_FALSE(UiLayout::Read(c.text, "bad.layout", error)) << c.text;
        EXPECT_EQ(error.file, "bad.layout");
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.column, c.column) << c.text << " -> " << error.message;
        EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << " -> " << error.message;
    }
}

TEST(UiLayoutTest, AMissingPlaceStandsInAndIsNotedForTheCheck) {
    LevelError error;
    auto layout = UiLayout::Read("A box top 0 0 1 1\n", "t.layout", error);
    ASSERT_TRUE(layout);
    // The list outlives a layout and may hold names from earlier lookups, while the comparison
    // below wants exactly one entry.
    ClearMissingUiPlaces();
    const UiPlace& standIn = layout->at("Nowhere");
    EXPECT_EQ(standIn.size, Vector2(100, 100));
    EXPECT_EQ(MissingUiPlaces(), std::vector<std::string>{"t.layout: Nowhere"});
    ClearMissingUiPlaces();
}

TEST(UiLayoutTest, TheCheckNamesATextTheTableLacksAndTheShippedLayoutsPass) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "ui");
    // The stream is a temporary and closes at the end of this statement, so the text is written
    // out before the check opens the file.
    std::ofstream(dir.path() / "ui" / "a.layout") << "Title label top 0 0 10 10 menu.options\n"
                                                     "Sign label top 0 0 10 10 ui.no_such_text\n";
    LevelError error;
    auto table = LocalisationTable::Read("key\t0:English\nmenu.options\tOptions\n", "t.tsv", error);
    ASSERT_TRUE(table);
    auto fault = CheckInterfaceLayouts(dir.path(), *table);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, 2);
    EXPECT_NE(fault->message.find("ui.no_such_text"), std::string::npos) << fault->message;

    const auto data = FindDataDir();
    ASSERT_TRUE(data);
    // The second call runs only when the expectation fails, as gtest evaluates the streamed
    // message just then; on a pass there is no fault to call describe() on.
    EXPECT_FALSE(CheckInterfaceLayouts(*data, GameTexts())) << CheckInterfaceLayouts(*data, GameTexts())->describe();
}

}  // namespace hh::test
