/*
 * Checks the settings keys and the helpers built on them against real stores on disk. The helpers
 * take the store as an argument, and the two that write return whether they changed anything. A
 * restart is played by opening a store in an inner block, letting it be destroyed, and opening the
 * same path again, so that values pass from one run to the next only through the file. The last
 * tests go through the table of keys itself and check that reading a setting keeps the value
 * inside its key's range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "game/SettingsKeys.h"
#include "platform/store/SettingsStore.h"
#include "support/EngineFixture.h"

namespace hh::test {

class SettingsKeysTest : public ::testing::Test {
protected:
    // The directory belongs to the fixture, so it outlives the stores that a test body opens
    // inside it.
    TempDir dir;
    std::filesystem::path file() const { return dir.path() / "settings.db"; }
};

TEST_F(SettingsKeysTest, AComfortReaderFollowsEveryChangeOfItsStoreAndNoOtherStore) {
    SettingsStore store(file());
    SettingsStore other(dir.path() / "other.db");
    // Two new stores must differ in revision. A reader that remembered only the last revision it
    // saw would otherwise take the second store for the first.
    EXPECT_NE(store.revision(), other.revision());
    ComfortSettingsReader reader;
    EXPECT_FLOAT_EQ(reader.read(store).controlSize, ReadComfortSettings(store).controlSize);
    const std::uint64_t before = store.revision();
    store.setFloat(SettingsKeys::ControlSize, 0.8f);
    EXPECT_NE(store.revision(), before);
    EXPECT_FLOAT_EQ(reader.read(store).controlSize, 0.8f);
    const std::uint64_t after = store.revision();
    store.setFloat(SettingsKeys::ControlSize, 0.8f);
    EXPECT_EQ(store.revision(), after) << "the same value again changes nothing";
    store.setInt(SettingsKeys::FloatingStick, 1);
    EXPECT_TRUE(reader.read(store).floatingStick);
    // The first store still holds 0.8, so a reader that hands back its earlier result fails here.
    other.setFloat(SettingsKeys::ControlSize, 1.2f);
    EXPECT_FLOAT_EQ(reader.read(other).controlSize, 1.2f) << "a reader moved to another store reads that one";
}

TEST_F(SettingsKeysTest, TheKeysAreTheGamesStoredNames) {
    using namespace SettingsKeys;
    // The names are written out as literals, so renaming a key fails here before values saved
    // under the old name are lost to it.
    const std::pair<std::string_view, const char*> keys[] = {
        {FirstTimeInGame, "1stTimeInGame"},   {Sensitivity, "Sensitivity"}, {Volume, "Volume"},
        {MusicVolume, "MusicVolume"},         {Language, "Language"},       {ContrType, "ContrType"},
        {CompletedLevels, "CompletedLevels"}, {AdsRemoved, "AdsRemoved"},
    };
    // The constant is held as a string_view, so this compares characters and not pointers.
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
    EXPECT_EQ(store.getInt(ContrType), 0) << "swipe until chosen";
    // A get of ContrType gives 0 although nothing was written; only hasKey tells a written 0 from
    // an absent key.
    for (auto key : {ContrType, CompletedLevels, AdsRemoved})
        EXPECT_FALSE(store.hasKey(key)) << key.name << " is not initialised";
}

TEST_F(SettingsKeysTest, ASecondStartOverwritesNothing) {
    using namespace SettingsKeys;
    {
        // Nothing saves explicitly here: the three changed values have to be in the file once this
        // store is destroyed at the end of the block.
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
    // The refused initialisation must also leave no write waiting.
    EXPECT_EQ(store.unsavedCount(), 0u);
}

TEST_F(SettingsKeysTest, CompletedLevelsRisesToTheWonLevelAndNeverFalls) {
    struct Case {
        int stored;
        int won;
        int expected;
    };
    const Case cases[] = {{0, 1, 1}, {5, 3, 5}, {5, 5, 5}, {5, 6, 6}, {14, 15, 15}, {15, 1, 15}};
    for (const auto& c : cases) {
        // The file is named after the stored and won pair. A repeated pair in the table would
        // reopen the earlier case's file and start from its result.
        SettingsStore store(dir.path() / ("case-" + std::to_string(c.stored) + "-" + std::to_string(c.won)));
        // A stored 0 is left unwritten, so the case {0, 1, 1} runs on an absent key.
        if (c.stored) store.setInt(SettingsKeys::CompletedLevels, c.stored);
        // The return value says whether the record rose: winning 3 over 5 gives false and keeps 5,
        // winning 6 over 5 gives true.
        EXPECT_EQ(RecordCompletedLevel(store, c.won), c.expected != c.stored);
        EXPECT_EQ(store.getInt(SettingsKeys::CompletedLevels), c.expected) << c.stored << " then win " << c.won;
    }
}

TEST_F(SettingsKeysTest, WinningThreeThenSixAfterFiveGivesSixAcrossRestarts) {
    {
        SettingsStore store(file());
        store.setInt(SettingsKeys::CompletedLevels, 5);
    }
    {
        SettingsStore store(file());
        RecordCompletedLevel(store, 3);
    }
    {
        SettingsStore store(file());
        EXPECT_EQ(store.getInt(SettingsKeys::CompletedLevels), 5);
        RecordCompletedLevel(store, 6);
    }
    SettingsStore store(file());
    EXPECT_EQ(store.getInt(SettingsKeys::CompletedLevels), 6);
}

TEST_F(SettingsKeysTest, EveryKeyIsListedOnceWithItsDefaultsInsideItsRange) {
    std::set<std::string_view> names;
    for (const SettingKey* key : AllSettingKeys) {
        EXPECT_TRUE(names.insert(key->name).second) << key->name << " twice";
        // Compares addresses: the lookup has to return the listed key itself, not an equal copy.
        EXPECT_EQ(FindSettingKey(key->name), key);
        EXPECT_LE(key->min, key->max) << key->name;
        EXPECT_GE(key->absent, key->min) << key->name;
        EXPECT_LE(key->absent, key->max) << key->name;
        // A key without a first-run value has nothing more to check.
        if (key->firstRun) {
            EXPECT_GE(*key->firstRun, key->min) << key->name;
            EXPECT_LE(*key->firstRun, key->max) << key->name;
        }
    }
    EXPECT_EQ(FindSettingKey("NoSuchKey"), nullptr);
}

TEST_F(SettingsKeysTest, ReadSettingHoldsAStoredValueToItsRangeAndReadsAbsentAsTheDefault) {
    using namespace SettingsKeys;
    struct Case {
        const SettingKey& key;
        std::optional<float> stored;  // none: never written
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Below the range gives the lower bound (10 reads as 60), above it the upper bound (500 reads
    // as 100). NaN compares false with both bounds, so a plain clamp could let it through; it has
    // to read as the absent default, 65.
    const Case cases[] = {
        {FieldOfView, std::nullopt, 65.0f},
        {FieldOfView, 80.0f, 80.0f},
        {FieldOfView, 10.0f, 60.0f},
        {FieldOfView, 500.0f, 100.0f},
        {FieldOfView, nan, 65.0f},
        {HeadBob, std::nullopt, 1.0f},
        {HeadBob, 0.0f, 0.0f},
        {HeadBob, 7.0f, 1.0f},
        {Brightness, 0.1f, 0.5f},
        {PadLookDeadZone, std::nullopt, 0.2f},
        {PadMoveSensitivity, 9.0f, 3.0f},
        {Captions, std::nullopt, 0.0f},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Several cases share a key, so each gets a file of its own; otherwise a value from one
        // case would still be there for the next.
        SettingsStore store(dir.path() / ("read-" + std::to_string(n++) + ".db"));
        if (c.stored) {
            if (c.key.type == SettingType::Int) store.setInt(c.key, static_cast<int>(*c.stored));
            else store.setFloat(c.key, *c.stored);
        }
        // The -1 appears only in the failure message and stands for a key that was not written.
        EXPECT_EQ(ReadSetting(store, c.key), c.expected) << c.key.name << " stored " << c.stored.value_or(-1);
    }
}

}  // namespace hh::test
