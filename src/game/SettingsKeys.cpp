/*
 * Reads settings through the key table and writes first-run values and level progress straight to
 * the store. A read gives the key's default when nothing usable is stored. The comfort options are
 * gathered into one struct, which the reader keeps and rebuilds only when the store's revision
 * differs from the one it last saw.
 */
#include "game/SettingsKeys.h"

#include <algorithm>
#include <cmath>

#include "platform/store/SettingsStore.h"

namespace hh {

const SettingKey* FindSettingKey(std::string_view name) {
    for (const SettingKey* key : AllSettingKeys)
        if (key->name == name) return key;
    return nullptr;
}

float ReadSetting(const SettingsStore& store, const SettingKey& key) {
    if (!store.hasKey(key)) return key.absent;
    const float stored = key.type == SettingType::Int ? static_cast<float>(store.getInt(key)) : store.getFloat(key);
    // The finite test is needed because clamp would let a NaN through. An infinity also gives the
    // default, not the nearer limit, while a stored field of view of 130 reads as 100.
    return std::isfinite(stored) ? std::clamp(stored, key.min, key.max) : key.absent;
}

bool InitialiseFirstRunSettings(SettingsStore& store) {
    if (store.getInt(SettingsKeys::FirstTimeInGame) != 0) return false;
    // FirstTimeInGame is in this table with first-run value 1, so the loop also sets the flag
    // tested above.
    for (const SettingKey* key : AllSettingKeys) {
        if (!key->firstRun) continue;
        if (key->type == SettingType::Int) store.setInt(*key, static_cast<int>(*key->firstRun));
        else store.setFloat(*key, *key->firstRun);
    }
    return true;
}

bool RecordCompletedLevel(SettingsStore& store, int level) {
    if (level <= store.getInt(SettingsKeys::CompletedLevels)) return false;
    store.setInt(SettingsKeys::CompletedLevels, level);
    return true;
}

ComfortSettings ReadComfortSettings(const SettingsStore& store) {
    using namespace SettingsKeys;
    ComfortSettings s;
    s.invertLook = ReadFlag(store, InvertLook);
    s.fieldOfView = ReadFieldOfView(store);
    s.headBob = ReadFlag(store, HeadBob);
    s.brightness = ReadSetting(store, Brightness);
    s.controlSize = ReadSetting(store, ControlSize);
    s.floatingStick = ReadFlag(store, FloatingStick);
    // Read only when present, like Quality below: ReadSetting would turn an absent key into 0,
    // which means a deliberate "off".
    if (store.hasKey(Hrtf)) s.hrtf = ReadFlag(store, Hrtf);
    s.padMove = {ReadSetting(store, PadMoveDeadZone), ReadSetting(store, PadMoveSensitivity)};
    s.padLook = {ReadSetting(store, PadLookDeadZone), ReadSetting(store, PadLookSensitivity)};
    if (store.hasKey(Quality)) s.quality = RenderQualityFromInt(static_cast<int>(ReadSetting(store, Quality)));
    return s;
}

const ComfortSettings& ComfortSettingsReader::read(const SettingsStore& store) {
    if (store.revision() != revision_) {
        settings_ = ReadComfortSettings(store);
        revision_ = store.revision();
    }
    return settings_;
}

}  // namespace hh
