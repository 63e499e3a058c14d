/*
 * Reads the stored value before either write, so repeating a call changes nothing.
 */
#include "menu/SettingsKeys.h"

#include "platform/store/SettingsStore.h"

namespace hh {

bool InitialiseFirstRunSettings(SettingsStore& store) {
    using namespace SettingsKeys;
    if (store.getInt(FirstTimeInGame) != 0) return false;
    store.setInt(FirstTimeInGame, 1);
    store.setFloat(Sensitivity, FirstRunSensitivity);
    store.setInt(Language, FirstRunLanguage);
    store.setFloat(Volume, FirstRunVolume);
    store.setFloat(MusicVolume, FirstRunMusicVolume);
    return true;
}

bool RecordCompletedLevel(SettingsStore& store, int level) {
    // With 5 stored, levels 3 and 5 return false and 6 is written, so replaying an earlier day
    // keeps the progress.
    if (level <= store.getInt(SettingsKeys::CompletedLevels)) return false;
    store.setInt(SettingsKeys::CompletedLevels, level);
    return true;
}

}  // namespace hh
