/*
 * Checks the names under which settings are stored, the values written on a first run, and the
 * rule that the completed level count only rises. A restart is played by destroying one
 * SettingsStore and opening another on the same file, so what the later store reads has been
 * through the disk.
 */
#include <gtest/gtest.h>

#include "menu/SettingsKeys.h"
#include "platform/store/SettingsStore.h"
#include "support/EngineFixture.h"

namespace hh::test {

class SettingsKeysTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file() const { return dir.path() / "settings.db"; }
};

// The names are spelled out because they are the keys of saved data: under a changed key, a
// player's stored value would no longer be found.
TEST_F(SettingsKeysTest, TheKeysAreTheGamesStoredNames) {
    using namespace SettingsKeys;
    const std::pair<std::string_view, const char*> keys[] = {
        {FirstTimeInGame, "1stTimeInGame"}, {Sensitivity, "Sensitivity"}, {Volume, "Volume"},
        {MusicVolume, "MusicVolume"},       {Language, "Language"},       {ContrType, "ContrType"},
        {CompletedLevels, "CompletedLevels"}, {AdsRemoved, "AdsRemoved"},
    };
    for (auto& [constant, name] : keys) EXPECT_EQ(constant, name);
}

TEST_F(SettingsKeysTest, AFreshInstallReadsTheFirstRunValuesAfterInitialisation) {
    using namespace SettingsKeys;
    SettingsStore store(file());
    EXPECT_TRUE(InitialiseFirstRunSettings(store));
    EXPECT_EQ(store.getInt(FirstTimeInGame), 1);
    EXPECT_EQ(store.getFloat(Sensitivity), 4.9f);
    EXPECT_EQ(store.getInt(Language), 0);
    EXPECT_EQ(store.getFloat(Volume), 1.0f);
    EXPECT_EQ(store.getFloat(MusicVolume), 1.0f);
    // An absent integer also reads as 0, so hasKey below is what shows that the key was not
    // written.
    EXPECT_EQ(store.getInt(ContrType), 0) << "swipe until chosen";
    for (auto key : {ContrType, CompletedLevels, AdsRemoved})
        EXPECT_FALSE(store.hasKey(key)) << key << " is not initialised";
}

TEST_F(SettingsKeysTest, ASecondStartOverwritesNothing) {
    using namespace SettingsKeys;
    {
        SettingsStore store(file());
        InitialiseFirstRunSettings(store);
        store.setFloat(Sensitivity, 12.0f);
        store.setInt(Language, 3);
        store.setFloat(MusicVolume, 0.0f);
    }
    SettingsStore store(file());
    EXPECT_FALSE(InitialiseFirstRunSettings(store));
    EXPECT_EQ(store.getFloat(Sensitivity), 12.0f);
    EXPECT_EQ(store.getInt(Language), 3);
    EXPECT_EQ(store.getFloat(MusicVolume), 0.0f);
    // Nothing waits to be saved, so the second initialisation did not even rewrite equal values.
    EXPECT_EQ(store.unsavedCount(), 0u);
}

TEST_F(SettingsKeysTest, CompletedLevelsRisesToTheWonLevelAndNeverFalls) {
    struct Case {
        int stored;
        int won;
        int expected;
    };
    // The result is the larger of the two numbers: 5 then 3 stays 5, 5 then 6 becomes 6.
    const Case cases[] = {{0, 1, 1}, {5, 3, 5}, {5, 5, 5}, {5, 6, 6}, {14, 15, 15}, {15, 1, 15}};
    for (const auto& c : cases) {
        SettingsStore store(dir.path() / ("case-" + std::to_string(c.stored) + "-" + std::to_string(c.won)));
        // A stored 0 is left out, so that case covers a missing key.
        if (c.stored) store.setInt(SettingsKeys::CompletedLevels, c.stored);
        // The return value says whether the count rose: true for 5 then 6, false for 5 then 5.
        EXPECT_EQ(RecordCompletedLevel(store, c.won), c.expected != c.stored);
        EXPECT_EQ(store.getInt(SettingsKeys::CompletedLevels), c.expected) << c.stored << " then win " << c.won;
    }
}

// Each block closes its store before the next one opens the file.
TEST_F(SettingsKeysTest, WinningThreeThenSixAfterFiveGivesSixAcrossRestarts) {
    { SettingsStore store(file()); store.setInt(SettingsKeys::CompletedLevels, 5); }
    { SettingsStore store(file()); RecordCompletedLevel(store, 3); }
    { SettingsStore store(file()); EXPECT_EQ(store.getInt(SettingsKeys::CompletedLevels), 5); RecordCompletedLevel(store, 6); }
    SettingsStore store(file());
    EXPECT_EQ(store.getInt(SettingsKeys::CompletedLevels), 6);
}

}  // namespace hh::test
