// The picture quality option: stored like the comfort options, chosen by its three buttons,
// read back by a later run; with no choice stored there is none to read.
#include <gtest/gtest.h>

#include "menu/ComfortOptions.h"
#include "platform/core/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

TEST(QualitySetting, TheChoiceRoundTripsThroughTheStoreAndShowsOnItsButton) {
    TempDir dir;
    EngineOptions options;
    options.dataDir = dir.path();
    {
        // This engine lives in an inner block so that it is gone before the second one opens the
        // same directory. What the second reads must then have come from disk.
        Engine engine(options);
        SettingsStore& store = engine.service<SettingsStore>();
        EXPECT_FALSE(ReadComfortSettings(store).quality.has_value()) << "not chosen yet: the first day's frames choose";
        // An empty scene is enough, as the card and its marks are created by hand below.
        engine.setSceneBuilder("Options", [](Scene&) {});
        engine.loadSceneNow("Options");
        Scene& s = engine.activeScene();
        GameObject& card = s.createObject("Card");
        std::vector<Ref<GameObject>> marks;
        for (int i = 0; i < 3; ++i) marks.emplace_back(&s.createObject("Mark", &card));
        auto& comfort = card.addComponent<ComfortOptions>();
        // The marks are in order of quality, so ChooseQuality(2) shows marks[2] and hides the
        // other two. They must be set before the first choice.
        comfort.qualityMarks = marks;
        comfort.ChooseQuality(2);
        EXPECT_EQ(store.getInt(SettingsKeys::Quality), 2);
        EXPECT_FALSE(marks[0]->activeSelf());
        EXPECT_FALSE(marks[1]->activeSelf());
        EXPECT_TRUE(marks[2]->activeSelf());
        // A second, different choice shows that the mark moves, and that the later run reads the
        // last value, 1, as Medium.
        comfort.ChooseQuality(1);
        EXPECT_TRUE(marks[1]->activeSelf());
        EXPECT_FALSE(marks[2]->activeSelf());
    }
    Engine engine(options);
    const ComfortSettings after = ReadComfortSettings(engine.service<SettingsStore>());
    ASSERT_TRUE(after.quality.has_value());
    EXPECT_EQ(*after.quality, RenderQuality::Medium);
}

TEST(QualitySetting, AStoredValueOutOfRangeReadsAsTheNearestQuality) {
    TempDir dir;
    EngineOptions options;
    options.dataDir = dir.path();
    Engine engine(options);
    SettingsStore& store = engine.service<SettingsStore>();
    struct Case {
        int stored;
        RenderQuality read;
    };
    // Values are held to the range 0 to 2: -4 reads as Low, like 0, and 9 reads as High, like 2.
    for (const Case c : {Case{-4, RenderQuality::Low}, Case{0, RenderQuality::Low}, Case{1, RenderQuality::Medium},
                         Case{2, RenderQuality::High}, Case{9, RenderQuality::High}}) {
        store.setInt(SettingsKeys::Quality, c.stored);
        EXPECT_EQ(ReadComfortSettings(store).quality, c.read) << "stored " << c.stored;
    }
}

}  // namespace
}  // namespace hh::test
